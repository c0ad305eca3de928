/*
 * Shared helpers for the menu screens: they darken the picture, draw the greeting from the common
 * welcome text, and set, mark or identify widgets. A missing font, picture or named child is
 * skipped, so callers need not test for it.
 */
#include "menus/menu_draw.h"

#include <algorithm>

#include "content/resources.h"
#include "gfx/draw.h"
#include "gfx/font.h"
#include "menus/screens.h"
#include "res/name.h"
#include "ui/wnd.h"

void DarkenScreen(int opacity) {
  if (opacity <= 0) return;
  const uint32_t alpha = uint32_t(std::min(opacity, 255));
  // Opacity 128 becomes 0x80000000: alpha in the top byte, black below.
  grFillRect(0, 0, 640, 480, alpha << 24);
}

void DrawGreeting(Font* welcomeFont) {
  if (Sprite* glow = Resources().nameGlow.get()) grDraw(DRAW_ADD, 180, 1, glow, 0);
  const std::string& text = MenuScreens().welcomeText;
  if (welcomeFont && !text.empty()) grText(welcomeFont, 320, 16, text.c_str(), 0, 0, 0);
}

void SetSwitchItem(UIWnd* widget, int index) {
  if (widget && index >= 0 && index < widget->ChildCount()) widget->focus = int8_t(index);
}

void Highlight(UIWnd* menu, const char* const* names, int count, bool on) {
  for (int i = 0; i < count; ++i)
    if (UIWnd* w = menu->FindChild(names[i])) w->select = on ? 2 : 0;
}

bool IsNamed(const UIWnd* window, const char* name) {
  return window && NameEquals(window->name, name);
}
