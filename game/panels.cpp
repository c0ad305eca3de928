#include "game/panels.h"

#include "base/codes.h"
#include "game/state.h"
#include "gfx/draw.h"
#include "gfx/font.h"
#include "res/ini.h"
#include "ui/menu.h"

const char* LevelPanelPreset(LevelPanelKind kind, const GameState& g) {
  switch (kind) {
    case PANEL_GO:
      return g.bonusLevel ? "data/roll/presets/go_bonus.ini" : "data/roll/presets/go.ini";
    case PANEL_DEFEAT:
      return "data/roll/presets/defeat.ini";
    case PANEL_WIN:
      if (g.levelNumber == kLastLevel)
        return g.gameType == GAME_ARCADE ? "data/roll/presets/wingamea.ini"
                                         : "data/roll/presets/wingamep.ini";
      if (g.gameType == GAME_ARCADE) return "data/roll/presets/wina.ini";
      return g.bonusLevel ? "data/roll/presets/winpb.ini" : "data/roll/presets/winp.ini";
  }
  return "";
}

namespace {

// A plain panel until the roll-out panels take its place: a note in the middle of the
// board. The "go" note closes itself after a moment; the others wait for a click, Enter or
// Space and then report their button.
class PlainPanel : public UIBaseMenu {
 public:
  explicit PlainPanel(LevelPanelKind k) : kind(k) {
    SetName(kind == PANEL_GO ? "go" : kind == PANEL_WIN ? "win" : "defeat");
    const char* key = kind == PANEL_GO ? "go" : kind == PANEL_WIN ? "win" : "defeat";
    SetText(IniGetText("data/game.ini", "panels", key));
    auto named = std::make_unique<UIWnd>();
    named->SetName(kind == PANEL_WIN ? "playnextlev" : "play_again");
    named->state = UISTATE_DISABLED;
    button = AddChild(std::move(named));
    focus = int8_t(IndexOfChild(EscapeChild()));
  }

  int Update(int ms) override {
    UIBaseMenu::Update(ms);
    if (open) openMs += ms;
    if (kind == PANEL_GO && open && openMs >= kGoMs) {
      closed = true;
      hidden = 1;
    }
    return 0;
  }

  int OnKeyDown(int key, int32_t param) override {
    if (kind != PANEL_GO && open && openMs >= kSettleMs &&
        (key == kKeyLeftButton || key == kKeyEnter || key == kKeySpace)) {
      pressed = true;
      return 1;
    }
    return UIBaseMenu::OnKeyDown(key, param);
  }

  int OnKeyUp(int key, int32_t param) override {
    if (pressed && (key == kKeyLeftButton || key == kKeyEnter || key == kKeySpace)) {
      pressed = false;
      // May destroy the screens: nothing of this panel is touched afterwards.
      return button ? OnCommand(button) : 0;
    }
    return UIBaseMenu::OnKeyUp(key, param);
  }

  int Draw() override {
    if (hidden || !open) return 0;
    grFillRect(150, 205, 490, 275, 0xFFE9B44C);
    grFillRect(153, 208, 487, 272, 0xFF5A1A16);
    grTextW(font.get(), 320, 240, text, 1, 0, 0);
    return 0;
  }

  static constexpr int kGoMs = 1500;
  static constexpr int kSettleMs = 500;  // a click meant for the board does not close it
  LevelPanelKind kind;
  UIWnd* button = nullptr;
  bool open = false, closed = false, pressed = false;
  int openMs = 0;
};

}  // namespace

std::unique_ptr<UIWnd> MakeLevelPanel(LevelPanelKind kind, const GameState&) {
  return std::make_unique<PlainPanel>(kind);
}

void OpenLevelPanel(UIWnd* panel, const GameState&) {
  if (auto* p = dynamic_cast<PlainPanel*>(panel)) {
    p->open = true;
    p->openMs = 0;
  }
}

bool LevelPanelClosed(const UIWnd* panel) {
  const auto* p = dynamic_cast<const PlainPanel*>(panel);
  return !p || p->closed;
}
