/*
 * Keeps a tree of windows in which a parent owns its children, routes input through them, and
 * draws state images and captions. Keys and characters go down the path of focused children, and a
 * UIWndSprite acts on a key only after that path has returned 0. Commands travel the other way, up
 * through `parent`. The `focus` index links these parts: AddChild, RemoveChild and SetFocus change
 * it, and the forwarding methods read it through Focused(). The sound player and menu font sit in
 * one process-wide object, which PlayTransitionSound consults.
 */
#include "ui/wnd.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/log.h"
#include "gfx/draw.h"
#include "gfx/font.h"
#include "gfx/sprite.h"
#include "res/ini.h"
#include "res/name.h"

namespace {

// Allocated and not deleted, so no destructor drops the menu font reference during exit;
// UIResetGlobals releases it instead.
UIGlobals& g_ui = *new UIGlobals;

// Bounded copy into a fixed name field; a longer name is cut and the cut is logged, so a
// content author sees why a lookup by the full name fails.
void CopyName(char* dst, size_t size, const char* src, const char* what) {
  if (!src) src = "";
  size_t n = std::strlen(src);
  // `size` counts the terminator: with a 16-byte field, 15 characters fit whole and 16 are cut to
  // 15. After this block n < size, so the terminator written below stays inside the field.
  if (n >= size) {
    LogPrint("WARNING: %s \"%s\" is longer than %d characters and was cut\n", what, src,
             int(size - 1));
    n = size - 1;
  }
  std::memcpy(dst, src, n);
  dst[n] = 0;
}

// The order must match UIState, because the index of a key here is also the slot in `images` that
// DrawStateImage picks by state; "press" at 3 serves UISTATE_PRESSED.
const char* kStateKeys[4] = {"ignore", "normal", "active", "press"};

}  // namespace

UIGlobals& UIGetGlobals() {
  return g_ui;
}

void UISetSoundPlayer(UISoundPlayer player) {
  g_ui.playSound = player;
}

void UISetMenuFont(Font* f) {
  g_ui.menuFont = FontRef::Share(f);
}

void UIResetGlobals() {
  // Assigning a fresh object drops the held font reference and clears the player in one step.
  g_ui = UIGlobals{};
}

// ---- UIWnd --------------------------------------------------------------------------------

UIWnd::UIWnd() = default;

UIWnd::~UIWnd() {
  for (SpriteRef& image : images) image.reset();
  // Children go first to last; nothing is told about the focus any more.
  for (auto& child : children) child.reset();
  children.clear();
}

void UIWnd::Load(const char* iniFile, const char* section) {
  if (section) CopyName(name, sizeof name, section, "window name");
  x = int16_t(IniGetInt(iniFile, section, "x"));
  y = int16_t(IniGetInt(iniFile, section, "y"));
  width = int16_t(IniGetInt(iniFile, section, "xs"));
  height = int16_t(IniGetInt(iniFile, section, "ys"));
  SetText(IniGetText(iniFile, section, "name"));
  select = int8_t(IniGetInt(iniFile, section, "select"));
  xalign = int8_t(IniGetInt(iniFile, section, "xalign"));
  CopyName(sndNormalActive, sizeof sndNormalActive,
           IniGetString(iniFile, section, "sndNormalActive"), "sound name");
  CopyName(sndActivePress, sizeof sndActivePress, IniGetString(iniFile, section, "sndActivePress"),
           "sound name");

  const char* fontName = IniGetString(iniFile, section, "font");
  // Without a font entry the current font stays, for example the one AddChild passed on from the
  // parent.
  if (fontName && *fontName) {
    font.reset();
    font = LoadFont(fontName);
  }
  for (int i = 0; i < 4; i++) {
    const char* file = IniGetString(iniFile, section, kStateKeys[i]);
    if (!file || !*file) continue;
    images[i].reset();
    images[i] = LoadSprite(file);
    // An absent xs / ys takes the size of the first state image present.
    if (width == 0) width = images[i] ? images[i]->width : 0;
    if (height == 0) height = images[i] ? images[i]->height : 0;
  }
}

