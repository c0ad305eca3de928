// Drawing into the render target: mode selection, clipping, mirroring, scaling, region
// checks and fills.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "gfx/draw.h"
#include "gfx/pixel.h"
#include "gfx/sprite.h"
#include "gfx/state.h"
#include "tests/gfx/helpers.h"

namespace {

using namespace gfxtest;

class Blit : public GfxTest {};

// A source whose pixel at column c, row r is unique and never 0.
std::vector<uint16_t> Numbered(int w, int h) {
  std::vector<uint16_t> v(size_t(w) * h);
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) v[size_t(r) * w + c] = uint16_t(1 + c + r * 256);
  return v;
}

Sprite* Target(int w, int h, uint16_t fill = 0x1111) {
  Sprite* t = SurfaceSprite(w, h);
  SetPixels(t, std::vector<uint16_t>(size_t(w) * h, fill));
  grSetTarget(t);
  return t;
}

TEST_F(Blit, NormalWithAlphaCopiesBlendsOrSkipsByThreshold) {
  struct Case {
    uint8_t alpha;
    uint16_t s, expected;
  };
  const uint16_t d = 0x001F;
  const Case cases[] = {
      {255, 0xF800, 0xF800},
      {240, 0xF800, 0xF800},
      {239, 0x0000, px::Lerp(d, 0x0000, 239)},
      {128, 0x0000, 0x002F},
      {16, 0xF800, px::Lerp(d, 0xF800, 16)},
      {15, 0xF800, d},
      {0, 0xF800, d},
      {255, 0x0000, 0x0000},  // a black source pixel is drawn
  };
  const int n = int(std::size(cases));
  Sprite* src = SurfaceSprite(n, 1);
  std::vector<uint16_t> px;
  std::vector<uint8_t> alpha;
  for (const Case& c : cases) {
    px.push_back(c.s);
    alpha.push_back(c.alpha);
  }
  SetPixels(src, px);
  AddAlpha(src, alpha);
  Sprite* t = Target(n, 1, d);
  grDraw(0, 0, src, 0);
  for (int i = 0; i < n; ++i)
    EXPECT_EQ(At(t, i, 0), cases[i].expected) << "alpha " << int(cases[i].alpha);
}

TEST_F(Blit, AddModeSaturatesAndSkipsZero) {
  struct Case {
    uint16_t d, s, expected;
  };
  const Case cases[] = {{0x0000, 0xFFFF, 0xF7DF},
                        {0x1234, 0xFFFF, 0xFFFF},
                        {0x001F, 0x0001, 0x003F},
                        {0x1234, 0x0000, 0x1234}};
  for (const Case& c : cases) {
    Sprite* src = SurfaceSprite(1, 1);
    SetPixels(src, {c.s});
    Sprite* t = Target(1, 1, c.d);
    grDraw(DRAW_ADD, 0, 0, src, 0);
    EXPECT_EQ(At(t, 0, 0), c.expected) << std::hex << c.d << " + " << c.s;
  }
}

TEST_F(Blit, ColourWordBelowOpacity15DrawsNothingAndComparesUnsigned) {
  Sprite* src = SurfaceSprite(2, 1);
  SetPixels(src, {0xFFFF, 0xFFFF});
  Sprite* t = Target(2, 1, 0);
  grDraw(DRAW_OPACITY, 0, 0, 2, 1, src, 0, 0, 2, 1, 0x0AFFFFFF, 0);
  EXPECT_EQ(At(t, 0, 0), 0);
  // Even with an invalid region the early return is silent: it comes first.
  grDraw(DRAW_OPACITY, 0, 0, 2, 1, src, -1, 0, 2, 1, 0x0AFFFFFF, 0);
  EXPECT_EQ(TakeLog(), "");
  // 0x80... is above 0x0F000000 as an unsigned word, and draws.
  grDraw(DRAW_OPACITY, 0, 0, 2, 1, src, 0, 0, 2, 1, 0x80FFFFFF, 0);
  EXPECT_EQ(At(t, 0, 0), px::Lerp(0, 0xFFFF, 0x80));
}

