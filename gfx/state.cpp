#include "gfx/state.h"

#include "gfx/sprite.h"
#include "platform/platform.h"

GfxState& grState() {
  static GfxState state;
  return state;
}

void grReset() {
  GfxState& st = grState();
  std::vector<Sprite*> sprites;
  sprites.swap(st.registry);
  for (Sprite* s : sprites) delete s;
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
