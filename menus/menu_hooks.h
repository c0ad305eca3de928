// What the menus need from the shell above them. The shell fills the entries at start-up
// (RegisterLayerHooks in app/main.cpp); an empty entry does nothing.
#pragma once

#include <functional>

struct Sprite;
class UIWnd;

struct MenuHooks {
  // Makes `sprite` the mouse pointer (offset 0, 0); a null sprite changes nothing.
  std::function<void(Sprite* sprite)> setCursor;
  // The root window of the UI tree (null before start-up made it and after shutdown).
  std::function<UIWnd*()> root;
  // Opens the roll-out panel of `preset` over `owner` (mode: what "yes" does on a quit
  // confirmation, 0 leave the program, 1 back to the main menu).
  std::function<void(UIWnd* owner, const char* preset, int mode)> openPanel;
};

MenuHooks& GetMenuHooks();
void ResetMenuHooks();
