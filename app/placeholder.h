// The first screen when no layer registers one: a calm filled frame with the game's name;
// Escape leaves it, which ends the program.
#pragma once

#include <memory>

#include "ui/wnd.h"

class PlaceholderScreen : public UIWnd {
 public:
  int OnKeyDown(int key, int32_t param) override;
  int Update(int ms) override;
  int Draw() override;
};

std::unique_ptr<UIWnd> MakePlaceholderScreen();
