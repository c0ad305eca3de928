// Roll-out panels: a paper scroll whose two rollers move apart to unroll a sheet between
// them; once it is fully open its children (texts and buttons) appear. Each panel takes its
// place, size, speed, auto-close time and children from a preset file under
// data/roll/presets/. The game screen opens the start, win and defeat panels; the menus open
// the quit, abort, first-name and error panels over a dimmed owner screen.
#pragma once

#include <cstdint>
#include <string>

#include "ui/menu.h"

struct GameState;
struct WinStats;

// The presets in use.
inline constexpr const char* kPresetGo = "data/roll/presets/go.ini";
inline constexpr const char* kPresetGoBonus = "data/roll/presets/go_bonus.ini";
inline constexpr const char* kPresetDefeat = "data/roll/presets/defeat.ini";
inline constexpr const char* kPresetWinArcade = "data/roll/presets/wina.ini";
inline constexpr const char* kPresetWinPuzzle = "data/roll/presets/winp.ini";
inline constexpr const char* kPresetWinPuzzleBonus = "data/roll/presets/winpb.ini";
inline constexpr const char* kPresetWinGameArcade = "data/roll/presets/wingamea.ini";
inline constexpr const char* kPresetWinGamePuzzle = "data/roll/presets/wingamep.ini";
inline constexpr const char* kPresetExit = "data/roll/presets/exit.ini";
inline constexpr const char* kPresetAbort = "data/roll/presets/abort.ini";
inline constexpr const char* kPresetNewPlayer = "data/roll/presets/newplayer.ini";
inline constexpr const char* kPresetWrongName = "data/roll/presets/wrongname.ini";
inline constexpr const char* kPresetNameExists = "data/roll/presets/nameexists.ini";
inline constexpr const char* kPresetMaxPlayers = "data/roll/presets/maxplayers.ini";

class CVertRollOut : public UIBaseMenu {
 public:
  // Fixed geometry of the scroll, in pixels.
  static constexpr int kBrinkWidth = 11;
  static constexpr int kRollerMargin = 10;
  static constexpr int kRedLineWidth = 2, kRedLineHeight = 10;    // source area
  static constexpr int kLineTileWidth = 2, kLineTileHeight = 10;  // source area
  static constexpr int kPaperInset = 6;
  static constexpr int kPaperEdgeStep = 6;
  static constexpr int kPaperTileWidth = 6, kPaperTileHeight = 6;  // source area

  CVertRollOut() = default;
  // Constructed and loaded from the preset (closed until Open).
  explicit CVertRollOut(const char* presetPath);

  // Reads the "rollout" section and creates one child per other section, in file order,
  // disabled when its "use_ignore" is 1. A missing file gives a panel of size 0 without
  // children.
  void LoadPreset(const char* path);
  void Open();
  void Close();
  // The half-height of the fully unrolled paper.
  int FullOpening() const { return (panelHeight - 2 * kRollerMargin) / 2; }
  // Settled and unrolled exactly to its full opening.
  bool FullyOpen() const { return settled && opening == FullOpening(); }

  int Update(int ms) override;
  int Draw() override;

  int opening = 0;     // half-height of the paper shown; 0 closed
  int closeTimer = 0;  // ms counted while settled
  int closeTime = 0;   // > 0: closes by itself after that many settled ms
  int speed = 0;       // pixels per update step
  int panelWidth = 0, panelHeight = 0;
  int panelX = 0, panelY = 0;  // top-left of the upper roller
  bool settled = true;
  bool closedByTimer = false;
  bool isOpening = true;
  std::string presetPath;  // empty until loaded

 protected:
  // The child of that name, or null with one line in the error log naming the preset.
  UIWnd* NeedChild(const char* childName) const;

 private:
  void DrawRoller(int rowY) const;
};

