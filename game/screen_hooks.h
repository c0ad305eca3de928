// What the game screen needs from the layers above it (the shell and the menus), filled in
// by them at start-up. An empty entry does nothing, or what its comment says.
#pragma once

#include <functional>
#include <memory>

class UIWnd;
struct PlayerRecord;

struct GameScreenHooks {
  // The mouse pointer's picture: CursorPicture (normal, or the broom while it is armed).
  std::function<void(int picture)> setCursor;
  // The main menu, which replaces every screen. Empty: the screens are removed and none
  // follows (a run started straight into a level ends there).
  std::function<std::unique_ptr<UIWnd>()> mainMenu;
  // The in-game menu, added above the game screen. Empty: Escape and "exit" leave to the
  // main menu.
  std::function<std::unique_ptr<UIWnd>()> gameMenu;
  // The score table after the last level. Empty: the main menu.
  std::function<std::unique_ptr<UIWnd>()> scoreTable;
  // Keeps the player's record after a won level. Empty: nothing is kept (a run started
  // straight into a level plays with a player that is never saved).
  std::function<void(const PlayerRecord& record, int gameType, int difficulty)> storeRecord;
  // The player's music volume (0..1): the level's music starts only above 0. Empty: it
  // starts.
  std::function<float()> musicVolume;
  // Told of every sound event the screen plays (true) or stops (false), after it has been
  // handed to the sound library: a trace for tests and debugging.
  std::function<void(const char* name, bool play)> onSound;
};

GameScreenHooks& GetGameScreenHooks();
void ResetGameScreenHooks();
