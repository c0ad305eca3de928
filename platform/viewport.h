// Where the 640 x 480 picture sits in a window of any size, and where a point of the
// window falls in the picture: the one place that maps between the two.
#pragma once

namespace plat {

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

// The largest rectangle of the picture's aspect ratio centred in the window (letterboxed).
Rect FitPicture(int windowW, int windowH, int pictureW, int pictureH);

// A window point in picture coordinates, clipped into the picture.
void WindowToPicture(int wx, int wy, int windowW, int windowH, int pictureW, int pictureH, int& px,
                     int& py);

}  // namespace plat
