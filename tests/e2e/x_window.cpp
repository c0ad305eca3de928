/*
 * Acts on an X display from outside the program that owns the windows on it: it copies a window's
 * picture, covers part of the screen, moves the pointer and records which windows come and go.
 * Grab, Cover and MovePointer each open a connection of their own and close it on return, and give
 * back an error text that is empty on success. TopLevelWatch keeps one connection for its lifetime
 * and turns the events queued on it into a growing list. Without Xlib, stubs carry a fixed message
 * instead.
 */
#include "tests/e2e/x_window.h"

#if TEAHOUSE_HAVE_XLIB

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <memory>
#include <thread>

namespace xwindow {
namespace {

// Xlib reports a failed request through a handler that by default ends the process; the
// grab wants it as a result instead (a window unmapped under it, a bad match).
int g_errors = 0;
int CountError(Display*, XErrorEvent*) {
  ++g_errors;
  return 0;
}

struct DisplayCloser {
  void operator()(Display* d) const { XCloseDisplay(d); }
};
struct ImageDestroyer {
  void operator()(XImage* image) const { XDestroyImage(image); }
};

// The first viewable window titled `title` under `parent`, depth first; 0 when none.
Window Find(Display* d, Window parent, const std::string& title) {
  Window root = 0, up = 0, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(d, parent, &root, &up, &children, &count)) return 0;
  Window found = 0;
  // XQueryTree lists siblings from the bottom of the stack up, so of two with the same title the
  // lower one wins. Each is tested before its own subtree.
  for (unsigned i = 0; i < count && !found; ++i) {
    char* name = nullptr;
    if (XFetchName(d, children[i], &name) && name) {
      XWindowAttributes attrs;
      // IsViewable also requires every ancestor to be mapped, which a mapped window in a hidden
      // parent fails.
      if (title == name && XGetWindowAttributes(d, children[i], &attrs) &&
          attrs.map_state == IsViewable) {
        found = children[i];
      }
      XFree(name);
    }
    // A window manager may put the titled window inside a frame of its own, so the root's direct
    // children are not enough.
    if (!found) found = Find(d, children[i], title);
  }
  if (children) XFree(children);
  return found;
}

// The channel of `pixel` under `mask` as 8 bits (masks of up to 8 bits are widened).
unsigned Channel(unsigned long pixel, unsigned long mask) {
  // A zero mask has no set bit to end the first loop below.
  if (mask == 0) return 0;
  int shift = 0, bits = 0;
  while (!((mask >> shift) & 1)) ++shift;
  while ((mask >> (shift + bits)) & 1) ++bits;
  // With the mask 0xF800 the shift is 11 and the width 5: the pixel 0xF800 gives 31, then 31 << 3
  // = 248.
  unsigned v = static_cast<unsigned>((pixel & mask) >> shift);
  return bits >= 8 ? v >> (bits - 8) : v << (8 - bits);
}

}  // namespace

std::string Grab(const std::string& display, const std::string& title, Picture& out) {
  std::unique_ptr<Display, DisplayCloser> d(XOpenDisplay(display.c_str()));
  if (!d) return "cannot open the X display " + display;
  // The handler is shared by the whole process. From here on there is no early return, so that the
  // previous one is put back on every path.
  XErrorHandler previous = XSetErrorHandler(CountError);
  g_errors = 0;
  std::string error;
  const Window w = Find(d.get(), DefaultRootWindow(d.get()), title);
  XWindowAttributes attrs{};
  if (!w) {
    error = "no window titled \"" + title + "\" is showing on " + display;
  } else if (!XGetWindowAttributes(d.get(), w, &attrs)) {
    error = "the window went away";
  } else {
    std::unique_ptr<XImage, ImageDestroyer> image(
        XGetImage(d.get(), w, 0, 0, static_cast<unsigned>(attrs.width),
                  static_cast<unsigned>(attrs.height), AllPlanes, ZPixmap));
    // Waits until the server has answered everything sent, so that late errors are in g_errors
    // before it is read.
    XSync(d.get(), False);
    if (!image || g_errors) {
      error = "XGetImage failed (is the window wholly on the screen?)";
    } else {
      // Only a successful grab writes to out; after a failure it holds what it held before.
      out.width = attrs.width;
      out.height = attrs.height;
      out.pixels.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), 0);
      for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
          const unsigned long p = XGetPixel(image.get(), x, y);
          const unsigned r = Channel(p, image->red_mask), g = Channel(p, image->green_mask),
                         b = Channel(p, image->blue_mask);
          // Channels lose their low bits: white packs to 0xFFFF, and a 5-bit channel widened to
          // 248 comes back as 31.
          out.pixels[static_cast<size_t>(y) * static_cast<size_t>(out.width) +
                     static_cast<size_t>(x)] =
              static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
        }
      }
    }
  }
  XSetErrorHandler(previous);
  return error;
}

