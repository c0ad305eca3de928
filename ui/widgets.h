// The widgets screens are built from, each loaded from one INI section whose `type` key names
// its class (CreateWidget). All are UIWndSprite windows and keep the tree's operation order.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "ui/wnd.h"

class UIWndButtonIE;

// A button with an optional hint panel, shown while the button is active or pressed.
class UIWndButtonPrompt : public UIWndSprite {
 public:
  UIWndButtonPrompt();
  ~UIWndButtonPrompt() override;
  void Load(const char* iniFile, const char* section) override;
  int OnKeyDown(int key, int32_t param) override;
  int OnKeyUp(int key, int32_t param) override;
  void OnFocusChange() override;
  int Draw() override;

  std::unique_ptr<UIWndButtonIE> prompt;  // not a child: drawn and destroyed by its owner

 protected:
  void LoadPrompt(const char* iniFile, const char* section);
  void DrawPrompt();
};

// A button stretched between a left and a right end piece (images 4..7 and 8..11).
class UIWndButtonIE : public UIWndButtonPrompt {
 public:
  static constexpr int kLeftImages = 4;
  static constexpr int kRightImages = 8;
  void Load(const char* iniFile, const char* section) override;
  int Draw() override;

 protected:
  void LoadEndPieces(const char* iniFile, const char* section);
  // The three pieces and the caption, without the hint.
  void DrawPieces();
};

// A cycle selector: its children are the items, `focus` the current one.
class UISwitch : public UIWndButtonIE {
 public:
  static constexpr int kMaxItems = 10;
  void Load(const char* iniFile, const char* section) override;
  int OnKeyDown(int key, int32_t param) override;
  int OnKeyUp(int key, int32_t param) override;
  int Update(int ms) override;
  int Draw() override;

  int Next();
  int Previous();

 protected:
  void LoadItems(const char* iniFile, const char* section);
  int Changed();
};

// A slider: item 0 the empty track, item 1 the filled track, item 2 the knob.
class UIProgress : public UISwitch {
 public:
  int OnKeyDown(int key, int32_t param) override;
  int OnKeyUp(int key, int32_t param) override;
  int OnMouseMove(int buttons, int32_t pos) override;
  int Update(int ms) override;
  int Draw() override;
  void SetValue(float v) override;
  float GetValue() override;

  float value = 0.0f;
  // Key repeat: 0 none; > 0 Right held since this `time`; < 0 Left held, minus that time.
  int32_t repeatStamp = 0;

 protected:
  float ValueAt(int px) const;
  void DrawBar();
};

// A slider with a frame drawn around it while it is its parent's focused child.
class UIProgressExt : public UIProgress {
 public:
  UIProgressExt(const char* iniFile, const char* section);
  ~UIProgressExt() override;
  int Update(int ms) override;
  int Draw() override;

  uint8_t framed = 0;
  SpriteRef frameLeft;
  SpriteRef frameRight;
  SpriteRef frameCenter;
};

// A cycle selector with a left and a right arrow (not children; their parent is the
// selector, so their own commands go up the tree as well).
class UISwitchSelect : public UISwitch {
 public:
  UISwitchSelect();
  void Load(const char* iniFile, const char* section) override;
  int OnKeyDown(int key, int32_t param) override;
  int OnKeyUp(int key, int32_t param) override;
  void Move(int dx, int dy) override;
  int Draw() override;
  UIWnd* AddChild(std::unique_ptr<UIWnd> item) override;
  void SetState(int newState) override;

  UIWndSprite leftArrow;
  UIWndSprite rightArrow;
};

// A one-line text editor; `text` holds the string being edited.
class UIEditIE : public UIWndButtonIE {
 public:
  int OnKeyDown(int key, int32_t param) override;
  int OnKeyUp(int key, int32_t param) override;
  int OnChar(int code, int32_t param) override;
  int SetColor(int index, int reserved, uint32_t color) override;
  int Draw() override;
  void SetValue(float v) override;
  float GetValue() override;

  int16_t caret = 0;
  int16_t maxLength = 128;  // units including the terminator
  uint32_t caretColor = 0xFFFFFFFF;

 private:
  int Length() const;
  int ClampedCaret() const;
  // Screens write `text` directly: editing always works on a terminated text.
  void Terminate();
};

// A label whose caption is cut into lines at spaces.
class UITextStatic : public UIWndSprite {
 public:
  int Draw() override;

  // The lines as (first unit, unit count). A line takes words until it is wider than
  // `width` (the word that makes it too wide stays on it) or the text ends.
  static std::vector<std::pair<int, int>> WrapLines(Font* font, const uint16_t* text, int width);
};

// A window moved along key frames read from a second INI file.
class UIAnimWnd : public UIWndSprite {
 public:
  static constexpr int kMaxKeys = 32;
  struct Key {
    int16_t x = 0, y = 0;
    int32_t time = 0;  // ms
    uint8_t visible = 0;
  };
  void Load(const char* iniFile, const char* section) override;
  int Update(int ms) override;

  int32_t keyCount = 0;
  Key keys[kMaxKeys] = {};
};

// The widget named by a layout's `type` (case ignored): "sprite", "ieButton", "text",
// "switch", "progress", "switchselect", "ieEdit", "AnimWnd". Null for any other name
// ("progress2" is built by the menu's child loader). Only constructs.
std::unique_ptr<UIWnd> CreateWidget(const char* type);
