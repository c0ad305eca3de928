#include "gfx/draw.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "base/log.h"
#include "gfx/kernels.h"
#include "gfx/pixel.h"
#include "gfx/sprite.h"
#include "gfx/state.h"
#include "gfx/surface.h"

namespace {

uint32_t Byte(uint32_t mode, int i) {
  return (mode >> (8 * i)) & 0xFF;
}

// The target's clip rectangle, kept inside what its storage holds.
struct Clip {
  int left, top, right, bottom;
};
Clip TargetClip(const Sprite* t) {
  Clip c{t->clipLeft, t->clipTop, t->clipRight, t->clipBottom};
  c.left = std::max(c.left, 0);
  c.top = std::max(c.top, 0);
  c.right = std::min(c.right, t->pixelCols);
  c.bottom = std::min(c.bottom, t->pixelRows);
  return c;
}

// One draw after clipping: destination rectangle, source start and steps, direction.
struct Span {
  int x, y, w, h;        // clipped destination rectangle
  int sx, sy;            // source start within the image (pixels)
  int64_t xstep, ystep;  // 16.16
  bool mirrorX, mirrorY;
  int imageTop;  // first row of the selected image in the pixel area
};

bool SourceFits(const Sprite* s, int sx, int sy, int sw, int sh, int imageTop) {
  return sx >= 0 && sy >= 0 && sw >= 0 && sh >= 0 && int64_t(sx) + sw <= s->pixelCols &&
         int64_t(imageTop) + sy + sh <= s->pixelRows;
}
bool AlphaFits(const Sprite* s, int sx, int sy, int sw, int sh, int imageTop) {
  return s->alpha && int64_t(sx) + sw <= s->alphaCols &&
         int64_t(imageTop) + sy + sh <= s->alphaRows;
}

// Runs a row loop over the span; scaled or mirrored rows are first gathered into a
// contiguous row so that every mode has one loop for all geometries.
void RunRows(Sprite* target, Sprite* src, const Span& sp, bool withAlpha, kern::RowFn fn,
             const kern::Params& p) {
  const int spitch = src->pitch / 2, dpitch = target->pitch / 2;
  const uint16_t* spx = src->pixels + size_t(sp.imageTop) * spitch;
  const uint8_t* apx =
      withAlpha ? src->alpha.get() + size_t(sp.imageTop) * src->alphaCols : nullptr;
  const bool direct = sp.xstep == 65536 && !sp.mirrorX;
  // A mirrored edge clipped while scaling up can step one column (row) past the region: that
  // column is read like any other while it lies in the picture; only the picture's own edge
  // stops the stepping.
  int colEnd = src->pixelCols, rowEnd = src->pixelRows - sp.imageTop;
  if (withAlpha) {
    colEnd = std::min(colEnd, src->alphaCols);
    rowEnd = std::min(rowEnd, src->alphaRows - sp.imageTop);
  }
  const int w = sp.w;
  std::vector<int> cols;
  if (!direct) {
    cols.resize(size_t(w));
    for (int j = 0; j < w; ++j) {
      int c = std::min(int((int64_t(sp.sx) * 65536 + j * sp.xstep) >> 16), colEnd - 1);
      cols[size_t(sp.mirrorX ? w - 1 - j : j)] = c;
    }
  }
  if (direct && !sp.mirrorY && sp.ystep == 65536) {
    // The common case, an unscaled draw: one call for the whole rectangle.
    uint16_t* d = target->pixels + size_t(sp.y) * dpitch + sp.x;
    const uint16_t* s = spx + size_t(sp.sy) * spitch + sp.sx;
    const uint8_t* a = apx ? apx + size_t(sp.sy) * src->alphaCols + sp.sx : nullptr;
    fn(d, dpitch, s, spitch, a, src->alphaCols, w, sp.h, p);
    return;
  }
  // A stretched or mirrored picture is gathered into a block of the destination's shape and
  // drawn with one call, as an unscaled one is. A block larger than the scratch kept between
  // draws goes row by row through a row of its own, and so does a picture drawn onto itself,
  // whose rows must be read after the rows drawn before them.
  constexpr size_t kScratchPixels = size_t(1) << 16;
  const size_t area = size_t(w) * size_t(sp.h);
  const bool block = !direct && area <= kScratchPixels && src != target;
  thread_local std::vector<uint16_t> scratchPixels;
  thread_local std::vector<uint8_t> scratchAlpha;
  std::vector<uint16_t> rowPixels;
  std::vector<uint8_t> rowAlpha;
  uint16_t* gatheredPixels = nullptr;
  uint8_t* gatheredAlpha = nullptr;
  if (block) {
    if (scratchPixels.size() < area) scratchPixels.resize(area);
    if (withAlpha && scratchAlpha.size() < area) scratchAlpha.resize(area);
    gatheredPixels = scratchPixels.data();
    gatheredAlpha = withAlpha ? scratchAlpha.data() : nullptr;
  } else if (!direct) {
    rowPixels.resize(size_t(w));
    if (withAlpha) rowAlpha.resize(size_t(w));
    gatheredPixels = rowPixels.data();
    gatheredAlpha = withAlpha ? rowAlpha.data() : nullptr;
  }
  const int* columns = cols.data();
  int gatheredRow = -1;
  size_t gatheredAt = 0;  // where in the block that row went
  for (int k = 0; k < sp.h; ++k) {
    int srow = std::min(int((int64_t(sp.sy) * 65536 + k * sp.ystep) >> 16), rowEnd - 1);
    int drow = sp.mirrorY ? sp.y + sp.h - 1 - k : sp.y + k;
    uint16_t* d = target->pixels + size_t(drow) * dpitch + sp.x;
    const uint16_t* s = spx + size_t(srow) * spitch;
    const uint8_t* a = apx ? apx + size_t(srow) * src->alphaCols : nullptr;
    if (direct) {
      fn(d, 0, s + sp.sx, 0, a ? a + sp.sx : nullptr, 0, w, 1, p);
      continue;
    }
    const size_t at = block ? size_t(drow - sp.y) * size_t(w) : 0;
    if (srow != gatheredRow) {
      for (int j = 0; j < w; ++j) gatheredPixels[at + size_t(j)] = s[columns[j]];
      if (a)
        for (int j = 0; j < w; ++j) gatheredAlpha[at + size_t(j)] = a[columns[j]];
    } else if (block) {
      // A row stretched over several rows is gathered once.
      std::memcpy(gatheredPixels + at, gatheredPixels + gatheredAt, size_t(w) * 2);
      if (a) std::memcpy(gatheredAlpha + at, gatheredAlpha + gatheredAt, size_t(w));
    }
    gatheredRow = srow;
    gatheredAt = at;
    if (!block) fn(d, 0, gatheredPixels, 0, gatheredAlpha, 0, w, 1, p);
  }
  if (block)
    fn(target->pixels + size_t(sp.y) * dpitch + sp.x, dpitch, gatheredPixels, w, gatheredAlpha, w,
       w, sp.h, p);
}

// The modes both blitters share, in their order of precedence. Returns null when the
// mode falls through to the blitter's own remaining rules.
kern::RowFn SharedMode(uint32_t mode, bool hasAlpha, kern::Params& p, bool& withAlpha,
                       bool& drawNothing) {
  withAlpha = false;
  drawNothing = false;
  if (mode == DRAW_TINT_ALPHA) {
    if (hasAlpha) {
      withAlpha = true;
      return kern::TintAlpha;
    }
    // Without an alpha plane the sprite counts as fully covered: a tinted constant blend.
    if (p.opacity < 16) drawNothing = true;
    return kern::TintOpacityKeyed;
  }
  if ((Byte(mode, 1) == 0 || Byte(mode, 0) == 2) && hasAlpha) {
    withAlpha = true;
    return kern::AlphaBlend;
  }
  if (Byte(mode, 3) == 0x1F) return Byte(mode, 1) == 4 ? kern::AddTint : kern::Add;
  return nullptr;
}

void DeviceBlit(Sprite* target, Sprite* src, const Span& sp, int srcEndX, int srcEndY) {
  grUnlock(target);
  grUnlock(src);
  SurfaceRect dst{sp.x, sp.y, sp.x + sp.w, sp.y + sp.h};
  SurfaceRect from{sp.sx, sp.imageTop + sp.sy, srcEndX, sp.imageTop + srcEndY};
  // The device refuses empty or outside rectangles; a tiny scaled-down remainder can be
  // empty after clipping.
  if (from.right <= from.left || from.bottom <= from.top) return;
  target->surface->Blt(dst, *src->surface, from, src->colorKey());
}

bool Prepare(Sprite* target, Sprite* src, int frame, int sx, int sy, int sw, int sh, int& imageTop,
             bool& hasAlpha) {
  if (!target || !src || !target->hasPixels() || !src->hasPixels()) return false;
  imageTop = grFrameIndex(src, frame) * src->height;
  // The size fields may claim more than the storage holds (a failed load, an alpha image
  // of another size): such a draw reads nothing.
  if (!SourceFits(src, sx, sy, sw, sh, imageTop)) return false;
  hasAlpha = AlphaFits(src, sx, sy, sw, sh, imageTop);
  return true;
}

}  // namespace