TEST_F(Blit, ConstantOpacityModes) {
  Sprite* src = SurfaceSprite(2, 1);
  SetPixels(src, {0xFFFF, 0x0000});
  struct Case {
    uint32_t mode, color;
    uint16_t first, second;  // results over a 0x1111 background
  };
  const uint16_t bg = 0x1111;
  const Case cases[] = {
      {DRAW_OPACITY, 0x80FFFFFF, px::Lerp(bg, 0xFFFF, 0x80), bg},  // zero pixels skipped
      {DRAW_OPACITY, 0xFFFFFFFF, px::Lerp(bg, 0xFFFF, 0xFF), bg},  // no copy threshold
      {DRAW_OPACITY, 0x0FFFFFFF, bg, bg},                          // below 16: nothing
      {DRAW_SURFACE_OPACITY, 0x80FFFFFF, px::Lerp(bg, 0xFFFF, 0x80), px::Lerp(bg, 0, 0x80)},
      {DRAW_SURFACE_OPACITY, 0xF0FFFFFF, 0xFFFF, 0x0000},  // 240 and up copies every pixel
      {DRAW_SURFACE_OPACITY, 0x0FFFFFFF, bg, bg},
      {DRAW_TINT, 0xFFFF0000, px::Tint(0xFFFF, 0xFFFF0000), bg},
      // Additive family with the tint operation: a tinted add.
      {0x1F010401, 0xFF800000, px::AddTint(bg, 0xFFFF, 0xFF800000), bg},
  };
  for (const Case& c : cases) {
    Sprite* t = Target(2, 1, bg);
    grDraw(c.mode, 0, 0, 2, 1, src, 0, 0, 2, 1, c.color, 0);
    EXPECT_EQ(At(t, 0, 0), c.first) << std::hex << c.mode << " " << c.color;
    EXPECT_EQ(At(t, 1, 0), c.second) << std::hex << c.mode << " " << c.color;
  }
}

TEST_F(Blit, AlphaModesWithAlphaPlane) {
  Sprite* src = SurfaceSprite(3, 1);
  SetPixels(src, {0xFFFF, 0xFFFF, 0x0000});
  AddAlpha(src, {255, 40, 255});
  const uint16_t bg = 0x1111;
  struct Case {
    uint32_t mode, color;
    uint16_t p0, p1, p2;
  };
  const Case cases[] = {
      // e = (a x A) >> 8: 255 x 128 >> 8 = 127; 40 x 128 >> 8 = 20.
      {DRAW_ALPHA_OPACITY, 0x80FFFFFF, px::Lerp(bg, 0xFFFF, 127), px::Lerp(bg, 0xFFFF, 20), bg},
      // 40 x 100 >> 8 = 15: too faint.
      {DRAW_ALPHA_OPACITY, 0x64FFFFFF, px::Lerp(bg, 0xFFFF, 99), bg, bg},
      // e = 254 copies, every pixel (0 included); e = 39 blends.
      {DRAW_SURFACE_ALPHA_OPACITY, 0xFFFFFFFF, 0xFFFF, px::Lerp(bg, 0xFFFF, 39), 0x0000},
      {DRAW_TINT_ALPHA, 0xFF00FF00, px::TintLerp(bg, 0xFFFF, 254, 0xFF00FF00),
       px::TintLerp(bg, 0xFFFF, 39, 0xFF00FF00), bg},
      // The alpha plane wins over the additive family's byte 0 = 2.
      {0x1F010002, 0xFFFFFFFF, 0xFFFF, px::Lerp(bg, 0xFFFF, 40), 0x0000},
  };
  for (const Case& c : cases) {
    Sprite* t = Target(3, 1, bg);
    grDraw(c.mode, 0, 0, 3, 1, src, 0, 0, 3, 1, c.color, 0);
    EXPECT_EQ(At(t, 0, 0), c.p0) << std::hex << c.mode;
    EXPECT_EQ(At(t, 1, 0), c.p1) << std::hex << c.mode;
    EXPECT_EQ(At(t, 2, 0), c.p2) << std::hex << c.mode;
  }
}

