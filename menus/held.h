// One reference to a sprite or font, released with its holder.
#pragma once

#include "gfx/font.h"
#include "gfx/sprite.h"

template <class T>
class Held {
 public:
  Held() = default;
  explicit Held(T* p) : p_(p) {}
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  ~Held() { reset(); }

  T* get() const { return p_; }
  operator T*() const { return p_; }
  void reset(T* p = nullptr) {
    if (p_) grRelease(p_);
    p_ = p;
  }

 private:
  T* p_ = nullptr;
};
