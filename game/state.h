// The state of one game in play: the board, the rules' clocks and flags, the level counter,
// the level bar's logic and the board effects. One GameState per game screen; a level
// starts with ResetGameState. The fields marked "kept" survive it (they live for the run).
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
  int32_t spare = 0;
  bool IsSet() const { return first.column != -1; }
  bool operator==(const SwapPair&) const = default;
};

// Where the level set lives: the INI file and the folder its "MAP" values are relative to.
struct LevelSet {
  char iniPath[128] = "data/levels/arcade.ini";
  char mapDir[128] = "data/levels/";
  char backDir[128] = "data/bkgr/";
};

struct WinStats {
  int32_t values[7] = {};  // type, shown score, level score, units, brooms/best shot,
                           // next bonus icon (the bonus kind; the content picks the
                           // picture), next bonus kind
};

struct GameState {
  Rng rng;
  Board board;
  BoardEffects effects;  // kept: the season mode persists from level to level
  LevelBar levelBar;
  GameConfig config;
  PlayerRecord record;

  int32_t gameType = GAME_ARCADE;
  int32_t difficulty = DIFFICULTY_NORMAL;

  // --- Swapping, matching, cascades
  int32_t recentKinds[5] = {};  // kept
  int32_t recentCount = 0;      // kept
  int32_t lastCandidate = 0;
  CellPos selected;
  bool hasSelection = false;
  CellPos cursor;
  bool legalSwapMade = false;
  bool mouseSwap = false;
  bool falling = true;
  bool removing = false;
  int32_t removalClock = 0;
  bool slideToggle = false;  // kept
  SwapPair tipCells{{-1, -1}, {-1, -1}, 0};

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
  int32_t brooms = 0;  // kept: the player's stock
  int32_t broomsEarned = 0;
  bool broomArmed = false;
  bool broomErasing = false;
  CellPos broomTarget;
  int32_t broomEraseClock = 0, broomEraseTick = 0, broomEraseFrame = 0;  // kept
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
  bool tutorialPassed = true;  // kept; the game sets it false at start-up
  bool tutorialAdded = false;
  bool mouseDrag = false;
  int32_t heldArrow = -1;
  int32_t repeatCount = 0;  // kept
  CellPos lastHovered;      // kept
  int32_t tipClock = 0;
  bool tipShowing = false;
  int32_t tipAnimClock = 0;
  int32_t glintClock = 0;
  int32_t cursorPulse = 100;
  bool pulseRising = true;
  int32_t revealLeft = 0, revealTop = 0, revealRight = 0, revealBottom = 0;
  // The last end-of-level check got past its match test: the board was at rest with no
  // line on it (what the simulator waits for before its next move).
  bool settled = false;
  bool noMoreMoves = false;
  int32_t outcome = 0;  // LevelOutcome of the ended level
  // False skips the decorations that draw from Rng (season particles, glints): the rules
  // play the same way, but the draws and so the boards differ from the game's. Only for
  // statistics over many runs (teahouse-sim --fast).
  bool decorations = true;
  // The broom icon's hit box (the game screen sets it from the icon picture).
  int32_t broomIconX = 500, broomIconY = 310, broomIconWidth = 64, broomIconHeight = 64;
  // The last board found at rest with no line on it, and how many moves it had: a board
  // that has not changed since gives the same answers, so the checks of an idle board
  // only repeat their draw from Rng. Exact, and it keeps idle steps cheap.
  Cell quietCells[kCells] = {};
  int32_t quietMoves = 0;
  SwapPair quietMoveList[kMaxMoves];  // the moves found on it (the first quietMoves)
  bool quietValid = false;
  bool quietFull = false;      // and every spawn cell held a piece (refill and gravity idle)
  bool quietThisStep = false;  // within one play step: found quiet, cells untouched since
  bool gravityIdle = false;    // within one play step: refill and gravity changed nothing
  uint64_t playSteps = 0;
  uint64_t steps = 0;

  bool IsTimedLevel() const { return gameType == GAME_ARCADE || bonusLevel; }
  bool IsTutorial() const { return levelNumber == 1 && !tutorialPassed; }
  bool PlayBegun() const { return introDone && goDone && boardReady; }
};