// Without an alpha plane a sprite counts as fully covered.
TEST_F(Blit, AlphaModesWithoutAlphaPlaneUseTheOpacity) {
  Sprite* src = SurfaceSprite(2, 1);
  SetPixels(src, {0xFFFF, 0x0000});
  const uint16_t bg = 0x1111;
  struct Case {
    uint32_t mode;
    uint16_t p0, p1;
  };
  const Case cases[] = {
      {DRAW_ALPHA_OPACITY, px::Lerp(bg, 0xFFFF, 0x80), bg},
      {DRAW_TINT_ALPHA, px::TintLerp(bg, 0xFFFF, 0x80, 0x80FF8000), bg},
      {DRAW_SURFACE_ALPHA_OPACITY, px::Lerp(bg, 0xFFFF, 0x80), px::Lerp(bg, 0, 0x80)},
  };
  for (const Case& c : cases) {
    Sprite* t = Target(2, 1, bg);
    grDraw(c.mode, 0, 0, 2, 1, src, 0, 0, 2, 1, 0x80FF8000, 0);
    EXPECT_EQ(At(t, 0, 0), c.p0) << std::hex << c.mode;
    EXPECT_EQ(At(t, 1, 0), c.p1) << std::hex << c.mode;
  }
}

TEST_F(Blit, ColourKeyOnlyThroughTheDevice) {
  std::vector<uint16_t> px = {0x0000, 0x1234};
  const uint16_t bg = 0x5555;
  // Both in display surfaces: the device blit leaves keyed 0 pixels out.
  Sprite* keyed = SurfaceSprite(2, 1);
  SetPixels(keyed, px);
  keyed->flags |= 1;
  Sprite* t = Target(2, 1, bg);
  grDraw(0, 0, keyed, 0);
  EXPECT_EQ(At(t, 0, 0), bg);
  EXPECT_EQ(At(t, 1, 0), 0x1234);
  // Unkeyed: 0 is copied.
  keyed->flags &= ~1;
  grDraw(0, 0, keyed, 0);
  EXPECT_EQ(At(t, 0, 0), 0);
  // A memory source: a plain copy, the key is not applied.
  Sprite* mem = MemorySprite(2, 1);
  SetPixels(mem, px);
  mem->flags |= 1;
  SetPixels(t, {bg, bg});
  grDraw(0, 0, mem, 0);
  EXPECT_EQ(At(t, 0, 0), 0);
  // Into a memory target likewise.
  keyed->flags |= 1;
  Sprite* memTarget = MemorySprite(2, 1);
  SetPixels(memTarget, {bg, bg});
  grSetTarget(memTarget);
  grDraw(0, 0, keyed, 0);
  EXPECT_EQ(At(memTarget, 0, 0), 0);
  EXPECT_EQ(At(memTarget, 1, 0), 0x1234);
}

TEST_F(Blit, LeftClipKeepsTheRightEdge) {
  Sprite* src = SurfaceSprite(100, 1);
  SetPixels(src, Numbered(100, 1));
  Sprite* t = Target(120, 1, 0);
  grDraw(-30, 0, 100, 1, src, 0, 0, 0);
  for (int x = 0; x < 70; ++x) ASSERT_EQ(At(t, x, 0), 1 + 30 + x) << x;
  for (int x = 70; x < 120; ++x) ASSERT_EQ(At(t, x, 0), 0) << x;
}

TEST_F(Blit, ClipRectangleOfTheTargetOnEveryEdge) {
  Sprite* src = SurfaceSprite(8, 8);
  SetPixels(src, Numbered(8, 8));
  Sprite* t = Target(8, 8, 0);
  t->clipLeft = 2, t->clipTop = 3, t->clipRight = 6, t->clipBottom = 7;
  // Memory source: software copy through the same clipping.
  Sprite* mem = MemorySprite(8, 8);
  SetPixels(mem, Numbered(8, 8));
  for (Sprite* s : {src, mem}) {
    SetPixels(t, std::vector<uint16_t>(64, 0));
    grDraw(-1, -1, s, 0);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        const bool inside = x >= 2 && x < 6 && y >= 3 && y < 7;
        ASSERT_EQ(At(t, x, y), inside ? 1 + (x + 1) + (y + 1) * 256 : 0) << x << "," << y;
      }
  }
}

TEST_F(Blit, MirroredClippedRightAndBottomSkipsTheFirstSourceLines) {
  Sprite* src = SurfaceSprite(20, 20);
  SetPixels(src, Numbered(20, 20));
  Sprite* t = Target(30, 30, 0);
  // Right edge at 40 clipped to 30 (10 pixels); bottom likewise.
  grDraw(20, 20, -20, -20, src, 0, 0, 0);
  for (int y = 20; y < 30; ++y)
    for (int x = 20; x < 30; ++x) {
      // Unclipped, column x shows source 19 - (x - 20): still mirrored, the 10 source
      // columns that belonged to the clipped right part are not shown.
      const int sc = 19 - (x - 20), sr = 19 - (y - 20);
      ASSERT_EQ(At(t, x, y), 1 + sc + sr * 256) << x << "," << y;
    }
  EXPECT_EQ(At(t, 19, 19), 0);
}

