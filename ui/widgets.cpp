/*
 * Builds, updates and draws the widgets that layouts name: buttons, selectors, sliders, an edit
 * line, wrapped labels and windows moved by key frames. In selectors and sliders a press takes the
 * widget from ACTIVE to PRESSED, and the release takes it back and sends a command through
 * OnCommand, whose result becomes the key's result. `state` also picks the image to draw, and a
 * selector's `focus` is its chosen item. A slider keeps its position in `value` and times its key
 * repeat by `time`, which Update advances.
 */
#include "ui/widgets.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/log.h"
#include "gfx/draw.h"
#include "gfx/font.h"
#include "gfx/sprite.h"
#include "res/ini.h"
#include "res/name.h"

namespace {

int Abs(int v) {
  return v < 0 ? -v : v;
}

// `state` indexes groups of four images. A larger value would reach into the next group: 4 added
// to kLeftImages is already the first right piece.
bool ValidState(int s) {
  return s >= 0 && s < 4;
}

bool Inside(const UIWnd& w, int32_t param) {
  return w.HitTest(UIPosX(param), UIPosY(param));
}

// Hints are buttons that may name hints of their own; a layout whose hints name each other
// in a circle must not recurse for ever.
int g_promptDepth = 0;
// Four hints may nest below a button. The fourth loads with the depth at 4, so a hint that it
// names is refused with a warning.
constexpr int kMaxPromptDepth = 4;

// The order is the slot order from kLeftImages on: index 6, "rightactive", fills image 10, which
// is kRightImages plus the active state 2.
const char* kEndPieceKeys[8] = {"leftignore",  "leftnormal",  "leftactive",  "leftpress",
                                "rightignore", "rightnormal", "rightactive", "rightpress"};

// Replaces an image slot with a fresh load of the named file (null when the name is empty).
void LoadImageSlot(SpriteRef& slot, const char* iniFile, const char* section, const char* key) {
  const std::string file = IniGetStdString(iniFile, section, key);
  slot.reset();
  slot = LoadSprite(file.c_str());
}

}  // namespace

// ---- UIWndButtonPrompt ----------------------------------------------------------------------

UIWndButtonPrompt::UIWndButtonPrompt() = default;
// Defined here, where UIWndButtonIE is complete; a unique_ptr cannot destroy a type that is only
// declared, as it is at that point in the header.
UIWndButtonPrompt::~UIWndButtonPrompt() = default;

void UIWndButtonPrompt::Load(const char* iniFile, const char* section) {
  // Dropped first, so that loading again from a section without a hint leaves none behind.
  prompt.reset();
  UIWnd::Load(iniFile, section);
  LoadPrompt(iniFile, section);
}

void UIWndButtonPrompt::LoadPrompt(const char* iniFile, const char* section) {
  const std::string promptSection = IniGetStdString(iniFile, section, "prompt");
  if (promptSection.empty()) return;
  if (g_promptDepth >= kMaxPromptDepth) {
    LogPrint("WARNING: hints of \"%s\" nest too deeply in %s\n", section ? section : "",
             iniFile ? iniFile : "");
    return;
  }
  // Raised only around the nested Load, which comes back into this method for the hint's own hint.
  g_promptDepth++;
  auto hint = std::make_unique<UIWndButtonIE>();
  hint->Load(iniFile, promptSection.c_str());
  g_promptDepth--;
  hint->state = UISTATE_DISABLED;  // shows its `ignore` images
  // The hint takes the button's font as it is now; a later change of the button's font does not
  // pass through here.
  hint->SetFont(font.get());
  prompt = std::move(hint);
}

void UIWndButtonPrompt::OnFocusChange() {
  if (prompt) prompt->hidden = (state == UISTATE_ACTIVE || state == UISTATE_PRESSED) ? 0 : 1;
}

void UIWndButtonPrompt::DrawPrompt() {
  if (prompt) prompt->Draw();
}

// Hidden buttons of every kind ignore input: nobody can aim at what is not shown.
int UIWndButtonPrompt::OnKeyDown(int key, int32_t param) {
  return hidden ? 0 : UIWndSprite::OnKeyDown(key, param);
}

int UIWndButtonPrompt::OnKeyUp(int key, int32_t param) {
  return hidden ? 0 : UIWndSprite::OnKeyUp(key, param);
}

