// Row loops of the draw modes: n pixels of destination d from source s (and alpha a).
// Each is one mode decided once per draw. They come in several widths (plain per-pixel,
// SSE2, AVX2, AVX-512), all giving exactly the bits of the per-pixel definitions in
// gfx/pixel.h; the widest the processor offers is chosen once, at the first draw.
#pragma once

#include <cstdint>

namespace kern {

struct Params {
  int32_t opacity = 255;  // A of the colour word, or the effective coverage
  uint32_t color = 0xFFFFFFFF;
};

// `rows` rows of n pixels; pitches in elements (pixels, alpha bytes) from one row to the next.
using RowFn = void (*)(uint16_t* d, int dPitch, const uint16_t* s, int sPitch, const uint8_t* a,
                       int aPitch, int n, int rows, const Params& p);

void Copy(uint16_t* d, int dPitch, const uint16_t* s, int sPitch, const uint8_t* a, int aPitch,
          int n, int rows, const Params& p);
void KeyedCopy(uint16_t* d, int dPitch, const uint16_t* s, int sPitch, const uint8_t* a, int aPitch,
               int n, int rows, const Params& p);
// a >= 240 copies, 16..239 blends by a, below leaves d.
void AlphaBlend(uint16_t* d, int dPitch, const uint16_t* s, int sPitch, const uint8_t* a,
                int aPitch, int n, int rows, const Params& p);
// Every pixel blended by the constant opacity (16..239).
void OpacityAll(uint16_t* d, int dPitch, const uint16_t* s, int sPitch, const uint8_t* a,
                int aPitch, int n, int rows, const Params& p);
// Non-zero source pixels blended by the constant opacity.
void OpacityKeyed(uint16_t* d, int dPitch, const uint16_t* s, int sPitch, const uint8_t* a,
                  int aPitch, int n, int rows, const Params& p);
// e = (a x A) >> 8; e >= 16 and s != 0 blends by e.
void AlphaOpacityKeyed(uint16_t* d, int dPitch, const uint16_t* s, int sPitch, const uint8_t* a,
                       int aPitch, int n, int rows, const Params& p);
// e = (a x A) >> 8; e >= 240 copies, 16..239 blends, every pixel.
void AlphaOpacityAll(uint16_t* d, int dPitch, const uint16_t* s, int sPitch, const uint8_t* a,
                     int aPitch, int n, int rows, const Params& p);
void Add(uint16_t* d, int dPitch, const uint16_t* s, int sPitch, const uint8_t* a, int aPitch,
         int n, int rows, const Params& p);
void AddTint(uint16_t* d, int dPitch, const uint16_t* s, int sPitch, const uint8_t* a, int aPitch,
             int n, int rows, const Params& p);
void Tint(uint16_t* d, int dPitch, const uint16_t* s, int sPitch, const uint8_t* a, int aPitch,
          int n, int rows, const Params& p);
// Tinted blend by e = (a x A) >> 8 (a >= 16, e >= 16, s != 0).
void TintAlpha(uint16_t* d, int dPitch, const uint16_t* s, int sPitch, const uint8_t* a, int aPitch,
               int n, int rows, const Params& p);
// Tinted blend of non-zero source pixels by the constant opacity.
void TintOpacityKeyed(uint16_t* d, int dPitch, const uint16_t* s, int sPitch, const uint8_t* a,
                      int aPitch, int n, int rows, const Params& p);

// The row loops of one width. The fills return how many pixels they did (whole blocks);
// the rest is left to the caller.
struct Kernels {
  RowFn keyedCopy, alphaBlend, opacityAll, opacityKeyed, alphaOpacityKeyed, alphaOpacityAll, add,
      addTint, tint, tintAlpha, tintOpacityKeyed;
  int (*fillBlend)(uint16_t* d, uint16_t c, int32_t opacity, int n);
  int (*fill)(uint16_t* d, uint16_t c, int n);
};

enum class Width { kPlain, kSse2, kAvx2, kAvx512 };
inline constexpr Width kWidths[] = {Width::kPlain, Width::kSse2, Width::kAvx2, Width::kAvx512};
const char* WidthName(Width w);
// The loops of width w, or null when this build or this processor lacks it.
const Kernels* KernelsFor(Width w);
// The width the functions below run: the widest available unless SetWidth chose another
// (for measuring; false when w is not available, and nothing changes).
Width ActiveWidth();
bool SetWidth(Width w);

// Blended fill of n pixels with colour c (RGB565) at opacity A (1..239).
void FillBlend(uint16_t* d, uint16_t c, int32_t opacity, int n);
void Fill(uint16_t* d, uint16_t c, int n);
// The fills with the loops of one width.
void FillBlendWith(const Kernels& k, uint16_t* d, uint16_t c, int32_t opacity, int n);
void FillWith(const Kernels& k, uint16_t* d, uint16_t c, int n);

}  // namespace kern
