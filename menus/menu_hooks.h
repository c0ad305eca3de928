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
};

MenuHooks& GetMenuHooks();
void ResetMenuHooks();
