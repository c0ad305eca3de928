// The display device's off-screen surfaces, emulated in system memory: RGB565, a source
// colour key of 0, lock and unlock, keyed or plain blits between surfaces and colour fills.
#pragma once

#include <cstdint>
#include <memory>

struct SurfaceRect {
  int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
  int width() const { return right - left; }
  int height() const { return bottom - top; }
};

class DisplaySurface {
 public:
  // Null when the device refuses (zero or absurd sizes, or surfaces switched off by
  // grState().refuseSurfaces for tests of the memory fallback).
  static std::unique_ptr<DisplaySurface> Create(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  int pitch() const { return pitch_; }  // bytes
  bool locked() const { return locked_; }

  uint16_t* Lock();
  void Unlock();
  // The memory behind the surface, for presentation (the device reads it unlocked).
  const uint16_t* memory() const { return memory_.get(); }
  uint16_t* memory() { return memory_.get(); }

  // Copies src's rectangle into dst's rectangle of this surface, scaling by nearest
  // neighbour; with keyed set, source pixels of value 0 are not copied. Both rectangles
  // must lie inside their surfaces (callers clip); false when they do not.
  bool Blt(const SurfaceRect& dst, const DisplaySurface& src, const SurfaceRect& srcRect,
           bool keyed);
  bool Fill(const SurfaceRect& rect, uint16_t color);

 private:
  DisplaySurface(int width, int height);
  int width_ = 0, height_ = 0, pitch_ = 0;
  bool locked_ = false;
  std::unique_ptr<uint16_t[]> memory_;
};
