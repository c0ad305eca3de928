// The picture of a window as an X server holds it, read with XGetImage: what a player of a
// real window sees, taken from the display rather than from the game.
#pragma once

#include <cstdint>
#include <memory>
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

// Moves the display's pointer to (x, y) on the screen, as a player's mouse would. Empty when
// it worked, else what went wrong.
std::string MovePointer(const std::string& display, int x, int y);

// The top-level windows of a display as they are made, shown and destroyed, watched from the
// moment the watch is made.
class TopLevelWatch {
 public:
  struct Seen {
    unsigned long id = 0;
    std::string title;  // read once it was shown; empty while it has none, or if it went
    int shown = 0;      // how many times it was mapped
    bool destroyed = false;
  };

  explicit TopLevelWatch(const std::string& display);
  ~TopLevelWatch();
  TopLevelWatch(const TopLevelWatch&) = delete;
  TopLevelWatch& operator=(const TopLevelWatch&) = delete;

  // Empty when the watch runs, else why it does not.
  const std::string& error() const { return error_; }
  // Every top-level window made since the watch began, in the order made, as far as the
  // display has told by now.
  std::vector<Seen> Windows();

 private:
  struct Connection;
  std::unique_ptr<Connection> connection_;
  std::vector<Seen> seen_;
  std::string error_;
};

}  // namespace xwindow
