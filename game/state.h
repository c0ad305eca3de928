// The state of one game in play, in two parts: what lives for the program run (the player's
// stock and settings, the piece history, the tutorial flag, ...) and what lives for one level
// (the board, the clocks and flags of the rules, the level counter, the level bar's logic,
// the board effects). A level starts with a freshly built level part (ResetGameState).
#pragma once

#include <cstdint>

#include "base/rng.h"
#include "game/board.h"
#include "game/effects.h"

enum GameType : int32_t { GAME_ARCADE = 0, GAME_PUZZLE = 1 };
enum Difficulty : int32_t { DIFFICULTY_EASY = 0, DIFFICULTY_NORMAL = 1, DIFFICULTY_HARD = 2 };

inline constexpr int kLastLevel = 40;
inline constexpr int kMaxMoves = 50;

// Game tuning, section "default" of the level set; a missing key reads as 0.
struct GameConfig {
  int32_t scoresPlus = 0;
  int32_t bombBoomRadius = 0;
  // Thresholds of X2, X3, BOMB, MULTICOLOR, RANDOM, QUAKE, TIME_MOVE, in that order.
  int32_t scoresFor[7] = {};
  int32_t bonusTimer = 0;
  int32_t broomTimer = 0;
  int32_t comb4Broom = 0;
  int32_t tipTimer = 0;
  int32_t easyModePercent = 0;
  int32_t hardModePercent = 0;
};

// The level bar's moving parts; the content layer draws it from these. `height` is the bar
// picture's height (the game screen sets it from the picture).
struct LevelBar {
  int32_t height = 280;
  int32_t shown = 0;
  int32_t target = 0;
  int32_t step = 3;
  bool blinkOn = false;
  bool blinkPhase = false;
  int32_t blinkPeriod = 0;
  int32_t blinkTimer = 0;
  int32_t blinkStep = 0;

  void SetPercent(int percent);
  // Follows remaining / limit. A limit of 0 or less (a level without a limit) shows a
  // full bar, so the level start still fills it and opens the "go" panel.
  void Update(int remaining, int limit);
  // Filled part in whole percent; 0 for a bar without height.
  int Percent() const;
};

// The running game's part of the player record, for the current game type and difficulty.
struct PlayerRecord {
  int32_t totalScore = 0;
  int32_t brooms = 0;
  int32_t currentLevel = 1;
  int32_t highestLevel = 1;
};

struct SwapPair {
  CellPos first;
  CellPos second;
  bool IsSet() const { return first.column != -1; }
  bool operator==(const SwapPair&) const = default;
};

// Where the level set lives: the INI file and the folder its "MAP" values are relative to.
struct LevelSet {
  char iniPath[128] = "data/levels/arcade.ini";
  char mapDir[128] = "data/levels/";
  char backDir[128] = "data/bkgr/";
};

// The statistics a won level hands to the win panel, in the panel's order.
struct WinStats {
  int32_t gameType = 0;
  int32_t shownScore = 0;
  int32_t levelScore = 0;
  int32_t unitsUsed = 0;
  int32_t broomsOrBestShot = 0;  // brooms earned on a bonus level, else the best shot
  int32_t nextBonusIcon = 0;     // the bonus kind; the content picks the picture
  int32_t nextBonusKind = 0;
};

// What lives for the whole program run: set up once (or from the profile) and carried from
// level to level.
struct RunState {
  // One sequence for the rules and the effects; every level start seeds it again.
  Rng rng;
  GameConfig config;
  PlayerRecord record;
  int32_t gameType = GAME_ARCADE;
  int32_t difficulty = DIFFICULTY_NORMAL;
  int32_t brooms = 0;  // the player's stock

  int32_t recentKinds[5] = {};  // the history of DrawPiece
  int32_t recentCount = 0;
  bool slideToggle = false;    // alternates diagonal slides when both sides are open
  bool tutorialPassed = true;  // tools do not play the tutorial; the game sets it false
  // The season effect's mode: a level without a "SEASON" keeps the one before.
  uint8_t seasonMode = SEASON_EVENING;
  CellPos lastHovered;
  int32_t repeatCount = 0;
  // The broom erase counters end at 0 after every erase.
  int32_t broomEraseClock = 0, broomEraseTick = 0, broomEraseFrame = 0;

  // False skips the decorations that draw from Rng (season particles, glints): the rules
  // play the same way, but the draws and so the boards differ from the game's. Only for
  // statistics over many runs (teahouse-sim --fast).
  bool decorations = true;
  // The broom icon's hit box (the game screen sets it from the icon picture).
  int32_t broomIconX = 500, broomIconY = 310, broomIconWidth = 64, broomIconHeight = 64;
};

// What lives for one level. Every level starts with a freshly built one, so each field's
// start value is written here and nowhere else.
struct LevelState {
  Board board;
  BoardEffects effects;
  // The game screen sets `height` from the bar picture after the reset.
  LevelBar levelBar;

