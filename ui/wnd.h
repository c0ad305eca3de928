// The window tree: every screen, panel, button and label of the game is a UIWnd. The root
// window (a plain UIWnd made by the shell) receives every input event and passes it down to
// its focused child; Update and Draw visit the children newest first and stop at the first
// that covers everything below it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/codes.h"
#include "gfx/font.h"

// Window states.
enum UIState : int {
  UISTATE_DISABLED = 0,
  UISTATE_NORMAL = 1,
  UISTATE_ACTIVE = 2,
  UISTATE_PRESSED = 3
};

// Pointer positions travel packed: x in the low 16 bits, y in the high 16 bits, both signed.
inline int UIPosX(int32_t pos) {
  return int16_t(uint32_t(pos) & 0xFFFF);
}
inline int UIPosY(int32_t pos) {
  return int16_t(uint32_t(pos) >> 16);
}
inline int32_t UIPackPos(int x, int y) {
  return int32_t((uint32_t(uint16_t(x))) | (uint32_t(uint16_t(y)) << 16));
}

class UIWnd {
 public:
  static constexpr int kMaxChildren = 47;
  static constexpr int kNameSize = 16;   // 15 characters and the terminator
  static constexpr int kTextSize = 128;  // 127 units and the terminator
  static constexpr int kImageCount = 12;

  UIWnd();
  UIWnd(const UIWnd&) = delete;
  UIWnd& operator=(const UIWnd&) = delete;

  // The virtual operations.
  virtual ~UIWnd();
  virtual void Load(const char* iniFile, const char* section);
  virtual int OnKeyDown(int key, int32_t param);
  virtual int OnKeyUp(int key, int32_t param);
  virtual int OnChar(int code, int32_t param);
  virtual void Move(int dx, int dy);
  virtual int OnMouseMove(int buttons, int32_t pos);
  virtual int SetColor(int index, int reserved, uint32_t color);
  virtual int OnCommand(UIWnd* source);
  virtual void OnFocusChange();
  virtual int Update(int ms);
  virtual int Draw();
  // Takes ownership; returns the child, or null (the child is then destroyed) when it is
  // null or the window already holds kMaxChildren children.
  virtual UIWnd* AddChild(std::unique_ptr<UIWnd> child);
  // Removes and destroys a child of this window. A window that is not a child of this one is
  // left alone (it belongs to someone else).
  virtual void RemoveChild(UIWnd* child);
  virtual void OnReactivate();
  virtual void SetValue(float value);
  virtual float GetValue();
  virtual void SetState(int newState);

  // AddChild keeping the child's own type.
  template <class T>
  T* Add(std::unique_ptr<T> child) {
    return static_cast<T*>(AddChild(std::unique_ptr<UIWnd>(std::move(child))));
  }

  bool HitTest(int px, int py) const;
  int ChildCount() const { return int(children.size()); }
  UIWnd* Child(int index) const;
  UIWnd* FindChild(const char* childName) const;
  int IndexOfChild(const char* childName) const;
  int IndexOfChild(const UIWnd* child) const;
  // The focused child, or null when `focus` is -1 (or names no child).
  UIWnd* Focused() const { return Child(focus); }
  void SetFocus(int target, int direction);

  // printf-style into a bounded 256-byte buffer; the caption keeps at most 127 units.
  // Returns the number of characters formatted into the buffer.
  int SetTextF(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Sets the caption from 8-bit or 16-bit text (bounded to 127 units).
  void SetText(const char* narrow);
  void SetText(const uint16_t* wide);
  // The low byte of each unit into buffer (size bytes, always terminated); returns the
  // number of characters copied.
  int GetTextNarrow(char* buffer, size_t size) const;
  int TextLength() const;
  // Sets `name` (bounded to 15 characters).
  void SetName(const char* newName);

  void PlayTransitionSound(int oldState, int newState) const;

  // Replaces the caption font with a new reference to f (null: no font).
  void SetFont(Font* f);
  // Replaces image slot i with a new reference to sprite (null: none).
  void SetImage(int i, Sprite* sprite);

  // Fields; screens and widgets read and write them directly.
  UIWnd* parent = nullptr;  // not owned
  std::vector<std::unique_ptr<UIWnd>> children;
  uint16_t text[kTextSize] = {};
  char name[kNameSize] = {};
  int8_t focus = -1;  // index in children of the focused child; -1 none
  int16_t x = 0, y = 0;
  int16_t width = 0, height = 0;  // negative: the state image draws mirrored
  int8_t state = UISTATE_NORMAL;
  int8_t xalign = 0;  // caption: < 0 left at x, 0 centred, > 0 right-aligned at the centre
  SpriteRef images[kImageCount];  // 0..3 state images; 4..11 end pieces of a button
  FontRef font;
  int32_t time = 0;  // ms of Update since creation; the state image's animation time
  char sndNormalActive[kNameSize] = {};
  char sndActivePress[kNameSize] = {};
  uint8_t hidden = 0;
  int8_t select = 0;  // added to state to choose the caption's font variant
};

// A visible window: a state image and a caption; keys and clicks press and release it.
class UIWndSprite : public UIWnd {
 public:
  int OnKeyDown(int key, int32_t param) override;
  int OnKeyUp(int key, int32_t param) override;
  int Draw() override;

 protected:
  // The state image, mirrored along an axis whose size is negative.
  void DrawStateImage();
  // The caption at its anchor, in the font variant of (state + select) mod 4.
  void DrawCaption();
  void DrawChildren();
  int CaptionVariant() const { return (((state + select) % 4) + 4) % 4; }
};

// Process-wide state of the UI layer, set by the shell (never destroyed at exit).
using UISoundPlayer = void (*)(const char* soundName);
struct UIGlobals {
  UISoundPlayer playSound = nullptr;  // plays a sound event by name on the effects channel
  FontRef menuFont;
};
UIGlobals& UIGetGlobals();
// Registers the function that plays a named sound event (null: silence). The names given
// are never empty.
void UISetSoundPlayer(UISoundPlayer player);
// The menu font loaded at start-up, given to menus and to children without a font of their
// own. The UI layer holds one reference while it is set; pass null to let it go.
void UISetMenuFont(Font* f);
// Releases the menu font and forgets the sound player.
void UIResetGlobals();
