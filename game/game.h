// The game screen: the window in which one level is played. It wraps the rules' level
// driver (game/driver.h) around the session's state, turns the driver's events into sounds,
// texts, panels and pointer pictures, and draws the board and the HUD around it.
#pragma once

#include <cstdint>
#include <memory>

#include "content/hud.h"
#include "ui/menu.h"

struct GameState;
struct Sprite;
class CTutorial;
class GameEvents;

inline constexpr const char* kGameLayout = "data/game.ini";

class Game : public UIBaseMenu {
 public:
  // Builds the session's current level (the caller has reset the game state).
  Game();
  ~Game() override;

  int OnKeyDown(int key, int32_t param) override;
  int OnKeyUp(int key, int32_t param) override;
  int OnMouseMove(int buttons, int32_t pos) override;
  int OnCommand(UIWnd* source) override;
  int Update(int ms) override;
  int Draw() override;

  // The game commands: 2 lose now, 3 win now, 4 add 777 brooms act at once; 0 and 1
  // rebuild the screen for the current level and 6 leaves to the main menu, at the end of
  // the next update (so that no window is destroyed while it is still at work).
  void Command(int code);
  // Skips to the next level (the typed "qzskip"): the record moves on by one level, up to
  // the last, and the screen is rebuilt for it.
  void SkipLevel();
  // The win panel's "playnextlev": the record moves on with this level score (the time
  // bonus included) and is kept, and the next level or the score table follows at the next
  // update. Nothing happens while the record stays (a level below the highest replayed).
  void PlayNextLevel(int levelScore);

  GameState& State();
  const GameState& State() const;
  // The level could not be loaded: the screen shows a message instead of a board.
  bool LoadFailed() const { return loadFailed_; }
  // The command waiting for the next update, -1 none.
  int PendingCommand() const { return pending_; }
  UIWnd* ExitButton() const { return exitButton_; }
  CTutorial* Tutorial() const { return tutorial_; }
  UIWnd* OpenPanel() const { return openPanel_; }
  Sprite* Background() const { return background_.get(); }

  TimeDisplay timeDisplay;
  ScoreDisplay scoreDisplay;
  ScorePopups popups;
  ComboTexts combos;

 private:
  class Events;
  friend class Events;

  void BuildPanels();
  void AddPanel(std::unique_ptr<UIWnd>& panel);
  bool LoadBackground(const char* path);
  void BakeBoardFrame();
  void EndLevel(int outcome);
  void DrawHud();
  void DrawLoadFailed();
  // Carries out the pending command; this screen is destroyed by it.
  void RunPending();

  std::unique_ptr<Events> events_;
  HudPictures hud_;
  SpriteRef background_;  // the level's picture; after baking, a copy of our own
  bool baked_ = false;
  bool loadFailed_ = false;
  int pending_ = -1;
  UIWnd* exitButton_ = nullptr;    // a child
  CTutorial* tutorial_ = nullptr;  // a child once added
  std::unique_ptr<CTutorial> tutorialToAdd_;
  std::unique_ptr<UIWnd> goPanel_, defeatPanel_, winPanel_;  // until added
  UIWnd* goPanelAdded_ = nullptr;
  UIWnd* openPanel_ = nullptr;  // the win or defeat panel, once up
};

// Builds a game screen for the session's current level (resetting the game state first).
std::unique_ptr<Game> CreateGame();
// The game screen in play, or null.
Game* CurrentGame();

// Plays or stops a game sound event by name, through the resource set's handles. A sound
// that loops (the low-time warnings) and already plays is left alone; the others restart.
void PlayGameSound(const char* name);
void StopGameSound(const char* name);