int UIWnd::OnKeyDown(int key, int32_t param) {
  UIWnd* f = Focused();
  return f ? f->OnKeyDown(key, param) : 0;
}

int UIWnd::OnKeyUp(int key, int32_t param) {
  UIWnd* f = Focused();
  return f ? f->OnKeyUp(key, param) : 0;
}

int UIWnd::OnChar(int code, int32_t param) {
  UIWnd* f = Focused();
  return f ? f->OnChar(code, param) : 0;
}

void UIWnd::Move(int dx, int dy) {
  // Positions are absolute, not relative to the parent, so the whole subtree has to shift by the
  // same amount.
  for (auto& child : children) child->Move(dx, dy);
  x = int16_t(x + dx);
  y = int16_t(y + dy);
}

int UIWnd::OnMouseMove(int buttons, int32_t pos) {
  // The child's result is dropped: a move is not reported as handled.
  if (UIWnd* f = Focused()) f->OnMouseMove(buttons, pos);
  return 0;
}

int UIWnd::SetColor(int index, int reserved, uint32_t color) {
  UIWnd* f = Focused();
  return f ? f->SetColor(index, reserved, color) : 0;
}

int UIWnd::OnCommand(UIWnd* source) {
  // Climbs until an override handles the command; a root without one yields 0.
  return parent ? parent->OnCommand(source) : 0;
}

void UIWnd::OnFocusChange() {
  for (auto& child : children) child->OnFocusChange();
}

int UIWnd::Update(int ms) {
  time += ms;
  for (int i = ChildCount() - 1; i >= 0; i--) {
    if (i >= ChildCount()) continue;  // a child removed windows while it was updated
    if (children[i]->Update(ms)) return 1;
  }
  return 0;
}

int UIWnd::Draw() {
  for (int i = ChildCount() - 1; i >= 0; i--) {
    if (i >= ChildCount()) continue;
    if (children[i]->Draw()) return 1;
  }
  return 0;
}

UIWnd* UIWnd::AddChild(std::unique_ptr<UIWnd> child) {
  if (!child) return nullptr;
  if (ChildCount() >= kMaxChildren) {
    // The child list holds 47 windows; a layout asking for more loses the extra ones.
    LogPrint("WARNING: window \"%s\" already has %d children; \"%s\" was not added\n", name,
             kMaxChildren, child->name);
    return nullptr;
  }
  // The count before the insertion is the new child's index, so the newest child gets the focus.
  // No state changes and OnFocusChange is not called.
  focus = int8_t(ChildCount());
  child->parent = this;
  // This replaces any font the child already had, even with none if the parent has none. A child
  // that needs its own font must load it after being added.
  child->SetFont(font.get());
  children.push_back(std::move(child));
  return children.back().get();
}

void UIWnd::RemoveChild(UIWnd* child) {
  UIWnd* remembered = Focused();
  // Keeps the child alive until the function returns, so OnFocusChange below runs with it out of
  // the list but not yet destroyed.
  std::unique_ptr<UIWnd> removed;
  for (auto it = children.begin(); it != children.end(); ++it) {
    if (it->get() == child) {
      removed = std::move(*it);
      children.erase(it);
      break;
    }
  }
  const int count = ChildCount();
  if (focus >= count) {
    focus = int8_t(count - 1);
    // Tells a new focus from a mere index shift. With four children and focus 3, removing child 3
    // moves the focus to another window and notifies; removing child 0 also turns 3 into 2, but
    // that is the same window, so nothing is sent.
    if (focus >= 0 && children[focus].get() != remembered) OnFocusChange();
  }
  // `removed` destroys the child here. A window that was not our child is not ours to
  // destroy.
}

void UIWnd::OnReactivate() {
  if (UIWnd* f = Focused()) f->OnReactivate();
}

void UIWnd::SetValue(float) {}

float UIWnd::GetValue() {
  return 0.0f;
}