TEST_F(Blit, MirroredClippedLeftAndTopOnlyShortens) {
  Sprite* src = SurfaceSprite(20, 20);
  SetPixels(src, Numbered(20, 20));
  Sprite* t = Target(30, 30, 0);
  grDraw(-10, -10, -20, -20, src, 0, 0, 0);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      const int sc = 19 - (x + 10), sr = 19 - (y + 10);
      ASSERT_EQ(At(t, x, y), 1 + sc + sr * 256) << x << "," << y;
    }
  EXPECT_EQ(At(t, 10, 0), 0);
}

TEST_F(Blit, MirroredOneAxisAndKeyedFallback) {
  Sprite* src = SurfaceSprite(3, 2);
  SetPixels(src, {1, 2, 0, 4, 5, 6});
  src->flags |= 1;
  Sprite* t = Target(3, 2, 9);
  grDraw(0, 0, -3, 2, src, 0, 0, 0);  // horizontal only
  EXPECT_EQ(Pixels(t), (std::vector<uint16_t>{9, 2, 1, 6, 5, 4}));
  SetPixels(t, std::vector<uint16_t>(6, 9));
  grDraw(0, 0, 3, -2, src, 0, 0, 0);  // vertical only
  EXPECT_EQ(Pixels(t), (std::vector<uint16_t>{4, 5, 6, 1, 2, 9}));
  // Unkeyed, the 0 is copied.
  src->flags &= ~1;
  grDraw(0, 0, 3, -2, src, 0, 0, 0);
  EXPECT_EQ(Pixels(t), (std::vector<uint16_t>{4, 5, 6, 1, 2, 0}));
}

TEST_F(Blit, MirroredConstantModesDrawAsAKeyedCopy) {
  Sprite* src = SurfaceSprite(2, 1);
  SetPixels(src, {0x1234, 0x0000});
  src->flags |= 1;
  Sprite* t = Target(2, 1, 0x5555);
  grDraw(DRAW_OPACITY, 0, 0, -2, 1, src, 0, 0, 2, 1, 0x80FFFFFF, 0);
  EXPECT_EQ(Pixels(t), (std::vector<uint16_t>{0x5555, 0x1234}));
  // The additive family keeps its arithmetic when mirrored.
  grDraw(DRAW_ADD, 0, 0, -2, 1, src, 0, 0, 2, 1, 0xFFFFFFFF, 0);
  EXPECT_EQ(At(t, 1, 0), px::Add(0x1234, 0x1234));
}

TEST_F(Blit, ClipRectangleLargerThanTheTargetIsHarmless) {
  Sprite* src = MemorySprite(8, 8);
  SetPixels(src, Numbered(8, 8));
  Sprite* t = Target(4, 4, 0);
  t->clipLeft = -10, t->clipTop = -10, t->clipRight = 100, t->clipBottom = 100;
  grDraw(-2, -2, src, 0);
  grDraw(0, 0, -8, -8, src, 0, 0, 0);
  grFillRect(-50, -50, 50, 50, 0x80FFFFFF);
  EXPECT_NE(At(t, 3, 3), 0);
}

TEST_F(Blit, ScalingUpAndDownIsNearestNeighbour) {
  Sprite* src = MemorySprite(4, 2);
  SetPixels(src, {1, 2, 3, 4, 5, 6, 7, 8});
  Sprite* t = Target(8, 4, 0);
  grDraw(0, 0, 8, 4, src, 0, 0, 4, 2, 0);
  EXPECT_EQ(Pixels(t), (std::vector<uint16_t>{1, 1, 2, 2, 3, 3, 4, 4, 1, 1, 2, 2, 3, 3, 4, 4,
                                              5, 5, 6, 6, 7, 7, 8, 8, 5, 5, 6, 6, 7, 7, 8, 8}));
  SetPixels(t, std::vector<uint16_t>(32, 0));
  grDraw(0, 0, 2, 1, src, 0, 0, 4, 2, 0);
  EXPECT_EQ(At(t, 0, 0), 1);
  EXPECT_EQ(At(t, 1, 0), 3);
  EXPECT_EQ(At(t, 2, 0), 0);
}

