/*
 * Checks how a 640x480 picture is fitted into a window and how window points map back into it,
 * using tables of sizes and points.
 */
#include "platform/viewport.h"

#include <gtest/gtest.h>

namespace plat {
namespace {

// In 1920x1080 the height is the limit: 1080 * 640 / 480 = 1440 wide, and half of the spare 480
// gives x = 240. At width 641 the one spare pixel halves to 0.
TEST(Viewport, FitsThePictureKeepingItsAspect) {
  struct Case {
    int w, h;
    Rect want;
  } cases[] = {
      {640, 480, {0, 0, 640, 480}},       {1280, 960, {0, 0, 1280, 960}},
      {1920, 1080, {240, 0, 1440, 1080}}, {640, 1000, {0, 260, 640, 480}},
      {641, 480, {0, 0, 640, 480}},       {0, 480, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    Rect r = FitPicture(c.w, c.h, 640, 480);
    EXPECT_EQ(r.x, c.want.x);
    EXPECT_EQ(r.y, c.want.y);
    EXPECT_EQ(r.w, c.want.w);
    EXPECT_EQ(r.h, c.want.h);
  }
}

// The bar comes off before scaling: x = 960 in 1920x1080 gives (960 - 240) * 640 / 1440 = 320.
TEST(Viewport, MapsWindowPointsIntoThePictureClipped) {
  struct Case {
    int wx, wy, ww, wh, px, py;
  } cases[] = {
      {0, 0, 640, 480, 0, 0},           {639, 479, 640, 480, 639, 479},
      {641, 500, 640, 480, 639, 479},   {-3, -9, 640, 480, 0, 0},
      {2, 3, 1280, 960, 1, 1},          {1279, 959, 1280, 960, 639, 479},
      {240, 0, 1920, 1080, 0, 0},       {1919, 1079, 1920, 1080, 639, 479},
      {100, 540, 1920, 1080, 0, 240},  // in the left bar: clipped to the picture's edge
      {960, 540, 1920, 1080, 320, 240}, {5, 5, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.wx << "," << c.wy << " in " << c.ww << "x" << c.wh);
    // No case expects -1, so an output left unwritten fails even where 0 is wanted.
    int px = -1, py = -1;
    WindowToPicture(c.wx, c.wy, c.ww, c.wh, 640, 480, px, py);
    EXPECT_EQ(px, c.px);
    EXPECT_EQ(py, c.py);
  }
}

}  // namespace
}  // namespace plat