int UIWndButtonPrompt::Draw() {
  // The hint belongs to its button: a hidden button shows neither.
  if (hidden) return 0;
  // Drawn before the button's own image, so the button covers the hint where they overlap.
  // UIWndButtonIE draws them the other way round.
  DrawPrompt();
  return UIWndSprite::Draw();
}

// ---- UIWndButtonIE --------------------------------------------------------------------------

void UIWndButtonIE::Load(const char* iniFile, const char* section) {
  UIWndButtonPrompt::Load(iniFile, section);
  LoadEndPieces(iniFile, section);
}

void UIWndButtonIE::LoadEndPieces(const char* iniFile, const char* section) {
  for (int i = 0; i < 8; i++)
    LoadImageSlot(images[kLeftImages + i], iniFile, section, kEndPieceKeys[i]);
}

void UIWndButtonIE::DrawPieces() {
  if (ValidState(state)) {
    Sprite* left = images[kLeftImages + state].get();
    Sprite* right = images[kRightImages + state].get();
    Sprite* centre = images[state].get();
    const int lw = left ? left->width : 0;
    const int rw = right ? right->width : 0;
    // The sign of the width is dropped for the layout. With a width of 100 and end pieces of 10
    // and 12, the centre is stretched to 78 from x + 10 and the right piece starts at x + 88.
    const int w = Abs(width);
    // A button narrower than its end pieces has no centre (a negative width would mirror).
    if (centre && w - lw - rw > 0) {
      grDraw(x + lw, y, w - lw - rw, centre->height, centre, 0, 0, centre->width, centre->height,
             0);
    }
    if (left) grDraw(x, y, left, 0);
    if (right) grDraw(x + w - rw, y, right, 0);
  }
  DrawCaption();
}

int UIWndButtonIE::Draw() {
  if (hidden) return 0;
  DrawPieces();
  DrawPrompt();
  return 0;
}

// ---- UISwitch -------------------------------------------------------------------------------

void UISwitch::Load(const char* iniFile, const char* section) {
  UIWndButtonPrompt::Load(iniFile, section);  // a switch has no end pieces
  LoadItems(iniFile, section);
}

// Keys "0" to "9" name the items' sections, and the first one without a value ends the list, so a
// gap hides the items after it.
void UISwitch::LoadItems(const char* iniFile, const char* section) {
  for (int i = 0; i < kMaxItems; i++) {
    char key[4];
    std::snprintf(key, sizeof key, "%d", i);
    const std::string itemSection = IniGetStdString(iniFile, section, key);
    if (itemSection.empty()) break;
    UIWnd* item = AddChild(std::make_unique<UIWndSprite>());
    if (!item) break;
    item->Load(iniFile, itemSection.c_str());
    // Sizes flow both ways. A switch without a width takes that of the first item that has one,
    // and items without a width then take the switch's: with 0 for the switch, 120 for item 0 and
    // 0 for item 1, all three end at 120.
    if (width == 0) width = item->width;
    if (height == 0) height = item->height;
    if (item->width == 0) item->width = width;
    if (item->height == 0) item->height = height;
    // Item positions are on the same scale as the switch's own, and 0 counts as not given, so an
    // item cannot be placed at 0 when its switch is elsewhere.
    if (item->x == 0) item->x = x;
    if (item->y == 0) item->y = y;
    if (!item->font) item->SetFont(font.get());
    item->state = UISTATE_NORMAL;
  }
}

int UISwitch::Update(int ms) {
  if (hidden) return 0;
  // Only the current item is updated, and `time` stands still while the switch is hidden. The
  // slider's key repeat measures by this clock.
  time += ms;
  UIWnd* item = Focused();
  return item ? item->Update(ms) : 0;
}

int UISwitch::Draw() {
  if (hidden) return 0;
  if (UIWnd* item = Focused()) item->Draw();
  return 0;
}

int UISwitch::OnKeyDown(int key, int32_t param) {
  if (hidden || state != UISTATE_ACTIVE) return 0;
  // Left and Right press the switch just as Enter does; which way it steps is decided by the key
  // that is released.
  if (key == kKeyEnter || key == kKeyLeft || key == kKeyRight ||
      (key == kKeyLeftButton && Inside(*this, param))) {
    state = UISTATE_PRESSED;
    PlayTransitionSound(UISTATE_ACTIVE, UISTATE_PRESSED);
    if (UIWnd* item = Focused()) item->state = UISTATE_PRESSED;
    return 1;
  }
  return 0;
}

