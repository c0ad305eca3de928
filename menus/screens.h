// The menu screens and the routines that put screens on the root window: the loading
// screen, main menu, player list, options, resume, pause, help pages, score table and the
// closing screen. Each is a UIBaseMenu built from its own layout file and reacts to its
// children's commands by name.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gfx/font.h"
#include "gfx/sprite.h"
#include "ui/menu.h"

struct Font;

// ---- Screen switching -------------------------------------------------------------------

// The layer's screen state.
struct MenuScreenState {
  float loadingProgress = 0.0f;  // start-up loading, 0..1
  std::string welcomeText;       // greeting of the main and player menus
  int mainMenuFade = 255;        // only the first main menu after start-up fades in
  int playerListScroll = -1;     // first shown row of the player list; -1: from the player
};
MenuScreenState& MenuScreens();
void MenuScreensReset();

// Removes every screen from the root, then adds `screen` (none: the root stays empty and
// the program ends). Returns 1.
int ShowScreen(std::unique_ptr<UIWnd> screen);
// Adds `successor` (if any) to the root, then removes `screen`; without a successor the
// root is told that the screens below are active again. Returns 1.
int CloseScreen(UIWnd* screen, std::unique_ptr<UIWnd> successor);
// Opens `screen` on top of the others. Returns it (null when the root is missing or full).
UIWnd* OpenOnTop(std::unique_ptr<UIWnd> screen);
void SetLoadingProgress(float fraction);
// The greeting for the current player ("#welcome" with the name for its one %s).
void UpdateWelcomeText();
// The menu music of the sound set.
void StartMenuMusic();
// "ButtonPress", the sound of leaving a screen.
void PlayCommandSound();
// "#welcome" as a format: exactly one %s and no other directive ("%%" aside) is filled in
// with the name; anything else is shown as it stands.
std::string FormatWelcome(const std::string& format, const char* name);

// ---- Screens --------------------------------------------------------------------------------

class UIFirstMenu : public UIBaseMenu {
 public:
  UIFirstMenu();
  int Update(int ms) override;
  int Draw() override;
  int OnMouseMove(int buttons, int32_t pos) override;

  int fade = 0;
  int gatesTime = 0;
  SpriteRef logoSprite;
  SpriteRef gatesSprite;
  UIWnd* loadingBar = nullptr;
};

class UIMainMenu : public UIBaseMenu {
 public:
  UIMainMenu();
  int Update(int ms) override;
  int Draw() override;
  int OnCommand(UIWnd* source) override;

  FontRef welcomeFont;
  FontRef gameFont;
};

class UIPlayerMenu : public UIBaseMenu {
 public:
  static constexpr int kRows = 4;
  static constexpr int kRowPitch = 32;
  UIPlayerMenu();
  int Draw() override;
  int OnCommand(UIWnd* source) override;

  FontRef welcomeFont;
  int profileCount = 0;
  std::string listFile = "data/player.ini";
  UIWnd* editField = nullptr;
  // The player rows, told apart by the window rather than by its caption (a player may be
  // called "delete" or "new").
  std::vector<UIWnd*> rows;

 private:
  void ChangedList();
};

class UIOptionsMenu : public UIBaseMenu {
 public:
  UIOptionsMenu();
  int Draw() override;
  void OnFocusChange() override;
  int OnCommand(UIWnd* source) override;

  float savedSound = 0, savedMusic = 0;
  int savedBubbles = 0, savedScreenMode = 0;
  bool savedMusicPlaying = false;
  int previewY = 0;
  Sprite* preview[5] = {};

 private:
  void SetPreview(int bubbles);
};

class UIResumeMenu : public UIBaseMenu {
 public:
  UIResumeMenu();
  void OnFocusChange() override;
  int OnCommand(UIWnd* source) override;

  std::string listFile = "data/resume.ini";
};

class UIGameMenu : public UIBaseMenu {
 public:
  UIGameMenu();
  int OnCommand(UIWnd* source) override;
};

class UIHelpMenu : public UIBaseMenu {
 public:
  static constexpr int kPageCount = 8;
  explicit UIHelpMenu(int page);
  int Update(int ms) override;
  int Draw() override;
  int OnCommand(UIWnd* source) override;

  int page = 0;
  int pageCount = kPageCount;
  int frameA = 0, timerA = 0;
  int timerB = 0, frameB = 0;
  int timerC = 0, frameC = 0;
};

struct ScoreEntry {
  std::string name;
  int score = 0;
};

class UIScoreMenu : public UIBaseMenu {
 public:
  static constexpr int kRows = 10;
  static constexpr int kBuiltIn = 10;
  static constexpr int kRowPitch = 30;
  UIScoreMenu(int gameType, bool afterGame);
  int OnCommand(UIWnd* source) override;

  std::string layoutFile = "data/score.ini";
  bool afterGame = false;
  int gameType = 0;
  // Every section and the built-in names, ranked (MAIN among them, never shown).
  std::vector<ScoreEntry> entries;
};

class UILastMenu : public UIBaseMenu {
 public:
  static constexpr int kShowMs = 1500;
  UILastMenu();
  int Update(int ms) override;
  int Draw() override;
  int OnKeyDown(int key, int32_t param) override;

  int fade = 255;
  int timer = 0;
  // The font the layout names for the caption: joining the root replaces a screen's font
  // with the root's (none).
  FontRef layoutFont;
};

std::unique_ptr<UIWnd> OpenHelp(int page);
// gameType -1: the current one.
std::unique_ptr<UIWnd> OpenScores(int gameType, bool afterGame);

// The ranked table a score screen shows: the score of every section for the game type
// and the current difficulty, then as many built-in names as fit among 30 entries
// (player 10 first), ranked highest first, ties keeping that order.
std::vector<ScoreEntry> RankScores(int gameType);

// ---- Where the menus meet the game screen and the panels ---------------------------------

// The game screen for the current player's level; null while none can be made.
std::unique_ptr<UIWnd> MakeGameScreen();
// A won level's record (level, top level, score, brooms) becomes the player's record of
// the current game type and difficulty, and the profile is saved.
struct PlayerRecord;
void KeepGameRecord(const PlayerRecord& record);
// The quit confirmation (mode 0: leave the program, 1: back to the main menu) with preset
// file `preset`, over `owner`.
void OpenConfirmPanel(UIWnd* owner, const char* preset, int mode);
// The message panel of `preset` over `owner` (wrong name, too many players, name taken).
void OpenErrorPanel(UIWnd* owner, const char* preset);
// The first-name panel over the main menu.
void OpenNamePanel(UIWnd* owner);
// Makes a new player from a typed name (the first-name panel's "ok"): the record is reset,
// saved and applied. False, changing nothing, for a name the store refuses.
bool CreatePlayer(const char* name);
