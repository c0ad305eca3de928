// Golden pictures: small scenes drawn without a window and compared bit for bit with the
// reviewed PNGs in tests/gfx/golden/. Run with TEAHOUSE_REGEN_GOLDEN=1 (regen_golden.sh) to
// write them anew, then look at every changed picture before committing it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "gfx/draw.h"
#include "gfx/font.h"
#include "gfx/internal.h"
#include "gfx/sprite.h"
#include "gfx/state.h"
#include "platform/png.h"
#include "tests/gfx/helpers.h"

namespace {

using namespace gfxtest;

constexpr int kW = 96, kH = 64;

// A soft ball: a colour gradient with a round alpha plane fading at its edge.
Sprite* Ball(int size) {
  Sprite* s = SurfaceSprite(size, size);
  std::vector<uint16_t> px;
  std::vector<uint8_t> alpha;
  const float c = (size - 1) / 2.0f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      px.push_back(Rgb(255 - x * 200 / size, 60 + y * 180 / size, 90 + (x + y) * 60 / size));
      float d = std::sqrt((x - c) * (x - c) + (y - c) * (y - c)) / (c + 0.5f);
      int a = int(std::lround(255 * std::min(1.0f, std::max(0.0f, (1.0f - d) * 3.0f))));
      alpha.push_back(uint8_t(a));
    }
  SetPixels(s, px);
  AddAlpha(s, alpha);
  return s;
}

// An opaque tile with a keyed hole (pixel value 0) in its middle and a dark frame.
Sprite* Tile(int size) {
  Sprite* s = SurfaceSprite(size, size);
  std::vector<uint16_t> px;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      bool frame = x == 0 || y == 0 || x == size - 1 || y == size - 1;
      bool hole = std::abs(2 * x - size + 1) < size / 3 && std::abs(2 * y - size + 1) < size / 3;
      px.push_back(hole ? 0 : frame ? Rgb(40, 20, 10) : Rgb(200, 120 + 8 * ((x + y) % 8), 40));
    }
  SetPixels(s, px);
  s->flags |= 1;
  return s;
}

// An arrow pointing right and up (asymmetric on both axes), on a keyed background.
Sprite* Arrow() {
  const char* rows[] = {"....##......", "....###.....", "############", "#############",
                        "############", "#...###.....", "#...##......", "##.........."};
  Sprite* s = SurfaceSprite(13, 8);
  std::vector<uint16_t> px;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 13; ++x) {
      char ch = x < int(std::strlen(rows[y])) ? rows[y][x] : '.';
      px.push_back(ch == '#' ? Rgb(250, 240 - y * 20, 30 + x * 15) : 0);
    }
  SetPixels(s, px);
  s->flags |= 1;
  return s;
}

// Four 8 x 8 images stacked: red, green, blue, white squares with a number of dots.
Sprite* Anim() {
  Sprite* s = SurfaceSprite(8, 32);
  const uint16_t colours[] = {Rgb(220, 40, 40), Rgb(40, 200, 60), Rgb(50, 80, 230),
                              Rgb(240, 240, 240)};
  std::vector<uint16_t> px;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 8; ++x) {
      int image = y / 8, ly = y % 8;
      bool dot = ly == 3 && x >= 1 && x < 1 + 2 * (image + 1) && x % 2 == 1;
      px.push_back(dot ? Rgb(10, 10, 10) : colours[image]);
    }
  SetPixels(s, px);
  grSetAnimation(s, 1000, 4);
  return s;
}