// An override-redirect window (no window manager places or decorates it) of one flat
// colour over the given rectangle of the screen, shown for `ms` and taken away again: what a
// window dragged across the game does to it.
std::string Cover(const std::string& display, int x, int y, int w, int h, int ms) {
  std::unique_ptr<Display, DisplayCloser> d(XOpenDisplay(display.c_str()));
  if (!d) return "cannot open the X display " + display;
  XSetWindowAttributes attrs{};
  attrs.override_redirect = True;
  attrs.background_pixel = 0x00FF00;
  const Window cover = XCreateWindow(
      d.get(), DefaultRootWindow(d.get()), x, y, static_cast<unsigned>(w), static_cast<unsigned>(h),
      0, CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &attrs);
  XMapRaised(d.get(), cover);
  // Without this the map request could stay in the client's buffer while the thread sleeps.
  XSync(d.get(), False);
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  XDestroyWindow(d.get(), cover);
  XSync(d.get(), False);
  return "";
}

std::string MovePointer(const std::string& display, int x, int y) {
  std::unique_ptr<Display, DisplayCloser> d(XOpenDisplay(display.c_str()));
  if (!d) return "cannot open the X display " + display;
  XWarpPointer(d.get(), None, DefaultRootWindow(d.get()), 0, 0, 0, 0, x, y);
  XSync(d.get(), False);
  return "";
}

struct TopLevelWatch::Connection {
  std::unique_ptr<Display, DisplayCloser> display;
};

TopLevelWatch::TopLevelWatch(const std::string& display)
    : connection_(
          new Connection{std::unique_ptr<Display, DisplayCloser>(XOpenDisplay(display.c_str()))}) {
  Display* d = connection_->display.get();
  if (!d) {
    error_ = "cannot open the X display " + display;
    return;
  }
  XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
  // Once this returns the selection is in force, so a window made afterwards cannot be missed.
  XSync(d, False);
}

TopLevelWatch::~TopLevelWatch() = default;

std::vector<TopLevelWatch::Seen> TopLevelWatch::Windows() {
  Display* d = connection_->display.get();
  if (!d) return seen_;
  XErrorHandler previous = XSetErrorHandler(CountError);
  // False keeps the queued events; True would throw away what the loop below reads.
  XSync(d, False);
  auto find = [&](unsigned long id) -> Seen* {
    for (Seen& s : seen_) {
      if (s.id == id) return &s;
    }
    return nullptr;
  };
  while (XPending(d) > 0) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type == CreateNotify && e.xcreatewindow.parent == DefaultRootWindow(d)) {
      Seen s;
      s.id = e.xcreatewindow.window;
      seen_.push_back(s);
    } else if (e.type == MapNotify) {
      if (Seen* s = find(e.xmap.window)) ++s->shown;
    } else if (e.type == DestroyNotify) {
      if (Seen* s = find(e.xdestroywindow.window)) s->destroyed = true;
    }
  }
  // A title may be set after the window is shown, and under either name.
  const Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  for (Seen& s : seen_) {
    // A title, once read, is kept: later changes to it are not picked up.
    if (s.shown == 0 || s.destroyed || !s.title.empty()) continue;
    char* name = nullptr;
    if (XFetchName(d, s.id, &name) && name) {
      s.title = name;
      XFree(name);
      continue;
    }
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length counts 32-bit units, so 1024 reads up to 4096 bytes of title.
    if (XGetWindowProperty(d, s.id, netName, 0, 1024, False, utf8, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
      if (type == utf8 && format == 8) s.title.assign(reinterpret_cast<char*>(data), count);
      XFree(data);
    }
  }
  XSync(d, False);
  XSetErrorHandler(previous);
  return seen_;
}

}  // namespace xwindow

#else  // built without Xlib

namespace xwindow {
namespace {
const char kNoXlib[] =
    "the tests were built without Xlib (libx11-dev, which comes with libsdl2-dev)";
}  // namespace

std::string Grab(const std::string&, const std::string&, Picture&) {
  return kNoXlib;
}
std::string Cover(const std::string&, int, int, int, int, int) {
  return kNoXlib;
}

struct TopLevelWatch::Connection {};
// connection_ stays null and seen_ empty; nothing below uses the connection.
TopLevelWatch::TopLevelWatch(const std::string&) : error_(kNoXlib) {}
TopLevelWatch::~TopLevelWatch() = default;
std::vector<TopLevelWatch::Seen> TopLevelWatch::Windows() {
  return seen_;
}

}  // namespace xwindow

#endif
