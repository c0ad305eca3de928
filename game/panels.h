// The panels a level opens: "go" at its start, defeat or win at its end (the roll-out panels
// of content/). The game screen builds, opens and asks them only through these functions;
// their buttons reach the running game through the panel hooks (RegisterPanelHooks).
#pragma once

#include <memory>

class UIWnd;
struct GameState;
struct PanelHooks;

enum LevelPanelKind : int { PANEL_GO = 0, PANEL_DEFEAT = 1, PANEL_WIN = 2 };

// The preset file a panel of this kind is built from for the level of `g`.
const char* LevelPanelPreset(LevelPanelKind kind, const GameState& g);

// A panel, not yet in the window tree. The win panel reads the running game `g`, which
// outlives it.
std::unique_ptr<UIWnd> MakeLevelPanel(LevelPanelKind kind, GameState& g);
// Opens it; the win panel gets the level's statistics first, the defeat panel the "no more
// moves" text when that is why the level was lost.
void OpenLevelPanel(UIWnd* panel, const GameState& g);
// The "go" panel has rolled up again on its own: play may begin.
bool LevelPanelClosed(const UIWnd* panel);

// The win panel's "playnextlev" and the defeat panel's "play_again" act on the game screen
// in play (CurrentGame); entries for other panels are left as they are.
void RegisterPanelHooks(PanelHooks& hooks);