int UISwitch::OnKeyUp(int key, int32_t param) {
  if (hidden || state != UISTATE_PRESSED) return 0;
  // A click counts only if the button is also released inside the switch.
  if (key == kKeyEnter || key == kKeyRight || (key == kKeyLeftButton && Inside(*this, param)))
    return Next();
  if (key == kKeyLeft) return Previous();
  return 0;
}

int UISwitch::Next() {
  const int n = ChildCount();
  // Wraps at the end: with three items, 2 goes to 0. Without items `focus` stays, but Changed
  // still sends the command.
  if (n > 0) focus = int8_t(focus + 1 >= n ? 0 : focus + 1);
  return Changed();
}

int UISwitch::Previous() {
  const int n = ChildCount();
  if (n > 0) focus = int8_t(focus - 1 < 0 ? n - 1 : focus - 1);
  return Changed();
}

int UISwitch::Changed() {
  // The state is back to ACTIVE before the command goes out, so a state set by the command's
  // handler is not overwritten here.
  state = UISTATE_ACTIVE;
  if (UIWnd* item = Focused()) item->state = UISTATE_ACTIVE;
  return OnCommand(this);
}

// ---- UIProgress -----------------------------------------------------------------------------

float UIProgress::ValueAt(int px) const {
  // A slider without a width has no positions; it reads as empty rather than dividing by 0.
  if (width == 0) return 0.0f;
  // With x 100 and width 200, a pointer at 150 gives 0.25 and one at 320 gives 1.1. Callers bring
  // the result into 0 to 1.
  return float(px - x) / float(width);
}

int UIProgress::OnKeyDown(int key, int32_t param) {
  if (hidden || state != UISTATE_ACTIVE) return 0;
  if (key == kKeyLeftButton) {
    value = ValueAt(UIPosX(param));
  } else if (key == kKeyLeft) {
    // The sign stores the direction and the size the moment of the press, so Update needs no
    // second field.
    repeatStamp = -time;
    value -= 0.1f;
  } else if (key == kKeyRight) {
    repeatStamp = time;
    value += 0.1f;
  } else {
    return 0;
  }
  // Snapping near the ends also clamps clicks beyond them.
  if (value < 0.02f) value = 0.0f;
  if (value > 0.98f) value = 1.0f;
  // Sent after the clamp, so the handler reads a value from 0 to 1. The state becomes PRESSED
  // afterwards, whatever the handler set it to.
  OnCommand(this);
  state = UISTATE_PRESSED;
  PlayTransitionSound(UISTATE_ACTIVE, UISTATE_PRESSED);
  return 1;
}

int UIProgress::OnKeyUp(int key, int32_t param) {
  // Cleared before the switch's checks, which return early when the slider is hidden or no longer
  // pressed; otherwise the repeat would go on after the key is up.
  if (key == kKeyLeft || key == kKeyRight) repeatStamp = 0;
  // The switch's release also steps `focus` through the slider's items. DrawBar takes them by
  // index, so the picture does not depend on it.
  return UISwitch::OnKeyUp(key, param);
}

int UIProgress::Update(int ms) {
  if (repeatStamp != 0) {
    const int32_t since = repeatStamp < 0 ? -repeatStamp : repeatStamp;
    // One step of 0.1 for each full 200 ms. Right held since 1000 with `time` at 1450 gives 2
    // steps, so the value rises by 0.2 and the stamp restarts at 1450; the odd 50 ms are not
    // carried over.
    int steps = (time - since) / 200;
    if (repeatStamp < 0) steps = -steps;
    if (steps != 0) {
      SetValue(GetValue() + float(steps) * 0.1f);
      repeatStamp = repeatStamp < 0 ? -time : time;
      OnCommand(this);
    }
  }
  return UISwitch::Update(ms);
}

int UIProgress::OnMouseMove(int buttons, int32_t pos) {
  if (hidden) return 0;
  if (buttons == 1) value = ValueAt(UIPosX(pos));
  if (value < 0.0f) value = 0.0f;
  if (value > 1.0f) value = 1.0f;
  // Sent on each move while the slider is shown, dragged or not, so the handler must bear repeats
  // of an unchanged value.
  OnCommand(this);
  return 1;
}

void UIProgress::SetValue(float v) {
  if (v < 0.0f) v = 0.0f;
  if (v > 1.0f) v = 1.0f;
  value = v;
}