void UIWnd::SetState(int newState) {
  // Must come before the assignment: the sound depends on the old state, and equal states are
  // silent.
  PlayTransitionSound(state, newState);
  state = int8_t(newState);
}

bool UIWnd::HitTest(int px, int py) const {
  // A negative size only mirrors the image, so the area still extends right and down from x, y.
  // With x 10 and width -20, px from 10 to 29 hits.
  const int w = width < 0 ? -width : width;
  const int h = height < 0 ? -height : height;
  return x <= px && px < x + w && y <= py && py < y + h;
}

UIWnd* UIWnd::Child(int index) const {
  // Makes a `focus` of -1 or one past the end read as no child, which the forwarding methods rely
  // on.
  if (index < 0 || index >= ChildCount()) return nullptr;
  return children[index].get();
}

UIWnd* UIWnd::FindChild(const char* childName) const {
  return Child(IndexOfChild(childName));
}

int UIWnd::IndexOfChild(const char* childName) const {
  for (int i = 0; i < ChildCount(); i++) {
    // With duplicate names the child added first wins.
    if (NameEquals(children[i]->name, childName)) return i;
  }
  return -1;
}

int UIWnd::IndexOfChild(const UIWnd* child) const {
  for (int i = 0; i < ChildCount(); i++) {
    if (children[i].get() == child) return i;
  }
  return -1;
}

void UIWnd::SetFocus(int target, int direction) {
  const int n = ChildCount();
  if (n == 0) {
    focus = -1;
    return;
  }
  if (UIWnd* current = Focused()) {
    // The target is compared before it is wrapped: a walk that comes back to the same child
    // unfocuses and refocuses it.
    if (target == focus) {
      if (current->state == UISTATE_NORMAL) current->SetState(UISTATE_ACTIVE);
      return;
    }
    // The old child returns to normal before the search, so the walk can land on it again when no
    // other child accepts the focus.
    if (current->state == UISTATE_ACTIVE || current->state == UISTATE_PRESSED) {
      current->SetState(UISTATE_NORMAL);
    }
  }
  // Taken from the unwrapped target, so stepping past an end keeps its direction: from focus 2 of
  // three children, target 3 gives +1 and wraps to child 0; if that is disabled, child 1 is next.
  if (direction == 0) direction = (target > focus) - (target < focus);
  for (int tries = 0; tries < n; tries++) {
    // The second modulo handles negative targets: with n = 3, -1 becomes 2.
    const int i = ((target % n) + n) % n;
    if (children[i]->state == UISTATE_NORMAL) {
      focus = int8_t(i);
      children[i]->SetState(UISTATE_ACTIVE);
      OnFocusChange();
      return;
    }
    target = i + direction;
  }
  // No child was in the normal state, so nothing holds the focus.
  focus = -1;
}

int UIWnd::SetTextF(const char* format, ...) {
  char buffer[256];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n < 0) {
    buffer[0] = 0;
    n = 0;
  }
  // vsnprintf returns the length the full text would need; a 300-character result is reported as
  // the 255 that fit.
  if (n >= int(sizeof buffer)) n = int(sizeof buffer) - 1;
  SetText(buffer);
  return n;
}

void UIWnd::SetText(const char* narrow) {
  size_t i = 0;
  if (narrow) {
    // The cast stops sign extension where char is signed: byte 0xE9 becomes 0x00E9, not 0xFFE9.
    for (; i < kTextSize - 1 && narrow[i]; i++) text[i] = uint8_t(narrow[i]);
  }
  text[i] = 0;
}

void UIWnd::SetText(const uint16_t* wide) {
  size_t i = 0;
  if (wide) {
    for (; i < kTextSize - 1 && wide[i]; i++) text[i] = wide[i];
  }
  text[i] = 0;
}

int UIWnd::GetTextNarrow(char* buffer, size_t size) const {
  if (!buffer || size == 0) return 0;
  size_t i = 0;
  // One byte is held back for the terminator, so a size of 4 turns "hello" into "hel" and returns
  // 3.
  for (; i + 1 < size && i < kTextSize && text[i]; i++) buffer[i] = char(text[i] & 0xFF);
  buffer[i] = 0;
  return int(i);
}

