// Fonts: the glyph-file reader, widths with offsets, alignment, variant rows, scaled text.
#include "gfx/font.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "gfx/draw.h"
#include "gfx/internal.h"
#include "gfx/sprite.h"
#include "tests/gfx/helpers.h"

namespace {

using namespace gfxtest;

class Fonts : public GfxTest {};

// Pixel (x, y) of the font image is 1 + x + 256 y: every draw shows where it read from.
Font* MakeFont(int w, int h, const std::string& glyphs) {
  Font* f = gfx_internal::Register(std::make_unique<Font>());
  f->width = int16_t(w);
  f->height = int16_t(h);
  f->clipRight = f->width;
  f->clipBottom = f->height;
  f->flags &= ~1;
  gfx_internal::CreateSurfaceStorage(f, w, h);
  std::vector<uint16_t> px(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px[size_t(y) * w + x] = uint16_t(1 + x + 256 * y);
  SetPixels(f, px);
  grReadGlyphFile(*f, reinterpret_cast<const uint8_t*>(glyphs.data()), glyphs.size());
  return f;
}

Sprite* Canvas(int w, int h) {
  Sprite* t = SurfaceSprite(w, h);
  grSetTarget(t);
  return t;
}

struct GlyphCase {
  const char* name;
  std::string file;
  int height, code, x, y, width, pre, post;
};

TEST_F(Fonts, GlyphFileReading) {
  const GlyphCase cases[] = {
      {"offsets modulo 8 with signs", "0 30 1\n65 1 2 -9 10 12\n", 30, 65, 1, 2, 10, -1, 4},
      {"fractions and dashes are skipped", "0 20.7 1 65 0 3-5 0 5.9 -2", 20, 65, 0, 3, 5, 0, -2},
      {"lone dash separates", "0 - 10 1 65 - 0 0 -3 3 0", 10, 65, 0, 0, 3, -3, 0},
      {"any text separates", "space:8;height=16,n=1 [66: 4,0, 1, 7, 7]", 16, 66, 4, 0, 7, 1, 7},
      {"beyond the image width: dropped", "0 10 1 67 60 0 0 5 0", 10, 67, 0, 0, 0, 0, 0},
      {"negative x: dropped", "0 10 1 67 -2 0 0 5 0", 10, 67, 0, 0, 0, 0, 0},
      {"reaching below the picture: kept", "0 10 1 67 0 35 0 5 0", 10, 67, 0, 35, 5, 0, 0},
      {"last row of the picture: kept", "0 10 1 67 0 30 0 5 0", 10, 67, 0, 30, 5, 0, 0},
      {"cut record: dropped", "0 10 2 68 0 0 0 5 0 69 0 0", 10, 69, 0, 0, 0, 0, 0},
      {"complete record before a cut one", "0 10 2 68 0 0 0 5 0 69 0 0", 10, 68, 0, 0, 5, 0, 0},
      {"empty file", "", 0, 65, 0, 0, 0, 0, 0},
      {"more records claimed than present", "0 12 900 70 1 1 0 2 0", 12, 70, 1, 1, 2, 0, 0},
      // Numbers too large for 32 bits keep their value: a huge code is outside the table
      // rather than wrapped onto a letter, a huge count is still more than the file holds,
      // and an offset keeps its sign and its magnitude modulo 8.
      {"code beyond 32 bits is not a letter", "0 10 1 4294967361 0 0 0 5 0", 10, 65, 0, 0, 0, 0, 0},
      {"count beyond 32 bits reads every record", "0 10 4294967297 65 0 0 0 5 0 66 8 0 0 5 0", 10,
       66, 8, 0, 5, 0, 0},
      {"offsets beyond 31 bits keep their sign", "0 10 1 65 0 0 2147483649 5 -2147483649", 10, 65,
       0, 0, 5, 1, -1},
      // A number too large for its field drops the glyph rather than wrapping onto
      // another place of the picture. (The picture is 64 x 40; a wide one below.)
      {"x beyond 16 bits: dropped", "0 10 1 65 65536 0 0 5 0", 10, 65, 0, 0, 0, 0, 0},
      {"width beyond 8 bits: dropped", "0 10 1 65 0 0 0 261 0", 10, 65, 0, 0, 0, 0, 0},
      {"y beyond 16 bits: dropped", "0 10 1 65 0 65536 0 5 0", 10, 65, 0, 0, 0, 0, 0},
      {"negative width: dropped", "0 10 1 65 0 0 0 -1 0", 10, 65, 0, 0, 0, 0, 0},
      {"negative y: dropped", "0 10 1 65 0 -1 0 5 0", 10, 65, 0, 0, 0, 0, 0},
      {"a dropped record leaves the next one", "0 10 2 65 65536 0 0 5 0 66 1 2 0 5 0", 10, 66, 1, 2,
       5, 0, 0},
      {"a later record for the same code replaces an earlier one",
       "0 10 2 65 1 0 0 5 0 65 70000 0 0 5 0", 10, 65, 0, 0, 0, 0, 0},
  };
  for (const GlyphCase& c : cases) {
    Font* f = MakeFont(64, 40, c.file);
    EXPECT_EQ(f->glyphHeight, c.height) << c.name;
    EXPECT_EQ(f->spaceWidth, c.height / 2) << c.name;
    EXPECT_EQ(f->glyphX[c.code], c.x) << c.name;
    EXPECT_EQ(f->glyphY[c.code], c.y) << c.name;
    EXPECT_EQ(f->glyphWidth[c.code], c.width) << c.name;
    EXPECT_EQ(f->pre(c.code), c.pre) << c.name;
    EXPECT_EQ(f->post(c.code), c.post) << c.name;
  }
}

// The widest glyph that fits its field, at the right edge of a picture of the largest width a
// sprite has: kept; one pixel further it is dropped.
TEST_F(Fonts, TheWidestGlyphAtTheRightEdgeIsKept) {
  Font* f = gfx_internal::Register(std::make_unique<Font>());
  f->width = 32767;
  f->height = 40;
  const std::string glyphs = "0 10 2 65 32512 30 0 255 0 66 32513 0 0 255 0";
  grReadGlyphFile(*f, reinterpret_cast<const uint8_t*>(glyphs.data()), glyphs.size());
  EXPECT_EQ(f->glyphX['A'], 32512);
  EXPECT_EQ(f->glyphY['A'], 30);
  EXPECT_EQ(f->glyphWidth['A'], 255);
  EXPECT_EQ(f->glyphWidth['B'], 0);
}

// A glyph reaching below the font picture keeps its room in the text, so what follows it
// stays in place; only its rows outside the picture are not drawn.
TEST_F(Fonts, GlyphReachingBelowThePictureKeepsItsAdvance) {
  struct Case {
    const char* name;
    int glyphY, state;
    int rowsDrawn;  // of C's four rows
  };
  const Case cases[] = {
      {"inside the picture", 4, 1, 4},
      {"two rows below the picture", 8, 1, 2},
      {"variant row three rows below", 5, 2, 1},  // row 1 starts at 4 + 5 = 9
      {"wholly below the picture", 12, 1, 0},
  };
  for (const Case& c : cases) {
    // 16 x 10 with glyph height 4: two variant rows. C is 3 wide at (0, glyphY) with a post
    // offset of 1, A 2 wide at (4, 0).
    const std::string glyphs = "0 4 2 67 0 " + std::to_string(c.glyphY) + " 0 3 1 65 4 0 0 2 0";
    Font* f = MakeFont(16, 10, glyphs);
    ASSERT_EQ(f->rows, 2) << c.name;
    ASSERT_EQ(f->glyphWidth['C'], 3) << c.name;
    Sprite* t = Canvas(12, 6);
    grText(f, 1, 1, "CA", c.state, -1, -1);
    const int top = (c.state >= 2 ? 4 : 0) + c.glyphY;
    const int dy = c.state == 3 ? 1 : 0;
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 12; ++x) {
        uint16_t expected = 0;
        const int gx = x - 1, gy = y - 1 - dy;
        if (gy >= 0 && gy < c.rowsDrawn && gx >= 0 && gx < 3) {
          expected = uint16_t(1 + gx + 256 * (top + gy));
        } else if (gy >= 0 && gy < 4 && gx >= 4 && gx < 6) {
          // A follows C's advance of 3 + 1, at x = 1 + 4, from its own place in the picture.
          expected = uint16_t(1 + (gx - 4 + 4) + 256 * (4 * (c.state >= 2 ? 1 : 0) + gy));
        }
        ASSERT_EQ(At(t, x, y), expected) << c.name << " at " << x << "," << y;
      }
    EXPECT_EQ(grTextWidth(f, "CA", 0x0FFFFFFF), 6) << c.name;
    EXPECT_EQ(TakeLog(), "") << c.name;
  }
}

TEST_F(Fonts, CodesOutsideTheTableAreIgnored) {
  Font* f = MakeFont(64, 10, "0 10 3 300 0 0 0 5 0 -1 0 0 0 5 0 255 1 0 0 5 0");
  EXPECT_EQ(f->glyphWidth[255], 5);
  EXPECT_EQ(f->glyphWidth[300 & 0xFF], 0);
  // Units of 256 and more have no glyph: no room, no drawing.
  const uint16_t text[] = {0x141, 0};
  EXPECT_EQ(grTextWidthW(f, text, 0x0FFFFFFF), 0);
}

TEST_F(Fonts, RowsAndBadHeights) {
  EXPECT_EQ(MakeFont(10, 90, "0 30 0")->rows, 3);
  EXPECT_EQ(MakeFont(10, 89, "0 30 0")->rows, 2);
  EXPECT_EQ(MakeFont(10, 90, "0 0 0")->rows, 0);  // no division by zero
  EXPECT_EQ(MakeFont(10, 90, "0 -30 0")->rows, 0);
}

TEST_F(Fonts, WidthsWithOffsets) {
  // A: width 10, pre -1, post +2; B: width 5; space width 8.
  Font* f = MakeFont(64, 16, "8 16 2\n65 0 0 -1 10 2\n66 20 0 0 5 0\n");
  EXPECT_EQ(grTextWidth(f, "A B", 0x0FFFFFFF), 11 + 8 + 5);
  EXPECT_EQ(grTextWidth(f, "A B", 2), 11 + 8);
  EXPECT_EQ(grTextWidth(f, "\tA", 0x0FFFFFFF), 8 + 11);  // characters 1-32 are spaces
  EXPECT_EQ(grTextWidth(f, "C", 0x0FFFFFFF), 0);         // no glyph
  EXPECT_EQ(grTextWidth(nullptr, "A", 1), 0);
  EXPECT_EQ(grFontHeight(f), 16);
  EXPECT_EQ(grFontHeight(nullptr), 0);
  const uint16_t w[] = {'A', ' ', 'B', 0};
  EXPECT_EQ(grTextWidthW(f, w, 0x0FFFFFFF), 24);
}

TEST_F(Fonts, CentredOddWidthStartsHalfLeft) {
  Font* f = MakeFont(64, 4, "0 4 1 65 3 0 0 11 0");
  Sprite* t = Canvas(40, 10);
  grText(f, 20, 5, "A", 1, 0, 0);
  // Width 11: x -= 5; y -= 4 / 2.
  EXPECT_EQ(At(t, 14, 3), 0);
  EXPECT_EQ(At(t, 15, 3), 1 + 3);       // glyph column 0 is image column 3
  EXPECT_EQ(At(t, 25, 3), 1 + 3 + 10);  // its last column
  EXPECT_EQ(At(t, 26, 3), 0);
  EXPECT_EQ(At(t, 15, 2), 0);
  EXPECT_EQ(At(t, 15, 6), 1 + 3 + 256 * 3);
  EXPECT_EQ(At(t, 15, 7), 0);
}

TEST_F(Fonts, AlignmentEndsAndStarts) {
  Font* f = MakeFont(64, 4, "0 4 1 65 0 0 1 5 0");  // pre +1
  Sprite* t = Canvas(40, 20);
  grText(f, 30, 10, "A", 1, 1, 1);  // ends at x = 30, y = 10
  EXPECT_EQ(At(t, 24, 6), 0);
  EXPECT_EQ(At(t, 25, 6), 1);  // x - width (6) + pre (1)
  EXPECT_EQ(At(t, 29, 9), 1 + 4 + 256 * 3);
  EXPECT_EQ(At(t, 30, 9), 0);
  grText(f, 2, 12, "A", 1, -1, -1);  // starts there
  EXPECT_EQ(At(t, 3, 12), 1);
  EXPECT_EQ(At(t, 2, 12), 0);
}

TEST_F(Fonts, ThreeRowVariants) {
  // 90 pixels high with glyph height 30: rows 0, 1, 2.
  Font* f = MakeFont(8, 90, "0 30 1 65 0 0 0 4 0");
  ASSERT_EQ(f->rows, 3);
  struct Case {
    int state, row, dy;
  };
  const Case cases[] = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 2, 1}};
  for (const Case& c : cases) {
    Sprite* t = Canvas(10, 40);
    grText(f, 0, 0, "A", c.state, -1, -1);
    EXPECT_EQ(At(t, 0, c.dy), 1 + 256 * (30 * c.row)) << "state " << c.state;
    if (c.dy) {
      EXPECT_EQ(At(t, 0, 0), 0);
    }
  }
  // State -1 asks for row -1: refused by the region check.
  Canvas(10, 40);
  grText(f, 0, 0, "A", -1, -1, -1);
  EXPECT_NE(TakeLog().find("WARNING: grDraw() have problem with region (0,-30)"),
            std::string::npos);
}