void grBlit(int x, int y, int w, int h, Sprite* sprite, int sx, int sy, int sw, int sh, int frame,
            uint32_t mode, uint32_t color) {
  if (w == 0 || h == 0) return;
  Sprite* target = grGetTarget();
  int imageTop = 0;
  bool hasAlpha = false;
  if (!Prepare(target, sprite, frame, sx, sy, sw, sh, imageTop, hasAlpha)) return;
  const int64_t xstep = (int64_t(sw) * 65536) / w, ystep = (int64_t(sh) * 65536) / h;
  const Clip clip = TargetClip(target);
  int srcEndX = sx + sw, srcEndY = sy + sh;
  // Clipping keeps the right and bottom edges where they were.
  int64_t right = int64_t(x) + w, bottom = int64_t(y) + h;
  if (x < clip.left) {
    sx += int(((int64_t(clip.left) - x) * xstep) >> 16);
    x = clip.left;
  }
  if (y < clip.top) {
    sy += int(((int64_t(clip.top) - y) * ystep) >> 16);
    y = clip.top;
  }
  if (right > clip.right) {
    srcEndX += int(((clip.right - right) * xstep) >> 16);
    right = clip.right;
  }
  if (bottom > clip.bottom) {
    srcEndY += int(((clip.bottom - bottom) * ystep) >> 16);
    bottom = clip.bottom;
  }
  if (right <= x || bottom <= y) return;
  Span sp{x, y, int(right - x), int(bottom - y), sx, sy, xstep, ystep, false, false, imageTop};

  kern::Params p;
  p.opacity = int32_t(color >> 24);
  p.color = color;
  bool withAlpha = false, nothing = false;
  kern::RowFn fn = SharedMode(mode, hasAlpha, p, withAlpha, nothing);
  if (!fn) {
    const int A = p.opacity;
    if (mode == DRAW_OPACITY) {
      if (A < 16) return;
      fn = kern::OpacityKeyed;
    } else if (mode == DRAW_ALPHA_OPACITY) {
      if (hasAlpha) {
        fn = kern::AlphaOpacityKeyed;
        withAlpha = true;
      } else {
        // Fully covered without an alpha plane: the constant-opacity blend.
        if (A < 16) return;
        fn = kern::OpacityKeyed;
      }
    } else if (mode == DRAW_TINT) {
      fn = kern::Tint;
    } else if (!target->surface || !sprite->surface) {
      fn = kern::Copy;  // no device blit between memory pixels: no colour key either
    } else if (Byte(mode, 1) == 2 && (Byte(mode, 0) == 3 || (Byte(mode, 0) == 4 && !hasAlpha))) {
      if (A >= 240) {
        fn = kern::Copy;
      } else if (A >= 16) {
        fn = kern::OpacityAll;
      } else {
        return;
      }
    } else if (Byte(mode, 1) == 2 && Byte(mode, 0) == 4) {
      fn = kern::AlphaOpacityAll;
      withAlpha = true;
    } else {
      DeviceBlit(target, sprite, sp, srcEndX, srcEndY);
      return;
    }
  }
  if (nothing) return;
  grLock(target);
  grLock(sprite);
  RunRows(target, sprite, sp, withAlpha, fn, p);
}