int UIWnd::TextLength() const {
  int n = 0;
  while (n < kTextSize - 1 && text[n]) n++;
  return n;
}

void UIWnd::SetName(const char* newName) {
  CopyName(name, sizeof name, newName, "window name");
}

void UIWnd::PlayTransitionSound(int oldState, int newState) const {
  if (oldState == newState) return;
  const char* sound = nullptr;
  // Only normal to active and active to pressed have a sound; other changes, such as release, are
  // silent.
  if (oldState == UISTATE_NORMAL && newState == UISTATE_ACTIVE) sound = sndNormalActive;
  if (oldState == UISTATE_ACTIVE && newState == UISTATE_PRESSED) sound = sndActivePress;
  if (sound && *sound && g_ui.playSound) g_ui.playSound(sound);
}

void UIWnd::SetFont(Font* f) {
  font = FontRef::Share(f);
}

void UIWnd::SetImage(int i, Sprite* sprite) {
  if (i < 0 || i >= kImageCount) return;
  images[i] = SpriteRef::Share(sprite);
}

// ---- UIWndSprite --------------------------------------------------------------------------

int UIWndSprite::OnKeyDown(int key, int32_t param) {
  if (state == UISTATE_DISABLED) return 0;
  // The focused child gets the key first; this window presses only if the child did not take it.
  if (UIWnd::OnKeyDown(key, param)) return 1;
  if (state == UISTATE_ACTIVE &&
      (key == kKeyEnter || (key == kKeyLeftButton && HitTest(UIPosX(param), UIPosY(param))))) {
    state = UISTATE_PRESSED;
    // The state was written directly rather than through SetState, so the sound is requested here.
    PlayTransitionSound(UISTATE_ACTIVE, UISTATE_PRESSED);
    return 1;
  }
  return 0;
}

int UIWndSprite::OnKeyUp(int key, int32_t param) {
  if (state == UISTATE_DISABLED) return 0;
  if (UIWnd::OnKeyUp(key, param)) return 1;
  if (state == UISTATE_PRESSED &&
      (key == kKeyEnter || (key == kKeyLeftButton && HitTest(UIPosX(param), UIPosY(param))))) {
    // Set before the command goes out, so a handler sees the window active again; the handler's
    // result becomes the key's result.
    state = UISTATE_ACTIVE;
    return OnCommand(this);
  }
  return 0;
}

int UIWndSprite::Draw() {
  if (hidden) return 0;
  DrawStateImage();
  DrawCaption();
  DrawChildren();
  return 0;
}

void UIWndSprite::DrawStateImage() {
  // Slots from 4 up hold other pieces, so a state outside 0..3 must not index the array.
  if (state < 0 || state > 3) return;
  Sprite* image = images[state].get();
  if (!image) return;
  if (width >= 0 && height >= 0) {
    grDraw(x, y, image, time);
  } else {
    grDraw(x, y, width, height, image, 0, 0, 0);
  }
}

void UIWndSprite::DrawCaption() {
  text[kTextSize - 1] = 0;  // screens write `text` directly; the font reads to a terminator
  if (!text[0] || !font) return;
  const int w = width < 0 ? -width : width;
  const int h = height < 0 ? -height : height;
  // Only a negative xalign anchors at the left edge; 0 and positive values use the centre. With x
  // 100 and width -40 that is 120.
  const int ax = xalign < 0 ? x : x + w / 2;
  const int ay = y + h / 2;
  grTextW(font.get(), ax, ay, text, CaptionVariant(), xalign, 0);
}

void UIWndSprite::DrawChildren() {
  // Goes oldest to newest and ignores results, unlike UIWnd::Draw, so a child returning 1 does not
  // stop its siblings.
  for (int i = 0; i < ChildCount(); i++) children[i]->Draw();
}