TEST_F(Fonts, RowChoiceByState) {
  const int expected[5][5] = {                    // state: -1  0  1  2  3
                              {0, 0, 0, 0, 0},    // 1 row
                              {0, 0, 0, 1, 1},    // 2 rows
                              {-1, 0, 0, 1, 2},   // 3 rows
                              {-1, 0, 1, 2, 3},   // 4 rows
                              {-1, 0, 1, 2, 3}};  // 5 rows
  for (int rows = 1; rows <= 5; ++rows) {
    Font f;
    f.rows = uint16_t(rows);
    for (int s = -1; s <= 3; ++s)
      EXPECT_EQ(grFontRow(&f, s), expected[rows - 1][s + 1]) << rows << " rows, state " << s;
  }
}

TEST_F(Fonts, SpacesAdvanceAndZeroEnds) {
  Font* f = MakeFont(64, 4, "0 4 1 65 0 0 0 2 0");  // space width 2
  Sprite* t = Canvas(20, 4);
  const uint16_t text[] = {1, 'A', 32, 'A', 0, 'A'};
  grTextW(f, 0, 0, text, 1, -1, -1);
  EXPECT_EQ(At(t, 1, 0), 0);
  EXPECT_EQ(At(t, 2, 0), 1);
  EXPECT_EQ(At(t, 6, 0), 1);
  EXPECT_EQ(At(t, 8, 0), 0);  // nothing after the terminator
}

