/*
 * Emulates device surfaces as plain arrays of 16-bit pixels. Create is the only way to make one,
 * and it returns null before anything is allocated when a size is refused. Blt and Fill check
 * their rectangles first and leave the pixels untouched when they return false; neither looks at
 * the lock flag, which Lock and Unlock merely record.
 */
#include "gfx/surface.h"

#include <cstring>

#include "gfx/kernels.h"
#include "gfx/state.h"

namespace {
// Far beyond any picture of the game; refusing keeps a corrupt size from allocating gigabytes.
constexpr int kMaxSide = 16384;
// 16384 x 1024 is just allowed, while 16384 x 16384 passes the side limits and fails here.
constexpr long kMaxPixels = 4096L * 4096L;
}  // namespace

std::unique_ptr<DisplaySurface> DisplaySurface::Create(int width, int height) {
  if (grState().refuseSurfaces) return nullptr;
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return nullptr;
  if (long(width) * height > kMaxPixels) return nullptr;
  return std::unique_ptr<DisplaySurface>(new DisplaySurface(width, height));
}

DisplaySurface::DisplaySurface(int width, int height)
    : width_(width), height_(height), pitch_(width * 2) {
  // New surfaces hold black, like freshly allocated device memory cleared by the driver.
  memory_ = std::make_unique<uint16_t[]>(size_t(width) * height);
}

uint16_t* DisplaySurface::Lock() {
  locked_ = true;
  return memory_.get();
}

void DisplaySurface::Unlock() {
  locked_ = false;
}

namespace {
// Empty or reversed rectangles fail too, so Blt never divides by zero below.
bool Inside(const SurfaceRect& r, int w, int h) {
  return r.left >= 0 && r.top >= 0 && r.right <= w && r.bottom <= h && r.left < r.right &&
         r.top < r.bottom;
}
}  // namespace

bool DisplaySurface::Blt(const SurfaceRect& dst, const DisplaySurface& src,
                         const SurfaceRect& srcRect, bool keyed) {
  if (!Inside(dst, width_, height_) || !Inside(srcRect, src.width_, src.height_)) return false;
  const int dw = dst.width(), dh = dst.height(), sw = srcRect.width(), sh = srcRect.height();
  // Steps in 16.16 fixed point, rounded down so the last index stays inside the source. Scaling
  // width 2 to 4 gives xstep 32768, and j = 0..3 reads source pixels 0, 0, 1, 1.
  const int64_t xstep = (int64_t(sw) << 16) / dw, ystep = (int64_t(sh) << 16) / dh;
  // Counted in pixels, unlike pitch_, because they offset uint16_t pointers.
  const int spitch = src.width_, dpitch = width_;
  if (sw == dw && sh == dh && keyed) {
    kern::KeyedCopy(memory_.get() + size_t(dst.top) * dpitch + dst.left, dpitch,
                    src.memory_.get() + size_t(srcRect.top) * spitch + srcRect.left, spitch,
                    nullptr, 0, dw, dh, kern::Params{});
    return true;
  }
  for (int k = 0; k < dh; ++k) {
    const uint16_t* s =
        src.memory_.get() + size_t(srcRect.top + ((k * ystep) >> 16)) * spitch + srcRect.left;
    uint16_t* d = memory_.get() + size_t(dst.top + k) * dpitch + dst.left;
    if (sw == dw && !keyed) {
      std::memmove(d, s, size_t(dw) * 2);
    } else if (sw == dw) {
      // Only the height differs here, since equal sizes returned above; a single row needs no
      // pitch.
      kern::KeyedCopy(d, 0, s, 0, nullptr, 0, dw, 1, kern::Params{});
    } else {
      for (int j = 0; j < dw; ++j) {
        uint16_t p = s[(j * xstep) >> 16];
        if (!keyed || p != 0) d[j] = p;
      }
    }
  }
  return true;
}

bool DisplaySurface::Fill(const SurfaceRect& rect, uint16_t color) {
  if (!Inside(rect, width_, height_)) return false;
  for (int y = rect.top; y < rect.bottom; ++y)
    kern::Fill(memory_.get() + size_t(y) * width_ + rect.left, color, rect.width());
  return true;
}
