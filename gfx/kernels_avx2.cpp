// The row loops compiled for this instruction set (see gfx/kernels_simd.h).
#if defined(__AVX2__)
#include "gfx/kernels_simd.h"
#else
#include "gfx/kernels.h"
#endif

namespace kern::detail {

const Kernels* Avx2Kernels() {
#if defined(__AVX2__)
  static const Kernels k = MakeKernels<V256>();
  return &k;
#else
  return nullptr;
#endif
}

}  // namespace kern::detail
