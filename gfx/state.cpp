/*
 * Hands out the one graphics state, resets it, and routes message boxes through its hook.
 */
#include "gfx/state.h"

#include "gfx/sprite.h"
#include "platform/platform.h"

GfxState& grState() {
  static GfxState* const state = new GfxState;
  return *state;
}

void grReset() {
  GfxState& st = grState();
  // Swapped out first, so the registry is already empty while the sprites are deleted.
  std::vector<std::unique_ptr<Sprite>> sprites;
  sprites.swap(st.registry);
  sprites.clear();
  st = GfxState{};
}

void grMessageBox(const char* text, const char* caption) {
  GfxState& st = grState();
  if (st.messageBox) {
    st.messageBox(text, caption);
  } else {
    plat::MessageBox(text, caption);
  }
}
