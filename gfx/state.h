// All process-wide state of the graphics layer, in one place, with a reset for tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "gfx/sprite.h"

struct GfxState {
  // Registry: slot 0 is the screen sprite once grInit ran. Empty slots are null.
  // The registry owns every sprite; the last grRelease of one frees it.
  std::vector<std::unique_ptr<Sprite>> registry;
  size_t capacity = 0;       // 500 at the first registration, grown by half
  Sprite* target = nullptr;  // render target
  Sprite* screen = nullptr;  // the screen sprite
  int fullScreenFlag = 0;    // the requested mode
  bool deviceCreated = false;
  bool deviceFullScreen = false;  // the mode the device was last switched to
  bool targetIsMainWindow = true;
  bool debug = false;
  bool refuseSurfaces = false;  // tests: the device creates no surfaces
  // Message boxes; by default the platform's (logged in headless runs).
  void (*messageBox)(const char* text, const char* caption) = nullptr;
  // Presentation buffer for a target whose clip rectangle does not cover all of it.
  std::vector<uint16_t> windowPicture;
  int windowPictureW = 0, windowPictureH = 0;
};

// Never destroyed at exit, so that a sprite reference released by a late destructor still
// finds its registry.
GfxState& grState();
// Deletes every sprite whatever its references, forgets the target and the device state.
void grReset();
// Shows a message box through the hook (or the platform).
void grMessageBox(const char* text, const char* caption);