float UIProgress::GetValue() {
  return value;
}

void UIProgress::DrawBar() {
  if (!ValidState(state)) return;
  UIWnd* track = Child(0);
  UIWnd* filled = Child(1);
  UIWnd* knob = Child(2);
  UIWnd* spanItem = filled ? filled : track;
  int span = spanItem ? spanItem->width : 0;
  // Half the knob is taken off the travel. A filled track 200 wide and a knob 20 wide leave 190,
  // so a value of 0.5 gives a fill of 95.
  if (knob) span -= knob->width / 2;
  const int fill = int(std::lround(double(value) * span));

  if (filled) {
    if (Sprite* image = filled->images[state].get()) {
      // Never more of the picture than it has.
      const int w = fill < image->width ? fill : image->width;
      if (w > 0) {
        grDraw(filled->x, filled->y + height / 2 - image->height / 2, w, image->height, image, 0, 0,
               0);
      }
    }
  }
  if (track) {
    if (Sprite* image = track->images[state].get()) {
      // The empty track covers what the fill leaves, read from the same offset in its image so the
      // picture does not shift as the value changes. With width 200, fill 95 and an image 180
      // wide, 105 is cut to 85.
      int w = width - fill;
      if (fill + w > image->width) w = image->width - fill;
      // The fill can be negative when there is a knob but nothing to give the span a width.
      if (w > 0 && fill >= 0) {
        grDraw(track->x + fill, track->y + height / 2 - image->height / 2, w, image->height, image,
               fill, 0, 0);
      }
    }
  }
  if (knob) {
    if (Sprite* image = knob->images[state].get()) {
      grDraw(knob->x + fill - knob->width / 4, knob->y + height / 2 - knob->height / 2, image, 0);
    }
  }
}

int UIProgress::Draw() {
  if (hidden) return 0;
  DrawStateImage();
  DrawBar();
  return 0;
}

// ---- UIProgressExt --------------------------------------------------------------------------

UIProgressExt::UIProgressExt(const char* iniFile, const char* section) {
  // The frame images are read here and not in Load, which is why this class needs the file and
  // section to be constructed.
  LoadImageSlot(frameLeft, iniFile, section, "frameleft");
  LoadImageSlot(frameRight, iniFile, section, "frameright");
  LoadImageSlot(frameCenter, iniFile, section, "framecenter");
}

UIProgressExt::~UIProgressExt() = default;

int UIProgressExt::Update(int ms) {
  UIWnd* focused = parent ? parent->Focused() : nullptr;
  // Matched by name and not by pointer, so siblings that share the focused child's name are framed
  // too. Set here, so Draw shows the focus as it was at the last Update.
  framed = focused && NameEquals(focused->name, name);
  return UIProgress::Update(ms);
}

int UIProgressExt::Draw() {
  // The frame shows even while the slider itself is hidden.
  if (framed) {
    if (frameLeft) grDraw(x - 16, y - 3, frameLeft.get(), 0);
    // A strip 2 wide and 38 high is stretched over the slider's width; the side pieces stand
    // outside it.
    if (frameCenter) grDraw(x, y - 3, width, 38, frameCenter.get(), 0, 0, 2, 38, 0);
    if (frameRight) grDraw(x + width, y - 3, frameRight.get(), 0);
  }
  return UIProgress::Draw();
}

// ---- UISwitchSelect -------------------------------------------------------------------------

UISwitchSelect::UISwitchSelect() {
  leftArrow.parent = this;
  rightArrow.parent = this;
}

void UISwitchSelect::Load(const char* iniFile, const char* section) {
  UIWndButtonIE::Load(iniFile, section);
  // The arrows come from the fixed sections "left" and "right", so all selectors in one file share
  // them. They must be loaded before the items, because AddChild takes their widths off the room
  // for an item.
  leftArrow.Load(iniFile, "left");
  leftArrow.x = int16_t(leftArrow.x + x);
  leftArrow.y = int16_t(leftArrow.y + y);
  rightArrow.Load(iniFile, "right");
  rightArrow.y = int16_t(rightArrow.y + y);
  // With the selector at 100 and 300 wide, an arrow 20 wide whose own x is 0 lands at 380.
  rightArrow.x = int16_t(rightArrow.x + x + width - rightArrow.width);  // right-aligned
  for (UIWndSprite* arrow : {&leftArrow, &rightArrow}) {
    if (!arrow->font) arrow->SetFont(font.get());
    arrow->state = UISTATE_NORMAL;
    arrow->parent = this;
  }
  for (int i = 0; i < kMaxItems; i++) {
    char key[4];
    std::snprintf(key, sizeof key, "%d", i);
    const std::string itemSection = IniGetStdString(iniFile, section, key);
    if (itemSection.empty()) break;
    auto item = std::make_unique<UIWndSprite>();
    item->Load(iniFile, itemSection.c_str());
    // Added after its Load, unlike in a plain switch, so that AddChild's place, size and font
    // replace those from the section.
    if (!AddChild(std::move(item))) break;
  }
}