// Clipping a scaled draw moves the source start by the clipped pixels times the step, cut
// to a whole column (ASR 16 of a negative amount rounds down), and the per-pixel columns
// step from that whole column: the fraction the clip cut off is lost.
TEST_F(Blit, ScaledClippingStepsFromTheClippedWholeColumn) {
  struct Case {
    const char* name;
    int srcW, sw, x, w, targetW;     // a picture srcW wide, the region its first sw columns
    std::vector<uint16_t> expected;  // the target row afterwards (background 0)
  };
  const Case cases[] = {
      // 10 columns onto 4 (step 2.5) from x = -1: start column 2, then 4 and 7 (unclipped
      // the same pixels would show columns 2, 5, 7).
      {"left clip, scaled down", 10, 10, -1, 4, 8, {3, 5, 8, 0, 0, 0, 0, 0}},
      // 3 columns onto 7 (step 28086 / 65536) from x = -2: the start stays at column 0.
      {"left clip, scaled up", 3, 3, -2, 7, 6, {1, 1, 1, 2, 2, 0}},
      // Mirrored, 10 onto 4, right edge at 9 clipped to 8: the start moves by
      // -((-1 x 2.5) ASR) = 3 columns; the columns 3, 5, 8 show from the right edge.
      {"mirrored right clip, scaled down", 10, 10, 5, -4, 8, {0, 0, 0, 0, 0, 9, 6, 4}},
      // Mirrored, 3 onto 7, right edge at 7 clipped to 5: (-2 x 28086) ASR 16 = -1, so the
      // start is column 1.
      {"mirrored right clip, scaled up", 3, 3, 0, -7, 5, {3, 3, 2, 2, 2}},
      // Mirrored, 3 onto 7, right edge at 7 clipped to 6: the start is column 1 and the
      // sixth pixel steps to (65536 + 5 x 28086) ASR 16 = 3, one past the region: that
      // column of the picture is shown at the left end.
      {"mirrored right clip, one past the region", 4, 3, 0, -7, 6, {4, 3, 3, 2, 2, 2}},
      // The same draw with the region at the picture's edge: no column 3 exists, its last
      // column stands in.
      {"mirrored right clip, one past the picture", 3, 3, 0, -7, 6, {3, 3, 3, 2, 2, 2}},
  };
  for (const Case& c : cases) {
    Sprite* src = MemorySprite(c.srcW, 1);
    SetPixels(src, Numbered(c.srcW, 1));
    Sprite* t = Target(c.targetW, 1, 0);
    grDraw(c.x, 0, c.w, 1, src, 0, 0, c.sw, 1, 0);
    EXPECT_EQ(Pixels(t), c.expected) << c.name;
    // The same draw turned on its side: rows step exactly like columns.
    Sprite* col = MemorySprite(1, c.srcW);
    std::vector<uint16_t> colPixels;
    for (int r = 0; r < c.srcW; ++r) colPixels.push_back(uint16_t(1 + r));
    SetPixels(col, colPixels);
    Sprite* tall = Target(1, c.targetW, 0);
    grDraw(0, c.x, 1, c.w, col, 0, 0, 1, c.sw, 0);
    EXPECT_EQ(Pixels(tall), c.expected) << c.name << ", vertical";
  }
}

