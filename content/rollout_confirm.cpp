// The panels that ask: quit or abort, the first player's name, and the error messages.
#include <cstring>
#include <memory>
#include <string>

#include "base/log.h"
#include "content/panel_hooks.h"
#include "content/resources.h"
#include "content/rollout.h"
#include "gfx/draw.h"
#include "res/ini.h"
#include "res/name.h"
#include "ui/widgets.h"

namespace {

// How dark the owner screen below a question is.
constexpr uint32_t kDimOpacity = 100;
constexpr int kMaxProfileSections = 31;  // MAIN and 30 players
constexpr int kNameFieldLength = 10;     // 9 characters and the terminator
constexpr uint32_t kCaretRed = 0xFFFF0000;

// Other characters, '\r' included, count as part of a name.
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}

// An empty string gives false as well, because the loop never runs. The caller must rule out null.
bool HasNonBlank(const char* name) {
  for (; *name; ++name) {
    if (!IsBlank(*name)) return true;
  }
  return false;
}

}  // namespace

// Returns the preset path of the error panel to show, or nullptr for an acceptable name. The null
// test comes first because the two tests after it read the string. Brackets and '=' are INI syntax
// and would break a section header or a key. A count of 30 still passes, 31 is refused.
const char* NewPlayerNameError(const char* name, int profileCount, bool exists) {
  if (!name || !HasNonBlank(name) || std::strpbrk(name, "[]=")) return kPresetWrongName;
  if (profileCount >= kMaxProfileSections) return kPresetMaxPlayers;
  if (exists || NameEquals(name, "MAIN")) return kPresetNameExists;
  return nullptr;
}

// ---- CExitRollOut ---------------------------------------------------------------------------

CExitRollOut::CExitRollOut(UIWnd* ownerScreen, const char* path, int panelMode)
    : owner(ownerScreen), mode(panelMode) {
  Open();
  LoadPreset(path);
  FocusNamed("no");
}

CExitRollOut::~CExitRollOut() {
  // The section names of the preset serve as child names, so the list is read again here. Sections
  // without a child are skipped.
  for (const std::string& section : IniListSections(presetPath.c_str())) {
    if (UIWnd* child = FindChild(section.c_str())) RemoveChild(child);
  }
}

// An unknown name leaves the focus where it was.
void CExitRollOut::FocusNamed(const char* childName) {
  const int i = IndexOfChild(childName);
  if (i >= 0) SetFocus(i, 0);
}

// The hook takes precedence over the parent. Either way the panel may be gone afterwards, so
// callers return at once without touching members.
void CExitRollOut::ClosePanel() {
  if (auto& close = GetPanelHooks().closePanel) {
    close(this);
  } else if (parent) {
    parent->RemoveChild(this);
  }
}

int CExitRollOut::OnKeyDown(int key, int32_t param) {
  if (key == kKeyLeft || key == kKeyRight) {
    UIWnd* yes = FindChild("yes");
    // Both arrows toggle: from an active "yes" to "no", from anything else to "yes". The key still
    // goes on to the base menu.
    FocusNamed(yes && yes->state == UISTATE_ACTIVE ? "no" : "yes");
  }
  return UIBaseMenu::OnKeyDown(key, param);
}

int CExitRollOut::OnCommand(UIWnd* source) {
  if (!source) return 0;
  PanelHooks& hooks = GetPanelHooks();
  if (NameEquals(source->name, "yes")) {
    // Only the mode separates the two questions. Without a hook the press still counts as handled.
    auto& leave = mode == MODE_ABORT ? hooks.toMainMenu : hooks.quitGame;
    if (leave) leave();  // may destroy this panel
    return 1;
  }
  if (NameEquals(source->name, "no") || NameEquals(source->name, "escape")) {
    ClosePanel();
    return 1;
  }
  return 0;
}

// Order matters: the owner is painted first, the dimming covers it, and the panel comes last so
// that it stays bright.
int CExitRollOut::Draw() {
  if (owner) owner->Draw();
  // The blank picture is black throughout; a keyed blend would skip all of it.
  if (Sprite* overlay = Resources().overlay.get()) {
    // The opacity sits in the top byte: 100 is 0x64, which gives 0x64FFFFFF.
    grDraw(DRAW_SURFACE_OPACITY, 0, 0, 640, 480, overlay, 0, 0, 640, 480,
           (kDimOpacity << 24) | 0xFFFFFF, 0);
  }
  CVertRollOut::Draw();
  return 1;
}

// ---- CEnterYourNameRollOut ------------------------------------------------------------------

CEnterYourNameRollOut::CEnterYourNameRollOut(UIWnd* ownerScreen)
    : CExitRollOut(ownerScreen, kPresetNewPlayer, MODE_QUIT) {
  if (UIWnd* edit = FindChild("edit")) {
    if (auto* field = dynamic_cast<UIEditIE*>(edit)) field->maxLength = kNameFieldLength;
    edit->SetColor(0, 0, kCaretRed);
  }
  // The base constructor has already tried to focus "no"; this moves the focus to the field.
  FocusNamed("edit");
}

int CEnterYourNameRollOut::OnKeyDown(int key, int32_t param) {
  // Left and Right move the caret of the name field; they do not switch buttons here.
  if (key == kKeyLeft || key == kKeyRight) return UIBaseMenu::OnKeyDown(key, param);
  return CExitRollOut::OnKeyDown(key, param);
}

int CEnterYourNameRollOut::OnCommand(UIWnd* source) {
  if (!source || !(NameEquals(source->name, "ok") || NameEquals(source->name, "edit"))) return 0;
  UIWnd* edit = FindChild("edit");
  // Without an "edit" child the buffer stays empty, and the blank test below ends the call.
  nameBuffer[0] = 0;
  if (edit) edit->GetTextNarrow(nameBuffer, sizeof nameBuffer);
  // A name of blanks only: nothing happens, the player types again.
  if (!HasNonBlank(nameBuffer)) return 1;
  PanelHooks& hooks = GetPanelHooks();
  const bool exists = hooks.playerExists && hooks.playerExists(nameBuffer);
  if (const char* error = NewPlayerNameError(nameBuffer, 0, exists)) {
    if (parent) {
      // The error becomes a sibling with this panel as its owner, so its Draw paints the name
      // panel underneath, and the typed name is still there for another try.
      parent->Add(std::make_unique<CErrorRollOut>(this, error));
    } else {
      LogPrint("WARNING: the name panel is not on a screen; \"%s\" refused\n", nameBuffer);
    }
    return 1;
  }
  // Create the player before closing: nameBuffer is a member and may go away with the panel.
  if (hooks.createPlayer) hooks.createPlayer(nameBuffer);
  ClosePanel();
  return 1;
}

// ---- CErrorRollOut --------------------------------------------------------------------------

CErrorRollOut::CErrorRollOut(UIWnd* ownerScreen, const char* path)
    : CExitRollOut(ownerScreen, path, MODE_QUIT) {
  FocusNamed("ok");
}

// Whatever the source, even null, the message closes.
int CErrorRollOut::OnCommand(UIWnd*) {
  ClosePanel();
  return 1;
}
