/*
 * Picks the preset and class of a level's panel, hands it the results and opens it. Callers hold a
 * plain UIWnd, so the concrete class is found again by dynamic_cast, and a null or different panel
 * is skipped.
 */
#include "game/panels.h"

#include "content/panel_hooks.h"
#include "content/rollout.h"
#include "game/game.h"
#include "game/state.h"

const char* LevelPanelPreset(LevelPanelKind kind, const GameState& g) {
  switch (kind) {
    case PANEL_GO:
      return g.bonusLevel ? kPresetGoBonus : kPresetGo;
    case PANEL_DEFEAT:
      return kPresetDefeat;
    case PANEL_WIN:
      // The last level is tested first, so its bonus flag has no say in the preset.
      if (g.levelNumber == kLastLevel)
        return g.gameType == GAME_ARCADE ? kPresetWinGameArcade : kPresetWinGamePuzzle;
      if (g.gameType == GAME_ARCADE) return kPresetWinArcade;
      return g.bonusLevel ? kPresetWinPuzzleBonus : kPresetWinPuzzle;
  }
  return "";
}

std::unique_ptr<UIWnd> MakeLevelPanel(LevelPanelKind kind, GameState& g) {
  const char* preset = LevelPanelPreset(kind, g);
  switch (kind) {
    case PANEL_DEFEAT:
      return std::make_unique<CRollOut_Defeat>(preset);
    case PANEL_WIN:
      return std::make_unique<CRollOut_Win>(preset, g);
    default:
      return std::make_unique<CVertRollOut>(preset);
  }
}

void OpenLevelPanel(UIWnd* panel, const GameState& g) {
  if (auto* win = dynamic_cast<CRollOut_Win*>(panel)) win->SetWinStats(g.winStats);
  if (auto* defeat = dynamic_cast<CRollOut_Defeat*>(panel); defeat && g.noMoreMoves)
    defeat->ShowNoMoreMoves();
  if (auto* roll = dynamic_cast<CVertRollOut*>(panel)) roll->Open();
}

bool LevelPanelClosed(const UIWnd* panel) {
  const auto* roll = dynamic_cast<const CVertRollOut*>(panel);
  // A null pointer or another kind of panel counts as closed, so waiting on it cannot block.
  return !roll || (roll->closedByTimer && roll->opening == 0);
}

void RegisterPanelHooks(PanelHooks& hooks) {
  hooks.playNextLevel = [](int levelScore) {
    // The game is looked up when the hook runs, not captured at registration, so without a current
    // game nothing happens.
    if (Game* game = CurrentGame()) game->PlayNextLevel(levelScore);
  };
  hooks.toMainMenu = [] {
    if (Game* game = CurrentGame()) game->Command(6);
  };
}
