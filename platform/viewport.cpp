#include "platform/viewport.h"

#include <algorithm>
#include <cstdint>

namespace plat {

Rect FitPicture(int windowW, int windowH, int pictureW, int pictureH) {
  Rect r;
  if (windowW <= 0 || windowH <= 0 || pictureW <= 0 || pictureH <= 0) return r;
  // Compare windowW / windowH with pictureW / pictureH without rounding.
  const int64_t wide = static_cast<int64_t>(windowW) * pictureH;
  const int64_t tall = static_cast<int64_t>(windowH) * pictureW;
  if (wide >= tall) {  // bars left and right
    r.h = windowH;
    r.w = static_cast<int>(tall / pictureH);
  } else {  // bars above and below
    r.w = windowW;
    r.h = static_cast<int>(wide / pictureW);
  }
  r.x = (windowW - r.w) / 2;
  r.y = (windowH - r.h) / 2;
  return r;
}

void WindowToPicture(int wx, int wy, int windowW, int windowH, int pictureW, int pictureH, int& px,
                     int& py) {
  const Rect r = FitPicture(windowW, windowH, pictureW, pictureH);
  if (r.w <= 0 || r.h <= 0) {
    px = py = 0;
    return;
  }
  const int64_t x = static_cast<int64_t>(wx - r.x) * pictureW / r.w;
  const int64_t y = static_cast<int64_t>(wy - r.y) * pictureH / r.h;
  // Points left of or above the picture divide towards zero, so clip after dividing.
  px = static_cast<int>(std::clamp<int64_t>(wx < r.x ? -1 : x, 0, pictureW - 1));
  py = static_cast<int>(std::clamp<int64_t>(wy < r.y ? -1 : y, 0, pictureH - 1));
}

}  // namespace plat
