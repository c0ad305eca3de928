// The row loops compiled for this instruction set (see gfx/kernels_simd.h).
#if defined(__AVX512BW__)
#include "gfx/kernels_simd.h"
#else
#include "gfx/kernels.h"
#endif

namespace kern::detail {

const Kernels* Avx512Kernels() {
#if defined(__AVX512BW__)
  static const Kernels k = MakeKernels<V512>();
  return &k;
#else
  return nullptr;
#endif
}

}  // namespace kern::detail
