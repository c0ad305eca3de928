// Headless play of one level: the bot that plays as a fair human would, and the scripted
// inputs and step-by-step trace of the trace mode. Both drive the level driver exactly as
// the game screen would, so a trace is what the game would show.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "game/driver.h"
#include "game/rules.h"

// What a headless run needs besides the level number and the seed.
struct HeadlessSetup {
  LevelSet set;
  BoardArea area;
  GameConfig config;
  int gameType = GAME_ARCADE;
  int difficulty = DIFFICULTY_NORMAL;
  int startBrooms = 0;
  bool tutorial = false;  // level 1 as the first game of a program run
  uint64_t maxSteps = 200000;
  bool decorations = true;  // false: no season particles or glints (not the game's boards)
  // Update steps the "go" panel stays before play begins (its roll-out and close timer,
  // which the game screen's panel decides); 0 begins play at once.
  int goPanelSteps = 0;
};

// Sets up `g` for the level and builds it. False when the level's map cannot be read (the
// level is built either way, as the game screen builds it).
bool BeginLevel(GameState& g, GameEvents& ev, const HeadlessSetup& setup, int level, uint32_t seed);

// Why the level cannot be played ("cannot read its map PATH"); empty when it can.
std::string LevelLoadProblem(const HeadlessSetup& setup, int level);

// The board waits for the player: play has begun, nothing moves, no line is pending.
bool ReadyForInput(const GameState& g);

// The mouse input of one swap: click the first cell, then its neighbour.
void InputSwap(GameState& g, GameEvents& ev, int column, int row, int direction);
// The same for a move as the move search lists it (a cell and its neighbour).
void InputMove(GameState& g, GameEvents& ev, const SwapPair& move);
// Arms the broom if needed (key "A") and clicks the cell.
void InputBroom(GameState& g, GameEvents& ev, int column, int row);

struct BotOptions {
  int thinkMinSteps = 40;  // on timed levels: 1 to 2 seconds between moves
  int thinkMaxSteps = 80;
  int moveThinkSteps = 8;  // on move levels
  int randomPercent = 25;  // chance of taking a random move instead of the best one
  bool useBrooms = true;
};

struct RunResult {
  bool loaded = true;          // false: the map could not be read, nothing was played
  int outcome = OUTCOME_NONE;  // OUTCOME_NONE: the step cap was reached
  bool noMoreMoves = false;
  int levelLimit = 0;
  int unitsUsed = 0;
  int levelScore = 0;
  int barPercent = 0;  // level bar left at the end (the win panel's time bonus)
  int broomsUsed = 0;
  int broomsEarned = 0;
  int swaps = 0;
  uint64_t steps = 0;
};

// Safe to call from several threads at once (levels are loaded under a lock).
RunResult PlayLevelWithBot(const HeadlessSetup& setup, int level, uint32_t seed,
                           const BotOptions& options);

// ---- Trace mode ----------------------------------------------------------------------
struct TraceInput {
  enum Kind { SWAP, BROOM, COMMAND, WAIT } kind = WAIT;
  int a = 0, b = 0, c = 0;
};

// Parses "swap C,R,DIR" (DIR left/right/up/down or l/r/u/d), "broom C,R", "cmd N",
// "wait N". False with a message in `error` for anything else.
bool ParseTraceInput(const std::string& text, TraceInput& input, std::string& error);

struct TraceOptions {
  bool changesOnly = false;  // after step 0, only the cells that changed
  bool grid = false;         // the board as a grid of cell codes instead of cell lines
  uint64_t maxSteps = 20000;
};

// The board as a grid: a header line "board", then one line a row, each cell four
// characters (kind, lock, piece, bonus; see kBoardLegend) after the row number.
void WriteBoardGrid(const Board& board, std::FILE* out);
// What the grid's characters mean, for --help and the documentation.
extern const char* const kBoardLegend;

// Plays the inputs and writes the trace to `out`. Returns the number of steps run.
uint64_t RunTrace(const HeadlessSetup& setup, int level, uint32_t seed,
                  const std::vector<TraceInput>& inputs, const TraceOptions& options,
                  std::FILE* out);

const char* GameTypeName(int type);
const char* DifficultyName(int difficulty);
const char* OutcomeName(int outcome);