TEST_F(Fonts, ScaledTextDoublesGlyphsAndAdvances) {
  Font* f = MakeFont(64, 2, "0 2 2 65 0 0 0 2 1 66 4 0 0 1 0");
  Sprite* t = Canvas(20, 4);
  const uint16_t text[] = {'A', 'B', 0};
  grTextScaled(DRAW_NORMAL, f, 0, 0, 2.0f, 2.0f, text, 0xFFFFFFFF, 1, -1, -1);
  // A: 4 columns of image columns 0, 0, 1, 1; post 1 scaled to 2; then B at 6.
  const uint16_t row0[] = {1, 1, 2, 2, 0, 0, 5, 5, 0};
  for (int x = 0; x < 9; ++x) EXPECT_EQ(At(t, x, 0), row0[x]) << x;
  EXPECT_EQ(At(t, 0, 3), 1 + 256);  // twice as high
  // Scale 0 draws nothing.
  Sprite* u = Canvas(20, 4);
  grTextScaled(DRAW_NORMAL, f, 0, 0, 0.0f, 1.0f, text, 0xFFFFFFFF, 1, -1, -1);
  EXPECT_EQ(At(u, 0, 0), 0);
}

TEST_F(Fonts, ScaledCentredRoundsHalfToEven) {
  // Width 11 at scale 1, centred on 20: the pen starts at 14.5, drawn at 14 (ties to even);
  // plain text starts at 15.
  Font* f = MakeFont(64, 2, "0 2 1 65 0 0 0 11 0");
  Sprite* t = Canvas(40, 4);
  const uint16_t text[] = {'A', 0};
  grTextScaled(DRAW_NORMAL, f, 20, 1, 1.0f, 1.0f, text, 0xFFFFFFFF, 1, 0, 0);
  EXPECT_EQ(At(t, 14, 0), 1);
  EXPECT_EQ(At(t, 13, 0), 0);
}

