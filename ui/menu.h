// The base of every screen and panel: children created from INI sections by type, keyboard
// navigation among the selectable children, focus that follows the pointer, Escape reported
// as a command from the invisible "escape" child, and covering the screens below it.
#pragma once

#include "ui/wnd.h"

class UIBaseMenu : public UIWndSprite {
 public:
  UIBaseMenu();

  int OnKeyDown(int key, int32_t param) override;
  int OnKeyUp(int key, int32_t param) override;
  int OnMouseMove(int buttons, int32_t pos) override;
  int Update(int ms) override;
  int Draw() override;

  // Creates the widget that section's `type` names ("progress2": a framed slider), adds it,
  // loads it from the section (when iniFile is given; else the section only names it), and
  // sets its state directly and, when select >= 0, its select. Null when the type is unknown
  // or the menu is full.
  UIWnd* CreateChildFromIni(const char* iniFile, const char* section, int state, int select);

  // The child that reports Escape (normally child 0); null if a subclass removed it.
  UIWnd* EscapeChild() const;

  int32_t escapeArmed = 0;
};
