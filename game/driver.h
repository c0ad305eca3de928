// The level driver: what the game screen does with a level, without drawing anything. It
// builds a level (ResetGameState, then StartLevel), runs one 25 ms update step at a time
// (Update), and takes the screen's input (OnKeyDown, OnKeyUp, OnMouseMove) and the game
// commands. The game screen wraps it; the simulator and the tests drive it directly.
#pragma once

#include "base/codes.h"
#include "game/events.h"
#include "game/level.h"
#include "game/state.h"

inline constexpr int kStepMs = 25;
inline constexpr int kKeyBroom = 65;

// Starts the level part of the state afresh (LevelState); what lives for the run (RunState:
// record, brooms, recentKinds, slideToggle, tutorialPassed, season mode, ...) is kept.
void ResetGameState(GameState& g);

// Builds the level g.record.currentLevel, as the game screen's construction does: seeds
// Rng, clears the effects, picks the reveal cell, loads the level, places the board and
// fills it. Returns what LoadLevel returned (the level is built either way).
bool StartLevel(GameState& g, GameEvents& ev, const LevelSet& set, const BoardArea& area,
                uint32_t seed);

// One update step. Returns 1 when the screen should update its children (panels) this
// step, 0 when it should not (a removal-pause step, the step the tutorial starts).
int Update(GameState& g, GameEvents& ev, int ms = kStepMs);

// What the game screen's drawing advances per drawn frame that affects play: the tip's life
// (100 frames) and the broom-earned animation. Headless runs call it once per step.
void DrawnFrame(GameState& g);

// Input. Positions are screen pixels. The return value tells whether the key went on to the
// screen's base handling (true) or was used up by the board (false).
bool OnKeyDown(GameState& g, GameEvents& ev, int key, int x = 0, int y = 0);
void OnKeyUp(GameState& g, int key);
void OnMouseMove(GameState& g, GameEvents& ev, int x, int y);

// Moves the keyboard cursor: 0 left, 1 right, 2 up, 3 down (wrapping past holes), 4 home.
void MoveCursor(GameState& g, GameEvents& ev, int direction);

// The game commands of the panels and the typed level commands, by their codes.
enum GameCommandCode : int {
  COMMAND_REBUILD = 0,  // build the level again
  COMMAND_RESTART = 1,  // the same
  COMMAND_LOSE = 2,     // the next end-of-level check gives a defeat
  COMMAND_WIN = 3,      // the next end-of-level check gives a win
  COMMAND_BROOMS = 4,   // 777 brooms more
  COMMAND_MAIN_MENU = 6,
};
// Carries out COMMAND_LOSE, COMMAND_WIN and COMMAND_BROOMS. The others rebuild or leave the
// screen, which is the game screen's business (ResetGameState, then StartLevel or the
// menu): false.
bool GameCommand(GameState& g, int code);

// A point inside the cell, for mouse input at a cell.
Point CellPoint(const GameState& g, int column, int row);
