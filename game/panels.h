// The panels a level opens: "go" at its start, defeat or win at its end. The game screen
// builds, opens and asks them only through these functions; the panels report their buttons
// ("play_again", "playnextlev") to the screen as commands from a child of that name.
#pragma once

#include <memory>

class UIWnd;
struct GameState;

enum LevelPanelKind : int { PANEL_GO = 0, PANEL_DEFEAT = 1, PANEL_WIN = 2 };

// The preset file a panel of this kind is built from for the level of `g`.
const char* LevelPanelPreset(LevelPanelKind kind, const GameState& g);

// A panel, not yet in the window tree.
std::unique_ptr<UIWnd> MakeLevelPanel(LevelPanelKind kind, const GameState& g);
void OpenLevelPanel(UIWnd* panel, const GameState& g);
// The "go" panel has rolled up again on its own: play may begin.
bool LevelPanelClosed(const UIWnd* panel);