// A 3 x 5 pixel font of a few letters and digits, in three variant rows (plain, bright,
// dark), with a one-pixel post-offset.
Font* TinyFont() {
  struct G {
    char c;
    const char* bits;  // 5 rows of 3
  };
  // Each glyph: 5 rows of 3 pixels, written row after row.
  const G glyphs[] = {
      {'T',
       "###"
       ".#."
       ".#."
       ".#."
       ".#."},
      {'E',
       "###"
       "#.."
       "###"
       "#.."
       "###"},
      {'A',
       ".#."
       "#.#"
       "###"
       "#.#"
       "#.#"},
      {'H',
       "#.#"
       "#.#"
       "###"
       "#.#"
       "#.#"},
      {'O',
       "###"
       "#.#"
       "#.#"
       "#.#"
       "###"},
      {'U',
       "#.#"
       "#.#"
       "#.#"
       "#.#"
       "###"},
      {'S',
       "###"
       "#.."
       "###"
       "..#"
       "###"},
      {'1',
       ".#."
       "##."
       ".#."
       ".#."
       "###"},
      {'2',
       "###"
       "..#"
       "###"
       "#.."
       "###"},
      {'!',
       ".#."
       ".#."
       ".#."
       "..."
       ".#."},
  };
  const int n = int(std::size(glyphs)), gh = 6, w = n * 4;
  Font* f = gfx_internal::Register(std::make_unique<Font>());
  f->width = int16_t(w);
  f->height = int16_t(gh * 3);
  f->clipRight = f->width;
  f->clipBottom = f->height;
  f->flags &= ~1;
  gfx_internal::CreateSurfaceStorage(f, w, gh * 3);
  std::vector<uint16_t> px(size_t(w) * gh * 3, 0);
  const uint16_t ink[3] = {Rgb(230, 230, 210), Rgb(255, 220, 60), Rgb(120, 90, 60)};
  std::string table = "1 6 " + std::to_string(n) + "\n";
  for (int i = 0; i < n; ++i) {
    const std::string bits = std::string(glyphs[i].bits) + "...............";
    for (int row = 0; row < 3; ++row)
      for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 3; ++x)
          if (bits[size_t(y * 3 + x)] == '#') px[size_t(row * gh + y) * w + i * 4 + x] = ink[row];
    table += std::to_string(int(glyphs[i].c)) + " " + std::to_string(i * 4) + " 0 0 3 1\n";
  }
  SetPixels(f, px);
  grReadGlyphFile(*f, reinterpret_cast<const uint8_t*>(table.data()), table.size());
  return f;
}

Sprite* Canvas() {
  Sprite* t = SurfaceSprite(kW, kH);
  std::vector<uint16_t> px;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      px.push_back(((x / 8 + y / 8) % 2) ? Rgb(70, 90, 110) : Rgb(150, 160, 170));
  SetPixels(t, px);
  grSetTarget(t);
  return t;
}

const uint32_t kModes[] = {
    DRAW_NORMAL, DRAW_ADD,        DRAW_OPACITY,         DRAW_ALPHA_OPACITY,
    DRAW_TINT,   DRAW_TINT_ALPHA, DRAW_SURFACE_OPACITY, DRAW_SURFACE_ALPHA_OPACITY};

void SceneModes(Sprite* picture) {
  for (int i = 0; i < 8; ++i) {
    const int x = 2 + (i % 4) * 24, y = 4 + (i / 4) * 30;
    grDraw(kModes[i], x, y, picture->width, picture->height, picture, 0, 0, picture->width,
           picture->height, 0xA0FFA040, 0);
  }
}

struct Scene {
  const char* name;
  std::function<void()> draw;
};