// A source or a target without a display surface makes every mode after the tint a plain
// copy of every pixel: the surface-only blends need both surfaces.
TEST_F(Blit, SurfaceModesNeedBothSurfaces) {
  const uint16_t bg = 0x1111;
  struct Case {
    const char* name;
    uint32_t mode;
    bool memorySource, memoryTarget;
    uint16_t p0, p1;  // over a source of 0xFFFF, 0x0000 with alpha 255, 100
  };
  const Case cases[] = {
      {"surface opacity, memory source", DRAW_SURFACE_OPACITY, true, false, 0xFFFF, 0x0000},
      {"surface opacity, memory target", DRAW_SURFACE_OPACITY, false, true, 0xFFFF, 0x0000},
      {"surface alpha opacity, memory source", DRAW_SURFACE_ALPHA_OPACITY, true, false, 0xFFFF,
       0x0000},
      {"surface opacity, both surfaces", DRAW_SURFACE_OPACITY, false, false,
       px::Lerp(bg, 0xFFFF, 0x80), px::Lerp(bg, 0x0000, 0x80)},
      // (255 x 128) >> 8 = 127; (100 x 128) >> 8 = 50.
      {"surface alpha opacity, both surfaces", DRAW_SURFACE_ALPHA_OPACITY, false, false,
       px::Lerp(bg, 0xFFFF, 127), px::Lerp(bg, 0x0000, 50)},
      // The general modes come first and keep their arithmetic in memory.
      {"opacity, memory source", DRAW_OPACITY, true, false, px::Lerp(bg, 0xFFFF, 0x80), bg},
      {"alpha opacity, memory target", DRAW_ALPHA_OPACITY, false, true, px::Lerp(bg, 0xFFFF, 127),
       bg},
  };
  for (const Case& c : cases) {
    Sprite* src = c.memorySource ? MemorySprite(2, 1) : SurfaceSprite(2, 1);
    SetPixels(src, {0xFFFF, 0x0000});
    AddAlpha(src, {255, 100});
    Sprite* t = c.memoryTarget ? MemorySprite(2, 1) : SurfaceSprite(2, 1);
    SetPixels(t, {bg, bg});
    grSetTarget(t);
    grDraw(c.mode, 0, 0, 2, 1, src, 0, 0, 2, 1, 0x80FFFFFF, 0);
    EXPECT_EQ(At(t, 0, 0), c.p0) << c.name;
    EXPECT_EQ(At(t, 1, 0), c.p1) << c.name;
  }
}

// An unscaled region may run past the picture's right or bottom edge: the part of it that
// lies in the picture is drawn where the whole region would have put it, by the software
// copy, by the device's keyed blit and mirrored alike; nothing past the picture is read.
TEST_F(Blit, RegionPastThePictureDrawsThePartInsideIt) {
  enum Source { kMemory, kSurface, kKeyedSurface };
  struct Case {
    const char* name;
    Source source;
    int x, y, w, h, sx, sy;
    int clipLeft, clipTop, clipRight, clipBottom;
  };
  const Case cases[] = {
      {"past the right edge, clipped inside, software copy", kMemory, 54, 2, 20, 10, 5, 0, 0, 0, 64,
       40},
      {"past the right edge, clipped inside, device blit", kSurface, 54, 2, 20, 10, 5, 0, 0, 0, 64,
       40},
      {"past the right edge, clipped inside, keyed device blit", kKeyedSurface, 54, 2, 20, 10, 5, 0,
       0, 0, 64, 40},
      // Mirrored, the far source columns show at the left: clipped there, the rest is inside.
      {"mirrored past the right edge, clipped inside", kKeyedSurface, 54, 2, -20, 10, 5, 0, 59, 0,
       80, 40},
      {"past the bottom edge, clipped inside", kKeyedSurface, 2, 10, 10, 20, 0, 8, 0, 0, 80, 18},
      {"past the right edge, unclipped: the part inside", kKeyedSurface, 54, 2, 20, 10, 5, 0, 0, 0,
       80, 40},
      {"mirrored past the bottom edge, unclipped: the part inside", kMemory, 2, 10, 10, -20, 3, 8,
       0, 0, 80, 40},
      {"past both edges, clipped inside, device blit", kSurface, 70, 30, 12, 12, 14, 10, 0, 0, 76,
       36},
  };
  const int pw = 20, ph = 16;
  const uint16_t bg = 0x1111;
  std::vector<uint16_t> picture = Numbered(pw, ph);
  picture[size_t(3) * pw + 7] = 0;  // a keyed pixel inside every drawn part
  picture[size_t(9) * pw + 17] = 0;
  for (const Case& c : cases) {
    Sprite* src = c.source == kMemory ? MemorySprite(pw, ph) : SurfaceSprite(pw, ph);
    SetPixels(src, picture);
    if (c.source == kKeyedSurface) src->flags |= 1;
    Sprite* t = Target(80, 40, bg);
    t->clipLeft = int16_t(c.clipLeft), t->clipTop = int16_t(c.clipTop);
    t->clipRight = int16_t(c.clipRight), t->clipBottom = int16_t(c.clipBottom);
    grDraw(c.x, c.y, c.w, c.h, src, c.sx, c.sy, 0);
    const int aw = std::abs(c.w), ah = std::abs(c.h);
    int drawn = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 80; ++x) {
        uint16_t expected = bg;
        const bool inRect = x >= c.x && x < c.x + aw && y >= c.y && y < c.y + ah;
        const bool inClip =
            x >= c.clipLeft && x < c.clipRight && y >= c.clipTop && y < c.clipBottom;
        if (inRect && inClip) {
          // The whole region's column and row for this pixel, mirrored from the far edge.
          const int col = c.sx + (c.w < 0 ? c.x + aw - 1 - x : x - c.x);
          const int row = c.sy + (c.h < 0 ? c.y + ah - 1 - y : y - c.y);
          if (col < pw && row < ph) {
            const uint16_t s = picture[size_t(row) * pw + col];
            // Unmirrored surfaces go through the device, which applies the key; mirrored
            // draws apply it themselves; a memory source is a plain copy.
            if (s != 0 || c.source != kKeyedSurface) expected = s;
            ++drawn;
          }
        }
        ASSERT_EQ(At(t, x, y), expected) << c.name << " at " << x << "," << y;
      }
    EXPECT_GT(drawn, 0) << c.name;
    EXPECT_EQ(TakeLog(), "") << c.name;
  }
}

