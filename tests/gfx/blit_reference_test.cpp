// Whole draws on random geometry and modes against a straightforward blitter written out
// pixel by pixel: clipping, 16.16 stepping, mirroring, frames, the choice of rule and each
// rule's arithmetic, all at once, and the edges of the picture: unscaled regions running
// past it, mirrored stretched edges stepping one past their region. The fast path (one call
// per rectangle, rows gathered for scaled or mirrored draws, blocks of eight, the device's
// unscaled blits) must give the same bits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "gfx/draw.h"
#include "gfx/pixel.h"
#include "gfx/sprite.h"
#include "gfx/state.h"
#include "tests/gfx/helpers.h"

namespace {

using namespace gfxtest;

class BlitReference : public GfxTest {};

struct Picture {
  int w = 0, h = 0, length = 1, time = 1;  // image size, images stacked
  std::vector<uint16_t> px;                // w x (length x h)
  std::vector<uint8_t> alpha;              // empty = none
  bool keyed = false, surface = false;
};

struct Target {
  int w = 0, h = 0;
  int clipL = 0, clipT = 0, clipR = 0, clipB = 0;
  std::vector<uint16_t> px;
  bool surface = true;
};

struct Request {
  bool region;  // the unscaled region entry (normal mode); else the colour-word entry
  int x, y, w, h, sx, sy, sw, sh, frame;
  uint32_t mode, color;
};

// What the random draws reached, so that a change of the generator cannot quietly stop
// them from reaching the picture's edges.
struct Reached {
  int compared = 0;
  int onePastInside = 0;     // a stretched mirrored edge read the column or row after its region
  int pastPictureCut = 0;    // an unscaled region left pixels out for lying past the picture
  int pastPictureWhole = 0;  // an unscaled region ran past the picture, its clipped part inside
};

uint32_t ByteOf(uint32_t mode, int i) {
  return (mode >> (8 * i)) & 0xFF;
}

int64_t Asr16(int64_t v) {
  return v >= 0 ? v / 65536 : -((-v + 65535) / 65536);
}

// The rule a draw uses, decided once; the per-pixel function then applies it.
enum class Rule {
  kNone,
  kTintAlpha,
  kTintOpacity,
  kAlpha,
  kAddTint,
  kAdd,
  kOpacity,
  kAlphaOpacity,
  kTint,
  kCopy,
  kKeyedCopy,
  kSurfOpacity,
  kSurfAlphaOpacity,
  kDevice
};

Rule Choose(const Request& r, const Picture& p, const Target& t, bool mirrored) {
  const bool alpha = !p.alpha.empty();
  const int A = int(r.color >> 24);
  if (r.mode == DRAW_TINT_ALPHA) {
    if (alpha) return Rule::kTintAlpha;
    return A >= 16 ? Rule::kTintOpacity : Rule::kNone;  // no alpha plane: fully covered
  }
  if ((ByteOf(r.mode, 1) == 0 || ByteOf(r.mode, 0) == 2) && alpha) return Rule::kAlpha;
  if (ByteOf(r.mode, 1) == 4 && ByteOf(r.mode, 3) == 0x1F) return Rule::kAddTint;
  if (ByteOf(r.mode, 3) == 0x1F) return Rule::kAdd;
  if (mirrored) return p.keyed ? Rule::kKeyedCopy : Rule::kCopy;
  if (r.mode == DRAW_OPACITY) return A >= 16 ? Rule::kOpacity : Rule::kNone;
  if (r.mode == DRAW_ALPHA_OPACITY) {
    if (alpha) return Rule::kAlphaOpacity;
    return A >= 16 ? Rule::kOpacity : Rule::kNone;
  }
  if (r.mode == DRAW_TINT) return Rule::kTint;
  if (!t.surface || !p.surface) return Rule::kCopy;
  if (ByteOf(r.mode, 1) == 2 && (ByteOf(r.mode, 0) == 3 || (ByteOf(r.mode, 0) == 4 && !alpha)))
    return A >= 16 ? Rule::kSurfOpacity : Rule::kNone;
  if (ByteOf(r.mode, 1) == 2 && ByteOf(r.mode, 0) == 4) return Rule::kSurfAlphaOpacity;
  return Rule::kDevice;
}

void Apply(Rule rule, uint16_t& d, uint16_t s, int a, uint32_t color) {
  const int A = int(color >> 24);
  const int e = (a * A) >> 8;
  switch (rule) {
    case Rule::kNone:
    case Rule::kDevice:
      break;
    case Rule::kTintAlpha:
      if (a >= 16 && e >= 16 && s) d = px::TintLerp(d, s, e, color);
      break;
    case Rule::kTintOpacity:
      if (s) d = px::TintLerp(d, s, A, color);
      break;
    case Rule::kAlpha:
      if (a >= 240) {
        d = s;
      } else if (a >= 16) {
        d = px::Lerp(d, s, a);
      }
      break;
    case Rule::kAddTint:
      if (s) d = px::AddTint(d, s, color);
      break;
    case Rule::kAdd:
      if (s) d = px::Add(d, s);
      break;
    case Rule::kOpacity:
      if (s) d = px::Lerp(d, s, A);
      break;
    case Rule::kAlphaOpacity:
      if (a >= 16 && e >= 16 && s) d = px::Lerp(d, s, e);
      break;
    case Rule::kTint:
      if (s) d = px::Tint(s, color);
      break;
    case Rule::kCopy:
      d = s;
      break;
    case Rule::kKeyedCopy:
      if (s) d = s;
      break;
    case Rule::kSurfOpacity:
      d = A >= 240 ? s : px::Lerp(d, s, A);
      break;
    case Rule::kSurfAlphaOpacity:
      if (e >= 240) {
        d = s;
      } else if (e >= 16) {
        d = px::Lerp(d, s, e);
      }
      break;
  }
}

// False when the draw goes to a scaling device blit, whose own stepping is not the rule's.
bool Reference(Target& t, const Picture& p, const Request& r, Reached& reached) {
  if (r.w == 0 || r.h == 0 || r.sw == 0 || r.sh == 0) return true;
  if (r.sx < 0 || r.sy < 0) return true;
  if (!r.region) {
    if (r.color < 0x0F000000u) return true;
    if (r.sw < 0 || r.sh < 0 || r.sx + r.sw > p.w || r.sy + r.sh > p.h) return true;
  }
  const bool mirrored = r.w < 0 || r.h < 0;
  const int aw = std::abs(r.w), ah = std::abs(r.h);
  const int64_t xstep = int64_t(r.sw) * 65536 / aw, ystep = int64_t(r.sh) * 65536 / ah;
  int x = r.x, y = r.y, sx = r.sx, sy = r.sy;
  int64_t right = int64_t(r.x) + aw, bottom = int64_t(r.y) + ah;
  if (x < t.clipL) {
    if (r.w > 0) sx += int(Asr16((int64_t(t.clipL) - x) * xstep));
    x = t.clipL;
  }
  if (y < t.clipT) {
    if (r.h > 0) sy += int(Asr16((int64_t(t.clipT) - y) * ystep));
    y = t.clipT;
  }
  if (right > t.clipR) {
    if (r.w < 0) sx -= int(Asr16((t.clipR - right) * xstep));
    right = t.clipR;
  }
  if (bottom > t.clipB) {
    if (r.h < 0) sy -= int(Asr16((t.clipB - bottom) * ystep));
    bottom = t.clipB;
  }
  if (right <= x || bottom <= y) return true;
  Rule rule = Choose(r, p, t, mirrored);
  if (rule == Rule::kDevice) {
    // Unscaled, the device copies pixel for pixel, leaving out 0 pixels when keyed.
    if (r.sw != aw || r.sh != ah) return false;
    rule = p.keyed ? Rule::kKeyedCopy : Rule::kCopy;
  }
  int f = r.frame % p.time;
  int index = int(int64_t(f) * p.length / p.time);
  if (index < 0) index = 0;  // large negative frame numbers show the first image
  const int top = index * p.h;
  const int rows = p.length * p.h;  // the picture: every image, stacked
  bool cut = false, onePast = false;
  for (int k = 0; k < bottom - y; ++k) {
    int srow = int(Asr16(int64_t(sy) * 65536 + k * ystep));
    const int drow = r.h < 0 ? int(bottom) - 1 - k : y + k;
    for (int j = 0; j < right - x; ++j) {
      int scol = int(Asr16(int64_t(sx) * 65536 + j * xstep));
      const int dcol = r.w < 0 ? int(right) - 1 - j : x + j;
      if (r.region) {
        // Pixels of the region that lie past the picture are not drawn.
        if (scol >= p.w || top + srow >= rows) {
          cut = true;
          continue;
        }
      } else {
        // A mirrored, stretched, clipped edge may step onto the column or row after the
        // region: it is read like any other inside the picture; the picture's last column
        // or row stands in for one past the picture.
        if ((scol == r.sx + r.sw && scol < p.w) || (srow == r.sy + r.sh && top + srow < rows))
          onePast = true;
        scol = std::min(scol, p.w - 1);
        srow = std::min(srow, rows - top - 1);
      }
      const size_t at = size_t(top + srow) * p.w + scol;
      Apply(rule, t.px[size_t(drow) * t.w + dcol], p.px[at], p.alpha.empty() ? 0 : p.alpha[at],
            r.color);
    }
  }
  if (onePast) ++reached.onePastInside;
  if (r.region && (r.sx + aw > p.w || top + r.sy + ah > rows))
    ++(cut ? reached.pastPictureCut : reached.pastPictureWhole);
  return true;
}

TEST_F(BlitReference, RandomDrawsMatchTheWrittenOutBlitter) {
  std::mt19937 rng(2024);
  auto pick = [&](int lo, int hi) { return lo + int(rng() % uint32_t(hi - lo + 1)); };
  const uint32_t modes[] = {
      DRAW_NORMAL, DRAW_ADD,        DRAW_OPACITY,         DRAW_ALPHA_OPACITY,
      DRAW_TINT,   DRAW_TINT_ALPHA, DRAW_SURFACE_OPACITY, DRAW_SURFACE_ALPHA_OPACITY,
      0x1F010401,  0x1F010002,      0x1E020203,           0x1E000004};
  Reached reached;
  for (int round = 0; round < 4000; ++round) {
    Picture p;
    p.w = pick(1, 13);
    p.h = pick(1, 11);
    p.length = pick(1, 3);
    p.time = p.length == 1 ? 1 : pick(1, 1000);
    p.keyed = pick(0, 1) == 1;
    p.surface = pick(0, 2) != 0;
    const int rows = p.length * p.h;
    for (int i = 0; i < p.w * rows; ++i) p.px.push_back(pick(0, 5) == 0 ? 0 : uint16_t(rng()));
    if (pick(0, 1)) {
      for (int i = 0; i < p.w * rows; ++i) {
        const int k = pick(0, 4);
        p.alpha.push_back(uint8_t(k == 0 ? 0 : k == 1 ? 255 : pick(0, 255)));
      }
    }
    Target t;
    t.w = pick(1, 24);
    t.h = pick(1, 20);
    t.surface = pick(0, 3) != 0;
    t.clipL = pick(0, t.w / 2);
    t.clipT = pick(0, t.h / 2);
    t.clipR = pick(t.w / 2, t.w);
    t.clipB = pick(t.h / 2, t.h);
    for (int i = 0; i < t.w * t.h; ++i) t.px.push_back(uint16_t(rng()));

    Request r;
    r.region = pick(0, 2) == 0;
    r.w = pick(1, 30) * (pick(0, 2) == 0 ? -1 : 1);
    r.h = pick(1, 30) * (pick(0, 2) == 0 ? -1 : 1);
    r.x = pick(-20, t.w + 2);
    r.y = pick(-20, t.h + 2);
    r.frame = pick(-3000, 3000);
    if (r.region) {
      // Unscaled, from anywhere in the picture or just past it: often running past it.
      r.sw = std::abs(r.w);
      r.sh = std::abs(r.h);
      r.sx = pick(0, p.w + 1);
      r.sy = pick(0, rows + 1);
      if (pick(0, 19) == 0) r.sx = -1;  // now and then a refused region
      r.mode = DRAW_NORMAL;
      r.color = COLOR_NONE;
    } else {
      r.sw = pick(1, p.w);
      r.sh = pick(1, p.h);
      r.sx = pick(0, p.w - r.sw);
      r.sy = pick(0, p.h - r.sh);
      if (pick(0, 9) == 0) r.sx = p.w - r.sw + 1;  // now and then a refused region
      r.mode = modes[pick(0, int(std::size(modes)) - 1)];
      r.color = (uint32_t(pick(0, 4) == 0 ? pick(0, 30) : pick(0, 255)) << 24) | (rng() & 0xFFFFFF);
    }

    Target expected = t;
    if (!Reference(expected, p, r, reached)) continue;  // a scaling device blit

    grReset();
    grState().messageBox = [](const char*, const char*) {};
    Sprite* src = p.surface ? SurfaceSprite(p.w, rows) : MemorySprite(p.w, rows);
    SetPixels(src, p.px);
    if (!p.alpha.empty()) AddAlpha(src, p.alpha);
    if (p.keyed) src->flags |= 1;
    grSetAnimation(src, p.time, p.length);
    Sprite* dst = t.surface ? SurfaceSprite(t.w, t.h) : MemorySprite(t.w, t.h);
    SetPixels(dst, t.px);
    dst->clipLeft = int16_t(t.clipL), dst->clipTop = int16_t(t.clipT);
    dst->clipRight = int16_t(t.clipR), dst->clipBottom = int16_t(t.clipB);
    grSetTarget(dst);
    if (r.region) {
      grDraw(r.x, r.y, r.w, r.h, src, r.sx, r.sy, r.frame);
    } else {
      grDraw(r.mode, r.x, r.y, r.w, r.h, src, r.sx, r.sy, r.sw, r.sh, r.color, r.frame);
    }
    ASSERT_EQ(Pixels(dst), expected.px)
        << "round " << round << (r.region ? " region" : "") << std::hex << " mode " << r.mode
        << " colour " << r.color << std::dec << " at " << r.x << "," << r.y << " " << r.w << "x"
        << r.h << " from " << r.sx << "," << r.sy << " " << r.sw << "x" << r.sh << " frame "
        << r.frame << " picture " << p.w << "x" << p.h << "x" << p.length
        << (p.alpha.empty() ? "" : " alpha") << (p.keyed ? " keyed" : "")
        << (p.surface ? " surface" : " memory") << " target " << t.w << "x" << t.h << " clip "
        << t.clipL << "," << t.clipT << "," << t.clipR << "," << t.clipB
        << (t.surface ? " surface" : " memory");
    ++reached.compared;
  }
  // Most draws are draws the reference covers, and the picture's edges are met often.
  EXPECT_GT(reached.compared, 3000);
  EXPECT_GT(reached.onePastInside, 20);
  EXPECT_GT(reached.pastPictureCut, 100);
  EXPECT_GT(reached.pastPictureWhole, 5);
}

}  // namespace