std::vector<Scene> Scenes() {
  return {
      {"modes_alpha", [] { SceneModes(Ball(20)); }},
      {"modes_keyed", [] { SceneModes(Tile(20)); }},
      {"modes_memory",
       [] {
         // The same opaque tile in memory pixels: no device blit, so no colour key.
         Sprite* t = Tile(20);
         Sprite* m = MemorySprite(20, 20);
         SetPixels(m, Pixels(t));
         m->flags |= 1;
         SceneModes(m);
       }},
      {"scaling",
       [] {
         Sprite* ball = Ball(20);
         Sprite* tile = Tile(12);
         grDraw(2, 2, 40, 40, ball, 0, 0, 20, 20, 0);    // up
         grDraw(44, 2, 10, 10, ball, 0, 0, 20, 20, 0);   // down
         grDraw(44, 16, 30, 14, ball, 5, 5, 10, 10, 0);  // a region, stretched unevenly
         grDraw(58, 34, 36, 24, tile, 0, 0, 12, 12, 0);  // keyed, through the device
         grDraw(DRAW_ADD, 4, 46, 30, 16, tile, 0, 0, 12, 12, 0);
       }},
      {"mirroring",
       [] {
         Sprite* target = grGetTarget();
         target->clipLeft = 6, target->clipTop = 5, target->clipRight = 90, target->clipBottom = 58;
         Sprite* arrow = Arrow();
         Sprite* ball = Ball(16);
         grDraw(30, 20, 13, 8, arrow, 0, 0, 0);                      // plain, for reference
         grDraw(30, 32, -13, 8, arrow, 0, 0, 0);                     // x
         grDraw(48, 20, 13, -8, arrow, 0, 0, 0);                     // y
         grDraw(48, 32, -13, -8, arrow, 0, 0, 0);                    // both
         grDraw(0, 24, -13, 8, arrow, 0, 0, 0);                      // clipped left
         grDraw(84, 24, -26, 16, arrow, 0, 0, 13, 8, 0);             // clipped right, scaled up
         grDraw(40, 1, -13, -8, arrow, 0, 0, 0);                     // clipped top
         grDraw(40, 54, 13, -8, arrow, 0, 0, 0);                     // clipped bottom
         grDraw(-4, -4, -16, -16, ball, 0, 0, 0);                    // alpha, top-left corner
         grDraw(DRAW_ADD, 80, 48, -16, -16, ball, 0, 0, 16, 16, 0);  // additive corner
         grDraw(DRAW_TINT_ALPHA, 70, 2, -16, 16, ball, 0, 0, 16, 16, 0xC040FF40, 0);
       }},
      {"fills",
       [] {
         Sprite* target = grGetTarget();
         grFillRect(-10, -10, 20, 20, 0xFFC03020);  // opaque, clipped by the target
         grFillRect(24, 4, 44, 24, 0x00208040);     // opacity 0 is opaque
         grFillRect(48, 4, 68, 24, 0x80FFFFFF);     // half-way
         grFillRect(72, 4, 92, 24, 0x20000000);     // faint
         target->clipLeft = 10, target->clipTop = 30, target->clipRight = 80;
         grFillRect(0, 28, 96, 50, 0xC00040FF);  // clipped by the clip rectangle
         target->clipLeft = 0, target->clipTop = 0, target->clipRight = kW;
         grFillRect(50, 40, 40, 60, 0xFFFFFFFF);  // empty
       }},
      {"text",
       [] {
         Font* f = TinyFont();
         const uint16_t scaled[] = {'T', 'E', 'A', ' ', '1', '2', 0};
         grFillRect(47, 0, 48, kH, 0xFF000000);  // the alignment line
         grText(f, 48, 2, "TEAHOUSE", 1, -1, -1);
         grText(f, 48, 10, "TEAHOUSE", 2, 0, -1);
         grText(f, 48, 18, "TEAHOUSE!", 3, 1, -1);
         grText(f, 48, 30, "HOT TEA", 1, 0, 0);
         grTextScaled(DRAW_NORMAL, f, 48, 36, 2.0f, 2.0f, scaled, 0xFFFFFFFF, 1, 0, -1);
         grTextScaled(DRAW_ADD, f, 2, 52, 1.5f, 1.5f, scaled, 0xFFFFFFFF, 2, -1, -1);
         grTextScaled(DRAW_TINT, f, 94, 52, 1.0f, 2.0f, scaled, 0xFF40C0FF, 1, 1, -1);
       }},
      {"animation",
       [] {
         Sprite* anim = Anim();
         const int frames[] = {0, 250, 500, 750, 1000, 1999, -1, -2000};
         for (int i = 0; i < 8; ++i) grDraw(4 + i * 11, 4, anim, frames[i]);
         // Scaled and mirrored frames take the same image rows.
         grDraw(4, 20, 32, 32, anim, 0, 0, 8, 8, 600);
         grDraw(40, 20, -32, 32, anim, 0, 0, 8, 8, 900);
         grDraw(DRAW_OPACITY, 76, 20, 16, 16, anim, 0, 0, 8, 8, 0x80FFFFFF, 300);
       }},
  };
}

std::string GoldenPath(const std::string& name) {
  return std::string(TEAHOUSE_SOURCE_DIR) + "/tests/gfx/golden/" + name + ".png";
}

class Golden : public GfxTest {};

TEST_F(Golden, ScenesMatchTheReviewedPictures) {
  const bool regen = std::getenv("TEAHOUSE_REGEN_GOLDEN") != nullptr;
  for (const Scene& scene : Scenes()) {
    grReset();
    Sprite* canvas = Canvas();
    scene.draw();
    const std::vector<uint16_t> got = Pixels(canvas);
    if (regen) {
      ASSERT_TRUE(plat::WritePngRgb565(GoldenPath(scene.name), got.data(), kW, kH, kW * 2))
          << scene.name;
      continue;
    }
    int w = 0, h = 0;
    std::vector<uint16_t> expected;
    ASSERT_TRUE(DecodePng(ReadBytes(GoldenPath(scene.name)), w, h, expected))
        << scene.name << ": missing or unreadable golden picture; run tests/gfx/regen_golden.sh";
    ASSERT_EQ(w, kW);
    ASSERT_EQ(h, kH);
    int wrong = 0, first = -1;
    for (size_t i = 0; i < got.size(); ++i)
      if (got[i] != expected[i]) {
        if (first < 0) first = int(i);
        ++wrong;
      }
    EXPECT_EQ(wrong, 0) << scene.name << ": first difference at (" << first % kW << ", "
                        << first / kW << ")";
    if (wrong)
      plat::WritePngRgb565(std::string(scene.name) + ".actual.png", got.data(), kW, kH, kW * 2);
  }
}

}  // namespace