void grBlitMirrored(int x, int y, int w, int h, Sprite* sprite, int sx, int sy, int sw, int sh,
                    int frame, uint32_t mode, uint32_t color) {
  if (w == 0 || h == 0) return;
  Sprite* target = grGetTarget();
  int imageTop = 0;
  bool hasAlpha = false;
  if (!Prepare(target, sprite, frame, sx, sy, sw, sh, imageTop, hasAlpha)) return;
  const int aw = w < 0 ? -w : w, ah = h < 0 ? -h : h;
  const int64_t xstep = (int64_t(sw) * 65536) / aw, ystep = (int64_t(sh) * 65536) / ah;
  const Clip clip = TargetClip(target);
  int64_t right = int64_t(x) + aw, bottom = int64_t(y) + ah;
  // The source's first columns (rows) belong to the edge the picture starts from: the left
  // edge normally, the right edge when mirrored.
  if (x < clip.left) {
    if (w > 0) sx += int(((int64_t(clip.left) - x) * xstep) >> 16);
    x = clip.left;
  }
  if (y < clip.top) {
    if (h > 0) sy += int(((int64_t(clip.top) - y) * ystep) >> 16);
    y = clip.top;
  }
  if (right > clip.right) {
    if (w < 0) sx -= int(((clip.right - right) * xstep) >> 16);
    right = clip.right;
  }
  if (bottom > clip.bottom) {
    if (h < 0) sy -= int(((clip.bottom - bottom) * ystep) >> 16);
    bottom = clip.bottom;
  }
  if (right <= x || bottom <= y) return;
  Span sp{x, y, int(right - x), int(bottom - y), sx, sy, xstep, ystep, w < 0, h < 0, imageTop};

  kern::Params p;
  p.opacity = int32_t(color >> 24);
  p.color = color;
  bool withAlpha = false, nothing = false;
  kern::RowFn fn = SharedMode(mode, hasAlpha, p, withAlpha, nothing);
  if (nothing) return;
  if (!fn) fn = sprite->colorKey() ? kern::KeyedCopy : kern::Copy;
  grLock(target);
  grLock(sprite);
  RunRows(target, sprite, sp, withAlpha, fn, p);
}

