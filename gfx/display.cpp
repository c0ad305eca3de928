#include "gfx/display.h"

#include <algorithm>
#include <cstring>

#include "base/log.h"
#include "gfx/internal.h"
#include "gfx/sprite.h"
#include "gfx/state.h"
#include "gfx/surface.h"
#include "platform/platform.h"

// The display has no resolution of its own to switch: full screen is the desktop's mode and
// the window always shows the picture at its logical size.

void grInit(int width, int height, int /*bpp*/, int fullScreen, void* window) {
  GfxState& st = grState();
  if (!st.screen) {
    Sprite* screen = gfx_internal::Register(std::make_unique<Sprite>());  // released by grDone
    screen->flags &= ~1;
    st.screen = screen;
    st.target = screen;
  }
  st.fullScreenFlag = fullScreen;
  st.targetIsMainWindow = window == nullptr;
  grSetWindowMode(width, height, fullScreen);
  Sprite* screen = st.screen;
  if ((screen->width != width || screen->height != height) && st.targetIsMainWindow) {
    int cw = 0, ch = 0;
    plat::GetClientSize(cw, ch);
    if (cw != width || ch != height) plat::SetClientSize(width, height);
  }
  st.deviceCreated = true;
  if (!screen->surface) {
    screen->width = int16_t(width);
    screen->clipRight = int16_t(width);
    screen->height = int16_t(height);
    screen->clipBottom = int16_t(height);
    gfx_internal::CreateSurfaceStorage(screen, width, height);
  }
  // A FullScreen of 2 is full screen too: the state is a yes or no.
  st.deviceFullScreen = fullScreen != 0;
}

void grSetWindowMode(int width, int height, int fullScreen) {
  GfxState& st = grState();
  if (!st.targetIsMainWindow) return;
  const bool full = fullScreen != 0;
  if (full != st.deviceFullScreen) plat::SetFullScreen(full);
  if (full) return;
  if (st.deviceFullScreen) {
    // Leaving full screen: the window comes back centred on the desktop.
    int sw = 0, sh = 0;
    plat::ScreenSize(sw, sh);
    plat::SetWindowPos((sw - width) / 2, (sh - height) / 2);
  }
  plat::SetClientSize(width, height);
}

void grPresent() {
  GfxState& st = grState();
  Sprite* target = st.target;
  if (!target) return;
  int cw = 0, ch = 0;
  plat::GetClientSize(cw, ch);
  if (cw != target->width) grSetWindowMode(target->width, target->height, st.deviceFullScreen);
  grUnlock(target);
  const uint16_t* mem = target->surface ? target->surface->memory() : target->memoryPixels.get();
  if (!mem) return;
  const int w = target->pixelCols, h = target->pixelRows,
            pitchPx = target->surface ? target->surface->pitch() / 2 : w;
  int l = std::max<int>(target->clipLeft, 0), t = std::max<int>(target->clipTop, 0);
  int r = std::min<int>(target->clipRight, w), b = std::min<int>(target->clipBottom, h);
  // Only the clip rectangle is copied; the rest of the window keeps what it showed, so the
  // window's picture is kept here.
  if (st.windowPictureW != w || st.windowPictureH != h) {
    st.windowPicture.assign(size_t(w) * h, 0);
    st.windowPictureW = w;
    st.windowPictureH = h;
  }
  for (int y = t; y < b && l < r; ++y)
    std::memcpy(st.windowPicture.data() + size_t(y) * w + l, mem + size_t(y) * pitchPx + l,
                size_t(r - l) * 2);
  plat::Present(st.windowPicture.data(), w, h, w * 2);
}

void grDone() {
  GfxState& st = grState();
  if (st.deviceCreated) {
    for (int i = int(st.registry.size()) - 1; i >= 0; --i) {
      Sprite* s = st.registry[size_t(i)].get();
      if (!s) continue;
      if (i != 0 && st.debug) LogPrint("grDone() : %s", s->fileName);
      s->flags = (s->flags & 1) | 2;
      grRelease(s);
    }
    st.registry.clear();
    st.registry.shrink_to_fit();
    st.capacity = 0;
  }
  if (st.deviceFullScreen && st.deviceCreated) plat::SetFullScreen(false);
  st.deviceCreated = false;
  st.deviceFullScreen = false;
}

void grDBGOut() {
  GfxState& st = grState();
  if (!st.debug) return;
  LogPrint("\n---------------------- grDBGOut : START ----------------------\n");
  for (size_t i = 0; i < st.registry.size(); ++i) {
    const Sprite* s = st.registry[i].get();
    if (s) LogPrint("Sprite[%d]: %dx%d %s\n", int(i), s->width, s->height, s->fileName);
  }
  LogPrint("---------------------- grDBGOut : FINISH ----------------------\n");
}

int grGetFullScreen() {
  return grState().fullScreenFlag;
}
Sprite* grGetScreen() {
  return grState().screen;
}
void grSetDebug(bool on) {
  grState().debug = on;
}
bool grGetDebug() {
  return grState().debug;
}