TEST_F(Blit, RegionWarnings) {
  Sprite* src = SurfaceSprite(10, 10);
  std::snprintf(src->fileName, sizeof src->fileName, "data/thing.tga");
  Target(10, 10, 0);
  grDraw(0, 0, 5, 5, src, 6, 0, 5, 5, 0);  // sx + sw > width
  grDraw(0, 0, 5, 5, src, -1, 2, 0);
  grDraw(0, 0, 5, 5, src, 0, 0, 0, 5, 0);  // zero size: silent
  EXPECT_EQ(TakeLog(),
            "WARNING: grDraw() have problem with region (6,0,5,5) from Sprite(data/thing.tga, 10, "
            "10).\n"
            "WARNING: grDraw() have problem with region (-1,2) from Sprite(data/thing.tga, 10, "
            "10).\n");
}

TEST_F(Blit, FrameSelectsTheImage) {
  // In memory (a software copy) and in a display surface (the device blit, whose source
  // rectangle starts at the image's first row).
  for (bool surface : {false, true}) {
    Sprite* src = surface ? SurfaceSprite(1, 4) : MemorySprite(1, 4);
    SetPixels(src, {10, 11, 12, 13});
    grSetAnimation(src, 1000, 4);
    ASSERT_EQ(src->height, 1);
    Sprite* t = Target(1, 1, 0);
    const int frames[][2] = {{0, 10}, {250, 11}, {999, 13}, {1000, 10}, {-1, 10}, {-900, 10}};
    for (const auto& f : frames) {
      grDraw(0, 0, src, f[0]);
      EXPECT_EQ(At(t, 0, 0), f[1]) << "frame " << f[0] << (surface ? " surface" : " memory");
    }
  }
}

TEST_F(Blit, SourceBeyondItsStorageIsNotRead) {
  Sprite* src = MemorySprite(2, 2);
  SetPixels(src, {1, 2, 3, 4});
  src->width = 50;  // claims more than it holds
  src->height = 50;
  Sprite* t = Target(4, 4, 0);
  grDraw(0, 0, src, 0);
  EXPECT_EQ(At(t, 0, 0), 0);
}

TEST_F(Blit, FillOpaqueHalfwayAndClipped) {
  Sprite* t = Target(4, 2, 0);
  grFillRect(-5, 0, 2, 9, 0x00FF0000);  // opacity 0 is opaque
  EXPECT_EQ(Pixels(t), (std::vector<uint16_t>{0xF800, 0xF800, 0, 0, 0xF800, 0xF800, 0, 0}));
  grFillRect(2, 0, 4, 1, 0x80FF0000);
  EXPECT_EQ(At(t, 2, 0), 0x7800);
  EXPECT_EQ(At(t, 3, 0), 0x7800);
  EXPECT_EQ(At(t, 2, 1), 0);
  grFillRect(3, 1, 3, 2, 0xFFFFFFFF);  // empty
  EXPECT_EQ(At(t, 3, 1), 0);
  // A memory target is filled in software.
  Sprite* mem = MemorySprite(2, 1);
  grSetTarget(mem);
  grFillRect(0, 0, 2, 1, 0xFF0000FF);
  EXPECT_EQ(At(mem, 1, 0), 0x001F);
}

