// The picture of a window as an X server holds it, read with XGetImage: what a player of a
// real window sees, taken from the display rather than from the game.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace xwindow {

struct Picture {
  int width = 0, height = 0;
  std::vector<uint16_t> pixels;  // RGB565, row by row, keeping the top bits of each channel
};

// Reads the mapped top-level window titled `title` on the display `display` (":N") into
// `out`. Empty when it worked, else what went wrong (no such display, no such window yet, a
// window not fully on the screen).
std::string Grab(const std::string& display, const std::string& title, Picture& out);

// Shows a window of one flat colour over the rectangle (x, y, w, h) of the screen for `ms`
// milliseconds, then takes it away. Empty when it worked, else what went wrong.
std::string Cover(const std::string& display, int x, int y, int w, int h, int ms);

}  // namespace xwindow
