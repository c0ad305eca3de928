// Small drawing and widget helpers the menu screens share.
#pragma once

struct Font;
class UIWnd;

// Black over the whole screen with the given opacity (nothing at 0 or below).
void DarkenScreen(int opacity);
// The name glow and the greeting at the top of the main and player menus.
void DrawGreeting(Font* welcomeFont);
// Makes item `index` a switch's current item (nothing for an index it does not have).
void SetSwitchItem(UIWnd* widget, int index);
// The window is there and has this name (case of a-z ignored): how screens tell their
// children's commands apart.
bool IsNamed(const UIWnd* window, const char* name);
// Highlights (select 2) or plains (select 0) the named children of `menu`.
void Highlight(UIWnd* menu, const char* const* names, int count, bool on);