// The level-lost panel. Its child "no_more_moves" only holds the text that replaces the
// "defeat" text when no move is left; it is never shown itself.
class CRollOut_Defeat : public CVertRollOut {
 public:
  // Loads the preset and focuses "play_again".
  explicit CRollOut_Defeat(const char* presetPath = kPresetDefeat);
  // The level was lost because no move was left: "defeat" shows the "no_more_moves" text.
  void ShowNoMoreMoves();
  int OnCommand(UIWnd* source) override;
};

// The level-won panel: the level's statistics, the count-up of the time left into score,
// the bonus the next level brings, and "playnextlev".
class CRollOut_Win : public CVertRollOut {
 public:
  // Loads the preset and focuses "playnextlev". `game` is the running game: its level bar,
  // tuning, level number and bonus-level flag; it must outlive the panel.
  CRollOut_Win(const char* presetPath, GameState& game);
  // Called when the level is won, before Open. nextBonusIcon is not owned.
  void SetWinStats(int gameType, int totalScore, int levelScore, int levelTime, int bestShot,
                   Sprite* nextBonusIcon, int nextBonusKind);
  // The same from the rules' statistics; the icon is the next bonus's picture.
  void SetWinStats(const WinStats& stats);

  int OnCommand(UIWnd* source) override;
  int Update(int ms) override;
  int Draw() override;

  int gameType = 0;
  int totalScore = 0;
  int levelScore = 0;
  int levelTime = 0;  // seconds used in arcade, moves used in puzzle
  int bestShot = 0;   // in a bonus level the brooms earned
  Sprite* nextBonusIcon = nullptr;
  int nextBonusKind = 0;
  int iconTimer = 0;
  int iconFrame = 0;
  int countdownTimer = 0;
  int bonusScore = 0;
  int delayTimer = 0;
  bool statsPending = false;

 private:
  void SetNumber(const char* childName, int value, bool required);
  void DrawNextBonus();

  GameState& game_;
  FontRef font_;  // the small game font, for the bonus text
};

// The picture the win panel shows for the bonus the next level adds: the first-colour
// picture of that bonus (null for none).
Sprite* NextBonusIcon(int bonusKind, int gameType);

// A modal yes/no question over its owner screen, which it draws dimmed below itself.
// Left and Right move between "yes" and "no".
class CExitRollOut : public CVertRollOut {
 public:
  enum Mode : int { MODE_QUIT = 0, MODE_ABORT = 1 };
  // Opens at once; focuses "no". The owner is not owned and must outlive the panel.
  CExitRollOut(UIWnd* owner, const char* presetPath, int mode);
  // Destroys the children named by the preset's sections, then the rest.
  ~CExitRollOut() override;

  int OnKeyDown(int key, int32_t param) override;
  int OnCommand(UIWnd* source) override;
  int Draw() override;

  UIWnd* owner = nullptr;
  int mode = MODE_QUIT;

 protected:
  // Focuses the child of that name; nothing when there is none.
  void FocusNamed(const char* childName);
  // Removes this panel through the screen switch (this object is gone afterwards).
  void ClosePanel();
};

// Asks for the first player's name.
class CEnterYourNameRollOut : public CExitRollOut {
 public:
  static constexpr int kNameSize = 32;
  explicit CEnterYourNameRollOut(UIWnd* owner);

  int OnKeyDown(int key, int32_t param) override;
  int OnCommand(UIWnd* source) override;

  char nameBuffer[kNameSize] = {};
};

// A message with one button, "ok"; any command closes it.
class CErrorRollOut : public CExitRollOut {
 public:
  CErrorRollOut(UIWnd* owner, const char* presetPath);
  int OnCommand(UIWnd* source) override;
};

// The error panel a new player's name calls for, or null when the name can be taken: a name
// without a character other than blank, tab and line feed, or with '[', ']' or '=' (they
// would break the profile file), is wrong; a full player list (profileCount sections,
// MAIN included, 31 at most) comes next; a name that exists, or MAIN in any case (the
// profile file's own section), is taken.
const char* NewPlayerNameError(const char* name, int profileCount, bool exists);
