#include "gfx/font.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "gfx/draw.h"

namespace {

// Magnitudes 0-7 with a sign bit: (negative, magnitude) packed at bit `at`.
uint8_t PackOffset(int64_t v, int at) {
  bool negative = v < 0;
  int magnitude = int((negative ? -v : v) % 8);
  return uint8_t(((negative ? 1 : 0) | (magnitude << 1)) << at);
}
int UnpackOffset(uint8_t bits) {
  int magnitude = (bits >> 1) & 7;
  return (bits & 1) ? -magnitude : magnitude;
}

// Units of 256 and more have no entry in the 256-glyph table: they draw nothing and take
// no room, rather than showing some unrelated 8-bit glyph.
bool InTable(int64_t c) {
  return c >= 0 && c < 256;
}

bool Fits(int64_t v, int64_t max) {
  return v >= 0 && v <= max;
}

// The numbers of a glyph file: an optional '-' and digits; after a number, any further
// digits, '.' and '-' belong to it and are skipped ("12.5" reads as 12). Numbers are kept
// in 64 bits, so a value too large for an int is never wrapped onto a small one (a huge
// code onto a letter, a huge positive offset onto a negative one).
class NumberReader {
 public:
  NumberReader(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
  bool Next(int64_t& out) {
    while (p_ < end_) {
      bool minus = *p_ == '-' && p_ + 1 < end_ && IsDigit(p_[1]);
      if (!minus && !IsDigit(*p_)) {
        ++p_;
        continue;
      }
      if (minus) ++p_;
      int64_t v = 0;
      while (p_ < end_ && IsDigit(*p_)) {
        // Beyond 18 digits the value stops growing: it stays far outside every field.
        if (v < kLarge) v = v * 10 + (*p_ - '0');
        ++p_;
      }
      while (p_ < end_ && (IsDigit(*p_) || *p_ == '.' || *p_ == '-')) ++p_;
      out = minus ? -v : v;
      return true;
    }
    return false;
  }

 private:
  static bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }
  static constexpr int64_t kLarge = 100000000000000000;  // 10^17
  const uint8_t* p_;
  const uint8_t* end_;
};

void ClearGlyph(Font& f, int c) {
  f.glyphX[c] = f.glyphY[c] = 0;
  f.glyphWidth[c] = 0;
  f.glyphOffsets[c] = 0;
}

template <typename Char>
int WidthOf(Font* font, const Char* text, int count) {
  if (!font || !text) return 0;
  int width = 0;
  for (int i = 0; i < count && text[i]; ++i) width += font->advance(int(text[i]));
  return width;
}

template <typename Char>
void DrawText(Font* font, int x, int y, const Char* text, int state, int xalign, int yalign) {
  if (!font || !text) return;
  const int row = grFontRow(font, state);
  const int width = WidthOf(font, text, 0x0FFFFFFF);
  if (xalign == 0) {
    x += -(width / 2);
  } else if (xalign > 0) {
    x -= width;
  }
  if (state == 3) y += 1;
  if (yalign == 0) {
    y += -(font->glyphHeight / 2);
  } else if (yalign > 0) {
    y -= font->glyphHeight;
  }
  for (; *text; ++text) {
    const int c = int(*text);
    if (c <= 32) {
      x += font->spaceWidth;
      continue;
    }
    if (!InTable(c)) continue;
    grDraw(x + font->pre(c), y, font->glyphWidth[c], font->glyphHeight, font, font->glyphX[c],
           row * font->glyphHeight + font->glyphY[c], 0);
    x += font->advance(c);
  }
}

}  // namespace

int Font::pre(int c) const {
  return InTable(c) ? UnpackOffset(glyphOffsets[c] & 0x0F) : 0;
}
int Font::post(int c) const {
  return InTable(c) ? UnpackOffset(glyphOffsets[c] >> 4) : 0;
}
int Font::advance(int c) const {
  if (c <= 32) return spaceWidth;
  if (!InTable(c)) return 0;
  return pre(c) + glyphWidth[c] + post(c);
}