  // --- Swapping, matching, cascades
  int32_t lastCandidate = 0;
  CellPos selected;
  bool hasSelection = false;
  CellPos cursor;
  bool legalSwapMade = false;
  bool mouseSwap = false;
  bool falling = true;
  bool removing = false;
  int32_t removalClock = 0;
  SwapPair tipCells;

  // --- Bonuses and brooms
  bool bonusReady = false;
  int32_t bonusClock = 0;
  int32_t scoreSinceBonus = 0;
  int32_t x2Count = 0;
  int32_t x3Count = 0;
  bool quakeActive = false;
  int32_t quakeSteps = 0, quakePeriod = 5, quakeAmplitude = 3, quakePhases = 3;
  bool levelHasRandom = false;
  int32_t randomClock = 0;
  bool levelHasTrash = false;
  bool trashShown = false;
  int32_t broomsEarned = 0;
  bool broomArmed = false;
  bool broomErasing = false;
  CellPos broomTarget;
  int32_t broomWindowClock = 0;
  int32_t broomWindowRemovals = 0;
  bool broomAddShowing = false;
  int32_t broomAddTick = 0, broomAddFrame = 0, broomAddLoops = 0;

  // --- Scoring, timers, level
  int32_t levelNumber = 1;  // the level loaded (the record's currentLevel when it was built)
  bool bonusLevel = false;
  int32_t levelLimit = 0;
  int32_t levelCounter = 0;
  int32_t unitsUsed = 0;
  int32_t levelScore = 0;
  int32_t bestShot = 0;
  int32_t removedCount = 0;
  int32_t comboCount = 0;
  int32_t comboClock = 0;
  int32_t shownScore = 0;
  CellPos popupAnchor;
  WinStats winStats;
  int32_t nextBonusKind = 0;

  // --- Game screen
  bool introDone = false;
  bool goDone = false;
  bool boardReady = false;
  bool levelEnded = false;
  bool levelLost = false;
  bool levelWon = false;
  bool tutorialAdded = false;
  bool mouseDrag = false;
  int32_t heldArrow = -1;
  int32_t tipClock = 0;
  bool tipShowing = false;
  int32_t tipAnimClock = 0;
  int32_t glintClock = 0;
  int32_t cursorPulse = 100;
  bool pulseRising = true;
  int32_t revealLeft = 0, revealTop = 0, revealRight = 0, revealBottom = 0;
  // The end-of-level check of the last update step got past its match test: the board was
  // at rest with no line on it (what the simulator waits for before its next move).
  bool settled = false;
  bool noMoreMoves = false;
  int32_t outcome = 0;  // LevelOutcome of the ended level
  uint64_t playSteps = 0;
  uint64_t steps = 0;
};

// The moves of the last board found at rest with no line on it, kept while the board's
// revision stands: the checks of an unchanged board then only repeat their draw from Rng.
// Not part of the game: it can never be out of date, so a new level needs nothing of it.
struct IdleBoardCache {
  uint64_t revision = 0;
  bool valid = false;
  int32_t moves = 0;
  SwapPair moveList[kMaxMoves];  // the first `moves` are the moves found
  // The spawn cells were full and a refill and gravity step changed nothing on it.
  bool refillIdle = false;
  // Within one play step: the refill and gravity just changed nothing.
  bool gravityIdleNow = false;

  bool Holds(const Board& board) const { return valid && revision == board.Revision(); }
};

// Gravity's view of the board, one bit a column per row, kept from one gravity step to the
// next while the board's revision stands (gravity and the refill keep it up to date): the
// movable pieces away from their home, the open cells a piece can fall into and, of those,
// the ones a piece may slide into (not spawn cells); and the empty spawn cells the refill
// fills. Like the idle cache, never out of date.
struct FallMasks {
  uint64_t revision = 0;
  bool valid = false;
  uint32_t away[kRows] = {};
  uint32_t open[kRows] = {};
  uint32_t slideInto[kRows] = {};
  uint32_t emptySpawn[kRows] = {};

  bool Holds(const Board& board) const { return valid && revision == board.Revision(); }
};

// The last run scan that found nothing, by the board's revision and the line length: a scan
// of the same cells finds nothing again, and changes nothing.
struct QuietScan {
  uint64_t revision = 0;
  int32_t minLength = 0;
  bool valid = false;

  bool Holds(const Board& board, int length) const {
    return valid && revision == board.Revision() && minLength == length;
  }
};

struct GameState : RunState, LevelState {
  IdleBoardCache idle;
  FallMasks fall;
  QuietScan quietScan;

  bool IsTimedLevel() const { return gameType == GAME_ARCADE || bonusLevel; }
  bool IsTutorial() const { return levelNumber == 1 && !tutorialPassed; }
  bool PlayBegun() const { return introDone && goDone && boardReady; }
};