// Each glyph's position and size are rounded on their own (ties to even) while the pen
// keeps the unrounded sum: glyph A (width 3, pre 1, post 1, height 3) at scale 1.5 is
// drawn 4 x 4 (4.5 rounds to 4) at round(pen + 1.5), and the pen moves by 7.5 a glyph.
TEST_F(Fonts, ScaledTextRoundsEachGlyphAndKeepsTheExactPen) {
  Font* f = MakeFont(64, 3, "0 3 1 65 0 0 1 3 1");  // space width 1
  struct Case {
    const char* name;
    int x, xalign;
    std::vector<uint16_t> text;
    std::vector<uint16_t> row0;  // target columns 0..15 of the first row
  };
  const Case cases[] = {
      // A at round(1.5) = 2; the space moves the pen from 7.5 to 9; A at round(10.5) = 10.
      {"from the left",
       0,
       -1,
       {'A', ' ', 'A', 0},
       {0, 0, 1, 1, 2, 3, 0, 0, 0, 0, 1, 1, 2, 3, 0, 0}},
      // Ends at 20: the pen starts at 20 - 1.5 x 5 = 12.5, the glyph at round(14.0) = 14.
      {"ending at x", 20, 1, {'A', 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    Sprite* t = Canvas(24, 6);
    grTextScaled(DRAW_NORMAL, f, c.x, 0, 1.5f, 1.5f, c.text.data(), 0xFFFFFFFF, 1, c.xalign, -1);
    for (int x = 0; x < 16; ++x) EXPECT_EQ(At(t, x, 0), c.row0[size_t(x)]) << c.name << " x " << x;
    const int first = c.xalign > 0 ? 14 : 2;
    // Rows 0, 0, 1, 2 of the glyph: 4.5 pixels high rounds to 4.
    EXPECT_EQ(At(t, first, 1), 1) << c.name;
    EXPECT_EQ(At(t, first, 3), 1 + 256 * 2) << c.name;
    EXPECT_EQ(At(t, first, 4), 0) << c.name;
  }
}

TEST_F(Fonts, LoadFromFilesAndShare) {
  std::vector<uint8_t> rgb(16 * 8 * 3, 120);
  WriteTga("f.tga", 16, 8, 24, rgb);
  WriteText("f.fh", "4 8 1\n65 0 0 0 6 0\n");
  Font* f = grLoadFont("f.tga");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->glyphHeight, 8);
  EXPECT_EQ(f->rows, 1);
  EXPECT_EQ(f->glyphWidth['A'], 6);
  EXPECT_EQ(grLoadFont("F.TGA"), f);
  EXPECT_EQ(f->refCount(), 2);
  // A picture loaded as a plain sprite is not a font.
  WriteTga("p.tga", 2, 2, 24, std::vector<uint8_t>(12, 1));
  grLoadSprite("p.tga");
  EXPECT_EQ(grLoadFont("p.tga"), nullptr);
  EXPECT_EQ(grLoadFont(""), nullptr);
  // A missing glyph file leaves every glyph empty.
  WriteTga("g.tga", 16, 8, 24, rgb);
  Font* g = grLoadFont("g.tga");
  EXPECT_EQ(g->glyphWidth['A'], 0);
  EXPECT_EQ(grTextWidth(g, "AAA", 3), 0);
}

TEST_F(Fonts, GlyphFileNames) {
  char out[64];
  const char* cases[][2] = {{"data/game_font_n.tga", "data/game_font_n.fh"},
                            {"font", "font.fh"},
                            {"a.b/font", "a.b/font.fh"}};
  for (const auto& c : cases) {
    grGlyphFileName(c[0], out, sizeof out);
    EXPECT_STREQ(out, c[1]);
  }
}

TEST_F(Fonts, SixteenBitTextUtilities) {
  uint16_t w[8];
  grTextToW(w, 8, "Hi\xE9");
  EXPECT_EQ(w[0], 'H');
  EXPECT_EQ(w[2], 0xE9);  // bytes are zero-extended
  EXPECT_EQ(w[3], 0);
  EXPECT_EQ(grTextLengthW(w), 3u);
  grTextToW(w, 3, "abcdef");  // bounded, always terminated
  EXPECT_EQ(w[1], 'b');
  EXPECT_EQ(w[2], 0);
  EXPECT_EQ(grTextLengthW(nullptr), 0u);
}

}  // namespace