int grReadGlyphFile(Font& font, const uint8_t* data, size_t size) {
  for (int c = 0; c < 256; ++c) ClearGlyph(font, c);
  NumberReader in(data, data ? size : 0);
  int64_t ignored = 0, height = 0, count = 0;
  if (!in.Next(ignored) || !in.Next(height)) height = 0;
  // A height below 1 would divide by zero when counting rows: the font then has no rows.
  if (height < 0) height = 0;
  if (height > 32767) height = 32767;
  font.glyphHeight = int16_t(height);
  font.spaceWidth = int16_t(height / 2);
  font.rows = uint16_t(height > 0 ? font.height / height : 0);
  if (!in.Next(count)) return 0;
  int records = 0;
  for (int64_t i = 0; i < count; ++i) {
    int64_t v[6];
    bool whole = true;
    for (int64_t& n : v) whole = whole && in.Next(n);
    if (!whole) break;  // a record cut short by the end of the file is dropped
    ++records;
    if (!InTable(v[0])) continue;
    const int code = int(v[0]);
    // A corner or width that does not fit its field would wrap onto another place of the
    // picture (x 65536 onto 0, width 300 onto 44): such a glyph is dropped instead.
    if (!Fits(v[1], 0xFFFF) || !Fits(v[2], 0xFFFF) || !Fits(v[4], 0xFF)) {
      ClearGlyph(font, code);
      continue;
    }
    font.glyphX[code] = uint16_t(v[1]);
    font.glyphY[code] = uint16_t(v[2]);
    font.glyphWidth[code] = uint8_t(v[4]);
    font.glyphOffsets[code] = uint8_t(PackOffset(v[3], 0) | PackOffset(v[5], 4));
    // A glyph reaching below the picture is kept: it takes its room in the text and draws
    // the rows that lie in the picture.
    if (int(font.glyphWidth[code]) + font.glyphX[code] > font.width) ClearGlyph(font, code);
  }
  return records;
}

void grGlyphFileName(const char* imageName, char* out, size_t outSize) {
  if (!out || outSize == 0) return;
  std::string name = imageName ? imageName : "";
  size_t slash = name.find_last_of("/\\");
  size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
    name = name.substr(0, dot + 1) + "fh";
  } else {
    name += ".fh";
  }
  size_t n = std::min(name.size(), outSize - 1);
  std::memcpy(out, name.data(), n);
  out[n] = 0;
}

int grFontRow(const Font* font, int state) {
  if (!font) return 0;
  switch (font->rows) {
    case 0:
    case 1:
      return 0;
    case 2:
      return state <= 1 ? 0 : 1;
    case 3:
      return state > 0 ? state - 1 : state;
    default:
      return state;
  }
}

void grText(Font* font, int x, int y, const char* text, int state, int xalign, int yalign) {
  DrawText(font, x, y, reinterpret_cast<const unsigned char*>(text), state, xalign, yalign);
}

void grTextW(Font* font, int x, int y, const uint16_t* text, int state, int xalign, int yalign) {
  DrawText(font, x, y, text, state, xalign, yalign);
}

void grTextScaled(uint32_t mode, Font* font, int x, int y, float scaleX, float scaleY,
                  const uint16_t* text, uint32_t color, int state, int xalign, int yalign) {
  if (!font || !text || scaleX == 0.0f || scaleY == 0.0f) return;
  const int row = grFontRow(font, state);
  const float width = float(grTextWidthW(font, text, 0x0FFFFFFF));
  float pen = float(x);
  if (xalign == 0) {
    pen = float(x) - scaleX * width * 0.5f;
  } else if (xalign > 0) {
    pen = float(x) - scaleX * width;
  }
  if (state == 3) y += 1;
  if (yalign == 0) {
    y += -(font->glyphHeight / 2);
  } else if (yalign > 0) {
    y -= font->glyphHeight;
  }
  // Every conversion takes the nearest integer, ties to even (the default rounding mode).
  const int h = int(std::lrint(scaleY * float(font->glyphHeight)));
  for (; *text; ++text) {
    const int c = *text;
    if (c <= 32) {
      pen += scaleX * float(font->spaceWidth);
      continue;
    }
    if (!InTable(c)) continue;
    const float p = scaleX * float(font->pre(c));
    const float w = scaleX * float(font->glyphWidth[c]);
    grDraw(mode, int(std::lrint(pen + p)), y, int(std::lrint(w)), h, font, font->glyphX[c],
           row * font->glyphHeight + font->glyphY[c], font->glyphWidth[c], font->glyphHeight, color,
           0);
    pen += scaleX * float(font->post(c)) + (w + p);
  }
}

int grTextWidth(Font* font, const char* text, int count) {
  return WidthOf(font, reinterpret_cast<const unsigned char*>(text), count);
}
int grTextWidthW(Font* font, const uint16_t* text, int count) {
  return WidthOf(font, text, count);
}
int grFontHeight(Font* font) {
  return font ? font->glyphHeight : 0;
}

size_t grTextLengthW(const uint16_t* text) {
  size_t n = 0;
  if (text)
    while (text[n]) ++n;
  return n;
}

void grTextToW(uint16_t* dst, size_t dstUnits, const char* src) {
  if (!dst || dstUnits == 0) return;
  size_t i = 0;
  if (src)
    for (; i + 1 < dstUnits && src[i]; ++i) dst[i] = uint16_t(static_cast<unsigned char>(src[i]));
  dst[i] = 0;
}
