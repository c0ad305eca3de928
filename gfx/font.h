// Bitmap fonts: a sprite whose picture holds the glyphs, in one or more rows of variants
// (for button states), plus a glyph table read from a small text file beside the image.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gfx/sprite.h"

struct Font : Sprite {
  int16_t glyphHeight = 0;
  int16_t spaceWidth = 0;  // advance of characters 1-32: glyphHeight / 2
  uint16_t rows = 0;       // variant rows: image height / glyphHeight
  uint16_t glyphX[256] = {};
  uint16_t glyphY[256] = {};
  uint8_t glyphWidth[256] = {};  // 0 = no glyph
  // bit 0: pre-offset negative, bits 1-3 its magnitude; bit 4: post-offset negative,
  // bits 5-7 its magnitude.
  uint8_t glyphOffsets[256] = {};

  bool isFont() const override { return true; }
  int pre(int c) const;
  int post(int c) const;
  int advance(int c) const;
};

// Loads or shares a font: its image (with the alpha rule of sprites) and its glyph file,
// the image name with the extension replaced by "fh".
Font* grLoadFont(const char* imageName, const char* alphaName = nullptr);

// An owned font reference (see GfxRef in gfx/sprite.h).
using FontRef = GfxRef<Font>;
inline FontRef LoadFont(const char* imageName, const char* alphaName = nullptr) {
  return FontRef::Adopt(grLoadFont(imageName, alphaName));
}

// Reads a glyph file's text into font (clearing all glyphs first). Glyphs reaching beyond
// the image width are dropped. Never reads outside data[0..size). Returns the number of
// glyph records read.
int grReadGlyphFile(Font& font, const uint8_t* data, size_t size);
// Reads the glyph file that belongs to the font's image (used by loaders and sprite lists).
void grLoadGlyphFile(Font& font);
// The glyph file name of an image: "data/game_font_n.tga" -> "data/game_font_n.fh".
void grGlyphFileName(const char* imageName, char* out, size_t outSize);

// xalign / yalign: 0 centred on the point, > 0 text ends there, < 0 text starts there.
// state chooses the variant row (0-1 normal, 2 active, 3 pressed, one pixel lower).
void grText(Font* font, int x, int y, const char* text, int state, int xalign, int yalign);
void grTextW(Font* font, int x, int y, const uint16_t* text, int state, int xalign, int yalign);
void grTextScaled(uint32_t mode, Font* font, int x, int y, float scaleX, float scaleY,
                  const uint16_t* text, uint32_t color, int state, int xalign, int yalign);
// Width of the first count characters (0x0FFFFFFF for all); 0 for a null font.
int grTextWidth(Font* font, const char* text, int count);
int grTextWidthW(Font* font, const uint16_t* text, int count);
int grFontHeight(Font* font);
// The variant row a state draws from.
int grFontRow(const Font* font, int state);

// 16-bit text: units holding 8-bit codes, 0-terminated.
size_t grTextLengthW(const uint16_t* text);
// Copies 8-bit text into 16-bit units (bytes zero-extended) with the terminator, never more
// than dstUnits units including it.
void grTextToW(uint16_t* dst, size_t dstUnits, const char* src);