// ---- Entries ------------------------------------------------------------------------------

namespace {

void Dispatch(uint32_t mode, int x, int y, int w, int h, Sprite* sprite, int sx, int sy, int sw,
              int sh, uint32_t color, int frame) {
  if (w < 0 || h < 0) {
    grBlitMirrored(x, y, w, h, sprite, sx, sy, sw, sh, frame, mode, color);
  } else {
    grBlit(x, y, w, h, sprite, sx, sy, sw, sh, frame, mode, color);
  }
}

bool RegionOk(Sprite* sprite, int sx, int sy, int sw, int sh) {
  if (sx >= 0 && sy >= 0 && sw >= 0 && sh >= 0 && int64_t(sx) + sw <= sprite->width &&
      int64_t(sy) + sh <= sprite->height)
    return true;
  LogPrint("WARNING: grDraw() have problem with region (%d,%d,%d,%d) from Sprite(%s, %d, %d).\n",
           sx, sy, sw, sh, sprite->fileName, sprite->width, sprite->height);
  return false;
}

// An unscaled region may run past the picture (its pixel area, every image stacked): the
// part that lies in it is drawn, where it would have been, and nothing is read outside. The columns
// (rows) cut off the far end of the source showed at the destination's left (top) edge when
// mirrored, else at its right (bottom) edge. False when no part of the region lies in the picture.
bool CutToPicture(const Sprite* s, int imageTop, int sx, int sy, bool mirrorX, bool mirrorY, int& x,
                  int& y, int& w, int& h) {
  const int64_t overX = int64_t(sx) + w - s->pixelCols;
  const int64_t overY = int64_t(imageTop) + sy + h - s->pixelRows;
  if (overX >= w || overY >= h) return false;
  // A destination moved beyond every target's right or bottom edge shows nothing.
  if (mirrorX && overX > 0 && int64_t(x) + overX > INT_MAX) return false;
  if (mirrorY && overY > 0 && int64_t(y) + overY > INT_MAX) return false;
  if (overX > 0) {
    w -= int(overX);
    if (mirrorX) x += int(overX);
  }
  if (overY > 0) {
    h -= int(overY);
    if (mirrorY) y += int(overY);
  }
  return true;
}

}  // namespace

