/*
 * Creates a menu's children and steers input among them. A child is built from its section's type,
 * added, given a font, loaded, and only then gets its state and select. Keys and moves go to the
 * base or the focused child first or last as each handler needs, and `time` staying 0 until the
 * first Update blocks keys from the screen before.
 */
#include "ui/menu.h"

#include <memory>
#include <string>

#include "res/ini.h"
#include "res/name.h"
#include "ui/widgets.h"

UIBaseMenu::UIBaseMenu() {
  UIWnd* escape = AddChild(std::make_unique<UIWnd>());
  if (!escape->font) escape->SetFont(UIGetGlobals().menuFont.get());
  escape->SetName("escape");
  escape->state = UISTATE_DISABLED;
  escape->select = 0;
}

UIWnd* UIBaseMenu::EscapeChild() const {
  return FindChild("escape");
}

UIWnd* UIBaseMenu::CreateChildFromIni(const char* iniFile, const char* section, int newState,
                                      int newSelect) {
  const std::string type = iniFile ? IniGetStdString(iniFile, section, "type") : std::string();
  std::unique_ptr<UIWnd> widget;
  if (NameEquals(type.c_str(), "progress2")) {
    widget = std::make_unique<UIProgressExt>(iniFile, section);
  } else {
    widget = CreateWidget(type.c_str());
  }
  UIWnd* child = AddChild(std::move(widget));
  if (!child) return nullptr;
  // Set before Load, because hints and switch items take the font their owner has while it loads.
  if (!child->font) child->SetFont(UIGetGlobals().menuFont.get());
  if (iniFile) {
    child->Load(iniFile, section);
  } else {
    child->SetName(section);
  }
  child->state = int8_t(newState);
  // A negative newSelect keeps the value the child already has.
  if (newSelect >= 0) child->select = int8_t(newSelect);
  return child;
}

int UIBaseMenu::OnKeyDown(int key, int32_t param) {
  // Not yet updated once: the key that closed the previous screen must not act on this one.
  if (time == 0) return 1;
  if (key == kKeyEscape) {
    // The press only arms; the release sends the command. A release whose press went to another
    // screen finds this at 0 and sends nothing.
    escapeArmed |= 1;
    return escapeArmed;
  }
  return UIWndSprite::OnKeyDown(key, param);
}

int UIBaseMenu::OnKeyUp(int key, int32_t param) {
  if (time == 0) return 1;
  if (key == kKeyEscape && escapeArmed) {
    escapeArmed = 0;
    UIWnd* escape = EscapeChild();
    return escape ? OnCommand(escape) : 0;
  }
  // Navigation is the fallback: a nonzero result means the key was used, and the focus stays.
  if (int r = UIWndSprite::OnKeyUp(key, param)) return r;
  switch (key) {
    case kKeyUp:
      SetFocus(focus - 1, -1);
      return 1;
    case kKeyDown:
      SetFocus(focus + 1, +1);
      return 1;
    case kKeyHome:
      SetFocus(0, +1);
      return 1;
    case kKeyEnd:
      SetFocus(ChildCount() - 1, -1);
      return 1;
    default:
      return 0;
  }
}

int UIBaseMenu::OnMouseMove(int buttons, int32_t pos) {
  const int px = UIPosX(pos), py = UIPosY(pos);
  for (int i = 0; i < ChildCount(); i++) {
    UIWnd* child = children[i].get();
    // The first hit in child order wins, so of two overlapping children the lower index takes the
    // focus.
    if (child->state != UISTATE_DISABLED && child->HitTest(px, py)) {
      SetFocus(i, +1);
      break;
    }
  }
  if (UIWnd* f = Focused()) {
    // Dragging off a pressed button cancels the press.
    if (f->state == UISTATE_PRESSED && !f->HitTest(px, py)) f->state = UISTATE_ACTIVE;
    // Sent even when the pointer is outside the child, so a slider can follow a drag past its
    // ends.
    f->OnMouseMove(buttons, pos);
  }
  return 0;
}

int UIBaseMenu::Update(int ms) {
  UIWnd::Update(ms);
  return 1;
}

int UIBaseMenu::Draw() {
  UIWndSprite::Draw();
  return 1;
}
