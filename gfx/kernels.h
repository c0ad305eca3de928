// Row loops of the draw modes: n pixels of destination d from source s (and alpha a).
// Each is one mode decided once per draw; the SSE2 versions give exactly the bits of the
// per-pixel definitions in gfx/pixel.h.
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

// Blended fill of n pixels with colour c (RGB565) at opacity A (1..239).
void FillBlend(uint16_t* d, uint16_t c, int32_t opacity, int n);
void Fill(uint16_t* d, uint16_t c, int n);

}  // namespace kern