void grDraw(int x, int y, Sprite* sprite, int frame) {
  grDraw(DRAW_NORMAL, x, y, sprite, frame);
}

void grDraw(uint32_t mode, int x, int y, Sprite* sprite, int frame) {
  if (!sprite) return;
  grBlit(x, y, sprite->width, sprite->height, sprite, 0, 0, sprite->width, sprite->height, frame,
         mode, COLOR_NONE);
}

void grDraw(int x, int y, int w, int h, Sprite* sprite, int sx, int sy, int frame) {
  if (!sprite) return;
  if (sx < 0 || sy < 0) {
    LogPrint("WARNING: grDraw() have problem with region (%d,%d) from Sprite(%s, %d, %d).\n", sx,
             sy, sprite->fileName, sprite->width, sprite->height);
    return;
  }
  int aw = w < 0 ? -w : w, ah = h < 0 ? -h : h;
  if (!CutToPicture(sprite, grFrameIndex(sprite, frame) * sprite->height, sx, sy, w < 0, h < 0, x,
                    y, aw, ah))
    return;
  Dispatch(DRAW_NORMAL, x, y, w < 0 ? -aw : aw, h < 0 ? -ah : ah, sprite, sx, sy, aw, ah,
           COLOR_NONE, frame);
}

void grDraw(int x, int y, int w, int h, Sprite* sprite, int sx, int sy, int sw, int sh, int frame) {
  grDraw(DRAW_NORMAL, x, y, w, h, sprite, sx, sy, sw, sh, frame);
}

void grDraw(uint32_t mode, int x, int y, int w, int h, Sprite* sprite, int sx, int sy, int sw,
            int sh, int frame) {
  if (!sprite || w == 0 || h == 0 || sw == 0 || sh == 0) return;
  if (!RegionOk(sprite, sx, sy, sw, sh)) return;
  Dispatch(mode, x, y, w, h, sprite, sx, sy, sw, sh, COLOR_NONE, frame);
}

void grDraw(uint32_t mode, int x, int y, int w, int h, Sprite* sprite, int sx, int sy, int sw,
            int sh, uint32_t color, int frame) {
  if (!sprite || w == 0 || h == 0 || sw == 0 || sh == 0) return;
  if (color < 0x0F000000u) return;
  if (!RegionOk(sprite, sx, sy, sw, sh)) return;
  Dispatch(mode, x, y, w, h, sprite, sx, sy, sw, sh, color, frame);
}

void grFillRect(int x0, int y0, int x1, int y1, uint32_t color) {
  Sprite* target = grGetTarget();
  if (!target) return;
  const Clip clip = TargetClip(target);
  x0 = std::max(x0, clip.left);
  y0 = std::max(y0, clip.top);
  x1 = std::min(x1, clip.right);
  y1 = std::min(y1, clip.bottom);
  const int a = int(color >> 24);
  const uint16_t c = px::FromColor(color);
  if (x1 <= x0 || y1 <= y0) return;
  if (a >= 240 || a == 0) {
    if (target->surface) {
      grUnlock(target);
      target->surface->Fill(SurfaceRect{x0, y0, x1, y1}, c);
      return;
    }
    // A target in memory has no device to fill it: the same fill in software.
    for (int y = y0; y < y1; ++y)
      kern::Fill(target->pixels + size_t(y) * (target->pitch / 2) + x0, c, x1 - x0);
    return;
  }
  grLock(target);
  for (int y = y0; y < y1; ++y)
    kern::FillBlend(target->pixels + size_t(y) * (target->pitch / 2) + x0, c, a, x1 - x0);
}