TEST_F(Blit, NoTargetOrNoSpriteIsHarmless) {
  // With no target, nothing is drawn anywhere: not into the source, not into a sprite that
  // was the target before.
  Sprite* former = Target(2, 2, 0x1234);
  Sprite* src = MemorySprite(2, 2);
  SetPixels(src, Numbered(2, 2));
  grSetTarget(nullptr);
  grDraw(0, 0, src, 0);
  grFillRect(0, 0, 5, 5, 0xFFFFFFFF);
  EXPECT_EQ(Pixels(src), Numbered(2, 2));
  EXPECT_EQ(Pixels(former), std::vector<uint16_t>(4, 0x1234));
  // A null sprite draws nothing into the target.
  Sprite* t = Target(2, 2, 0x1234);
  grDraw(0, 0, nullptr, 0);
  grDraw(DRAW_ADD, 0, 0, 2, 2, nullptr, 0, 0, 2, 2, 0xFFFFFFFF, 0);
  EXPECT_EQ(Pixels(t), std::vector<uint16_t>(4, 0x1234));
}

}  // namespace

namespace {

// Stretched and mirrored draws, small ones and ones too large to be gathered in one block,
// against nearest-neighbour sampling and the alpha blend worked out pixel by pixel.
struct StretchCase {
  int w, h;  // negative: mirrored
};

class Stretch : public GfxTest, public ::testing::WithParamInterface<StretchCase> {};

TEST_P(Stretch, MatchesNearestNeighbourBlend) {
  const StretchCase c = GetParam();
  constexpr int kW = 320, kH = 240, kSrc = 3;
  Sprite* src = MemorySprite(kSrc, kSrc);
  std::vector<uint16_t> px(kSrc * kSrc);
  const std::vector<uint8_t> alpha = {255, 0, 128, 16, 239, 240, 15, 200, 64};
  for (int i = 0; i < kSrc * kSrc; ++i) px[size_t(i)] = uint16_t(0x1234 * (i + 1) + 0x0841 * i);
  SetPixels(src, px);
  AddAlpha(src, alpha);
  Sprite* dst = MemorySprite(kW, kH);
  std::vector<uint16_t> before(size_t(kW) * kH);
  for (size_t i = 0; i < before.size(); ++i) before[i] = uint16_t(i * 2654435761u >> 7);
  SetPixels(dst, before);
  grSetTarget(dst);
  grDraw(DRAW_NORMAL, 0, 0, c.w, c.h, src, 0, 0, kSrc, kSrc, 0);
  const int w = std::abs(c.w), h = std::abs(c.h);
  const int64_t xstep = int64_t(kSrc) * 65536 / w, ystep = int64_t(kSrc) * 65536 / h;
  std::vector<uint16_t> expected = before;
  for (int y = 0; y < std::min(h, kH); ++y)
    for (int x = 0; x < std::min(w, kW); ++x) {
      const int j = c.w < 0 ? w - 1 - x : x, k = c.h < 0 ? h - 1 - y : y;
      const int sc = std::min(int((j * xstep) >> 16), kSrc - 1);
      const int sr = std::min(int((k * ystep) >> 16), kSrc - 1);
      const int a = alpha[size_t(sr * kSrc + sc)];
      const uint16_t s = px[size_t(sr * kSrc + sc)];
      uint16_t& d = expected[size_t(y) * kW + x];
      if (a >= 240)
        d = s;
      else if (a >= 16)
        d = px::Lerp(d, s, a);
    }
  const std::vector<uint16_t> got = Pixels(dst);
  for (size_t i = 0; i < got.size(); ++i)
    ASSERT_EQ(got[i], expected[i]) << c.w << "x" << c.h << " at " << i % kW << "," << i / kW;
}

INSTANTIATE_TEST_SUITE_P(SmallAndLarge, Stretch,
                         ::testing::Values(StretchCase{7, 5}, StretchCase{37, 41},
                                           StretchCase{-37, 41}, StretchCase{37, -41},
                                           StretchCase{-60, -50}, StretchCase{320, 240},
                                           StretchCase{-320, 240}, StretchCase{300, -239},
                                           StretchCase{-320, -240}));

}  // namespace
