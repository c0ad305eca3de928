#include "app/placeholder.h"

#include "gfx/draw.h"
#include "gfx/font.h"
#include "ui/wnd.h"

int PlaceholderScreen::OnKeyDown(int key, int32_t) {
  if (key != kKeyEscape || !parent) return 0;
  // Removing destroys this window: nothing of it is touched afterwards.
  parent->RemoveChild(this);
  return 1;
}

int PlaceholderScreen::Update(int ms) {
  time += ms;
  return 1;  // covers everything below
}

int PlaceholderScreen::Draw() {
  grFillRect(0, 0, 640, 480, 0xFF2E4A3F);  // deep tea green
  grFillRect(40, 40, 600, 440, 0xFF3B5E50);
  if (font) grText(font.get(), 320, 240, "Teahouse", 0, 0, 0);
  return 1;
}

std::unique_ptr<UIWnd> MakePlaceholderScreen() {
  auto screen = std::make_unique<PlaceholderScreen>();
  // Made before the shell loads its fonts: the screen takes its own reference.
  screen->font = LoadFont("data/menu_font_n.tga");
  return screen;
}
