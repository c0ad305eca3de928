// The per-pixel arithmetic of the draw modes on RGB565 words, channels taken in place
// (red 0xF800, green 0x07E0, blue 0x001F). These are the plain definitions; the blitter's
// row loops compute the same bits eight pixels at a time.
#pragma once

#include <cstdint>

namespace px {

constexpr int32_t kRed = 0xF800, kGreen = 0x07E0, kBlue = 0x001F;

// Blend towards s by e/256. A negative difference, masked, carries one bit into the lowest
// bit of the next channel up (blue into bit 5, green into bit 11): that is the game's look.
inline uint16_t Lerp(uint16_t d, uint16_t s, int32_t e) {
  int32_t r = ((((int32_t(s & kRed) - int32_t(d & kRed)) * e) >> 8) & kRed) + (d & kRed);
  int32_t g = ((((int32_t(s & kGreen) - int32_t(d & kGreen)) * e) >> 8) & kGreen) + (d & kGreen);
  int32_t b = ((((int32_t(s & kBlue) - int32_t(d & kBlue)) * e) >> 8) & kBlue) + (d & kBlue);
  return uint16_t(r | g | b);
}

inline uint16_t Tint(uint16_t s, uint32_t color) {
  int32_t rr = (color >> 16) & 0xFF, gg = (color >> 8) & 0xFF, bb = color & 0xFF;
  int32_t r = ((int32_t(s & kRed) * rr) >> 8) & kRed;
  int32_t g = ((int32_t(s & kGreen) * gg) >> 8) & kGreen;
  int32_t b = (int32_t(s & kBlue) * bb) >> 8;
  return uint16_t(r | g | b);
}

inline uint16_t TintLerp(uint16_t d, uint16_t s, int32_t e, uint32_t color) {
  return Lerp(d, Tint(s, color), e);
}

// Saturating add; the lowest bits of red and green serve as carry positions.
inline uint16_t Add(uint16_t d, uint16_t s) {
  uint32_t sum = (s & 0xF7DFu) + (d & 0xF7DFu);
  uint32_t k = sum & 0x10820u;
  return uint16_t(sum | (k - (k >> 5)));
}

inline uint16_t AddTint(uint16_t d, uint16_t s, uint32_t color) {
  uint16_t t = Tint(s, color);
  int32_t r = int32_t(d & kRed) + (t & kRed);
  int32_t g = int32_t(d & kGreen) + (t & kGreen);
  int32_t b = int32_t(d & kBlue) + (t & kBlue);
  if (r > kRed) r = kRed;
  if (g > kGreen) g = kGreen;
  if (b > kBlue) b = kBlue;
  return uint16_t(r | g | b);
}

// RGB565 of a colour word's RR GG BB.
inline uint16_t FromColor(uint32_t color) {
  uint32_t rr = (color >> 16) & 0xFF, gg = (color >> 8) & 0xFF, bb = color & 0xFF;
  return uint16_t(((rr & 0xF8) << 8) | ((gg & 0xFC) << 3) | (bb >> 3));
}

// Blended fill: per channel (c x A + d x (255 - A)) >> 8, masked.
inline uint16_t FillBlend(uint16_t d, uint16_t c, int32_t a) {
  int32_t r = ((int32_t(c & kRed) * a + int32_t(d & kRed) * (255 - a)) >> 8) & kRed;
  int32_t g = ((int32_t(c & kGreen) * a + int32_t(d & kGreen) * (255 - a)) >> 8) & kGreen;
  int32_t b = ((int32_t(c & kBlue) * a + int32_t(d & kBlue) * (255 - a)) >> 8) & kBlue;
  return uint16_t(r | g | b);
}

}  // namespace px