UIWnd* UISwitchSelect::AddChild(std::unique_ptr<UIWnd> child) {
  UIWnd* item = UIWnd::AddChild(std::move(child));
  if (!item) return nullptr;
  // The item fills the room between the arrows: a selector 300 wide at 100 with arrows of 20 gives
  // 260 at 120.
  item->width = int16_t(width - leftArrow.width - rightArrow.width);
  item->height = height;
  item->x = int16_t(x + leftArrow.width);
  item->y = y;
  item->SetFont(font.get());
  item->state = UISTATE_NORMAL;
  return item;
}

void UISwitchSelect::SetState(int newState) {
  UIWnd::SetState(newState);
  // The current item and the arrows pick their images by their own state, so each has to be given
  // the new one. The other items are left alone.
  if (UIWnd* item = Focused()) item->state = int8_t(newState);
  leftArrow.state = int8_t(newState);
  rightArrow.state = int8_t(newState);
}

void UISwitchSelect::Move(int dx, int dy) {
  // The arrows are not in the child list, so moving the children would leave them behind.
  leftArrow.Move(dx, dy);
  rightArrow.Move(dx, dy);
  UISwitch::Move(dx, dy);
}

int UISwitchSelect::OnKeyDown(int key, int32_t param) {
  if (hidden || state != UISTATE_ACTIVE) return 0;
  if (key == kKeyRight || (key == kKeyLeftButton && Inside(rightArrow, param))) {
    // The arrow is pressed as if by Enter, so a key and a click take the same path and no position
    // is needed. The switch then handles the original key and presses the selector itself.
    rightArrow.OnKeyDown(kKeyEnter, 0);
  } else if (key == kKeyLeft || (key == kKeyLeftButton && Inside(leftArrow, param))) {
    leftArrow.OnKeyDown(kKeyEnter, 0);
  }
  return UISwitch::OnKeyDown(key, param);
}

int UISwitchSelect::OnKeyUp(int key, int32_t param) {
  if (hidden || state != UISTATE_PRESSED) return 0;
  if (key == kKeyRight || (key == kKeyLeftButton && Inside(rightArrow, param))) {
    rightArrow.OnKeyUp(kKeyEnter, 0);
    return Next();
  }
  if (key == kKeyLeft || (key == kKeyLeftButton && Inside(leftArrow, param))) {
    leftArrow.OnKeyUp(kKeyEnter, 0);
    return Previous();
  }
  // Enter, or a click between the arrows, goes on to the next item as in a plain switch.
  return UISwitch::OnKeyUp(key, param);
}

int UISwitchSelect::Draw() {
  if (hidden) return 0;
  UIWndButtonIE::Draw();
  leftArrow.Draw();
  rightArrow.Draw();
  // After the arrows, so the hint lies over them; the current item is drawn last, over both.
  DrawPrompt();
  if (UIWnd* item = Focused()) item->Draw();
  return 0;
}

// ---- UIEditIE -------------------------------------------------------------------------------

int UIEditIE::Length() const {
  return TextLength();
}

void UIEditIE::Terminate() {
  text[kTextSize - 1] = 0;
}

// The caret can lie beyond the text, since screens replace the text and SetValue does not look at
// its length. With three units and a caret of 9 this gives 3, and `caret` itself is left as it
// was.
int UIEditIE::ClampedCaret() const {
  const int n = Length();
  return caret < 0 ? 0 : (caret > n ? n : caret);
}

int UIEditIE::OnKeyDown(int key, int32_t) {
  if (hidden) return 0;
  Terminate();
  const int n = Length();
  int c = ClampedCaret();
  switch (key) {
    case kKeyLeft:
      caret = int16_t(c > 0 ? c - 1 : 0);
      return 1;
    case kKeyRight:
      caret = int16_t(c < n ? c + 1 : n);
      return 1;
    case kKeyHome:
      caret = 0;
      return 1;
    case kKeyEnd:
      caret = int16_t(n);
      return 1;
    case kKeyBack:
      if (c == 0) return 0;
      // The terminator moves along with the tail. For "abcd" with the caret at 2, three units
      // ("cd" and the 0) move to index 1 and leave "acd".
      std::memmove(&text[c - 1], &text[c], sizeof(text[0]) * (n - c + 1));
      caret = int16_t(c - 1);
      return 1;
    case kKeyDelete:
      if (c >= n) return 0;
      // Here the count n - c already includes the terminator, because the copy starts one unit
      // after the caret.
      std::memmove(&text[c], &text[c + 1], sizeof(text[0]) * (n - c));
      caret = int16_t(c);
      return 1;
    default:
      return 0;
  }
}

int UIEditIE::OnKeyUp(int key, int32_t) {
  if (!hidden && key == kKeyEnter) return OnCommand(this);
  return 0;
}

int UIEditIE::OnChar(int code, int32_t) {
  if (hidden || code < 32 || code > 255) return 0;
  Terminate();
  const int n = Length();
  // The caption buffer bounds the capacity whatever maxLength says.
  int capacity = maxLength < kTextSize ? maxLength : kTextSize;
  // The capacity counts the terminator, so a maxLength of 8 takes seven characters.
  if (n >= capacity - 1) return 0;
  const int c = ClampedCaret();
  // The new text is built aside and measured first, so a character that would not fit leaves the
  // caption untouched.
  uint16_t candidate[kTextSize];
  std::memcpy(candidate, text, sizeof(uint16_t) * c);
  candidate[c] = uint16_t(code);
  std::memcpy(candidate + c + 1, text + c, sizeof(uint16_t) * (n - c + 1));
  if (grTextWidthW(font.get(), candidate, 0x0FFFFFFF) >= width) return 0;
  // The n old units, the new one and the terminator. The capacity check above keeps this within
  // the buffer.
  std::memcpy(text, candidate, sizeof(uint16_t) * (n + 2));
  caret = int16_t(c + 1);
  return 1;
}

int UIEditIE::SetColor(int index, int reserved, uint32_t color) {
  if (index == 0) caretColor = color;
  return UIWnd::SetColor(index, reserved, color);
}

void UIEditIE::SetValue(float v) {
  long c = std::lround(v);
  // Only a coarse limit; ClampedCaret fits the caret to the text when it is used.
  if (c > 128) c = 128;
  if (c < 0) c = 0;
  caret = int16_t(c);
}

float UIEditIE::GetValue() {
  return float(caret);
}

int UIEditIE::Draw() {
  if (hidden) return 0;
  UIWndButtonIE::Draw();
  // Bit 9 of `time` makes the caret blink, 512 ms on and 512 ms off: shown at 600, gone at 1100.
  if ((state == UISTATE_ACTIVE || state == UISTATE_PRESSED) && (time & 512)) {
    int cx = x + grTextWidthW(font.get(), text, ClampedCaret());
    // Centred text starts half the free room in: 60 for a text of 80 in a box of 200.
    if (xalign == 0) cx += (width - grTextWidthW(font.get(), text, 0x0FFFFFFF)) / 2;
    const int lineHeight = grFontHeight(font.get());
    grFillRect(cx, y + (height - lineHeight) / 2, cx + 3, y + (lineHeight + height) / 2,
               caretColor);
  }
  return 0;
}

// ---- UITextStatic ---------------------------------------------------------------------------

std::vector<std::pair<int, int>> UITextStatic::WrapLines(Font* f, const uint16_t* text, int width) {
  std::vector<std::pair<int, int>> lines;
  int n = 0;
  while (n < kTextSize - 1 && text[n]) n++;
  int start = 0;
  while (start < n) {
    int end = start;
    while (true) {
      int wordEnd = end;
      while (wordEnd < n && text[wordEnd] != ' ') wordEnd++;
      // Measured from the line's start to the end of the word. At 10 per unit and a width of 45,
      // "aa bb cc" reaches 50 with "bb", which closes the line as (0, 5), and the next is (6, 2).
      // The text's end closes the last line whatever its width.
      if (wordEnd >= n || grTextWidthW(f, text + start, wordEnd - start) > width) {
        lines.emplace_back(start, wordEnd - start);
        start = wordEnd + 1;  // past the space after the word
        break;
      }
      end = wordEnd + 1;
    }
  }
  return lines;
}

int UITextStatic::Draw() {
  if (hidden) return 0;
  DrawStateImage();
  text[kTextSize - 1] = 0;
  if (text[0] && font) {
    const int w = Abs(width);
    const int ax = xalign < 0 ? x : x + w / 2;
    const int lineHeight = grFontHeight(font.get());
    int row = 0;
    for (const auto& [first, count] : WrapLines(font.get(), text, w)) {
      uint16_t line[kTextSize];
      std::memcpy(line, text + first, sizeof(uint16_t) * count);
      // There is always room for this 0, because WrapLines looks at no more than kTextSize - 1
      // units.
      line[count] = 0;
      grTextW(font.get(), ax, y + row * lineHeight, line, CaptionVariant(), xalign, 0);
      row++;
    }
  }
  DrawChildren();
  return 0;
}

// ---- UIAnimWnd ------------------------------------------------------------------------------

void UIAnimWnd::Load(const char* iniFile, const char* section) {
  UIWnd::Load(iniFile, section);
  keyCount = 0;
  const std::string animFile = IniGetStdString(iniFile, section, "animkey");
  if (animFile.empty()) return;
  for (int n = 0; n < kMaxKeys; n++) {
    char sec[4];
    std::snprintf(sec, sizeof sec, "%d", n);
    const int t = IniGetInt(animFile.c_str(), sec, "time");
    // Only the first key may stand at time 0; for later ones 0 ends the list.
    if (n > 0 && t == 0) break;
    keys[n].time = t;
    keys[n].x = int16_t(IniGetInt(animFile.c_str(), sec, "x"));
    keys[n].y = int16_t(IniGetInt(animFile.c_str(), sec, "y"));
    keys[n].visible = uint8_t(IniGetInt(animFile.c_str(), sec, "visible"));
    keyCount = n + 1;
  }
}

int UIAnimWnd::Update(int ms) {
  // The position comes from `time` before this step is added to it.
  const int32_t period = keyCount >= 2 ? keys[keyCount - 1].time : 0;
  if (period > 0) {
    const int32_t t = time % period;
    for (int i = 0; i + 1 < keyCount; i++) {
      const Key& a = keys[i];
      const Key& b = keys[i + 1];
      // On a time shared by two segments the earlier one wins. Before the first key's time no
      // segment matches, and the position stays as it was.
      if (a.time <= t && t <= b.time) {
        // The fraction of the segment in 4096ths. From time 0 to 1000, t = 250 gives 1024, and an
        // x going from 100 to 300 becomes 150. Two keys at the same time give 0 instead of a
        // division by zero.
        const int64_t f = b.time > a.time ? (int64_t(t - a.time) * 4096) / (b.time - a.time) : 0;
        x = int16_t((a.x * int64_t(4096) + (b.x - a.x) * f) >> 12);
        y = int16_t((a.y * int64_t(4096) + (b.y - a.y) * f) >> 12);
        // Visibility is not blended: the key that starts the segment decides it until the next
        // key.
        hidden = a.visible == 0 ? 1 : 0;
        break;
      }
    }
  }
  return UIWndSprite::Update(ms);
}

// ---- Factory --------------------------------------------------------------------------------

std::unique_ptr<UIWnd> CreateWidget(const char* type) {
  if (!type) return nullptr;
  // These strings are the values layouts use for `type`, so renaming one breaks each layout that
  // has it.
  if (NameEquals(type, "sprite")) return std::make_unique<UIWndSprite>();
  if (NameEquals(type, "ieButton")) return std::make_unique<UIWndButtonIE>();
  if (NameEquals(type, "text")) return std::make_unique<UITextStatic>();
  if (NameEquals(type, "switch")) return std::make_unique<UISwitch>();
  if (NameEquals(type, "progress")) return std::make_unique<UIProgress>();
  if (NameEquals(type, "switchselect")) return std::make_unique<UISwitchSelect>();
  if (NameEquals(type, "ieEdit")) return std::make_unique<UIEditIE>();
  if (NameEquals(type, "AnimWnd")) return std::make_unique<UIAnimWnd>();
  return nullptr;
}
