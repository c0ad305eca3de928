// The rules of play on the board: drawing pieces, swaps, matching, removal, refill and
// gravity, the bonus pieces and brooms, scoring, the level counter and the end-of-level
// check. All of them work on one GameState and report what shows or sounds to GameEvents.
// One file per concept: pieces.cpp, swaps.cpp, matching.cpp, gravity.cpp, bonuses.cpp,
// brooms.cpp, scoring.cpp.
#pragma once

#include "base/codes.h"
#include "game/events.h"
#include "game/state.h"

enum Direction : int { DIR_LEFT = 0, DIR_RIGHT = 1, DIR_UP = 2, DIR_DOWN = 3 };
inline int Opposite(int direction) {
  return direction ^ 1;
}
// Arrow key code -> direction, -1 for any other key.
int KeyDirection(int keyCode);
CellPos Step(CellPos from, int direction);

struct DrawnPiece {
  int32_t kind = 0;
  int32_t bonus = 0;
};

struct Removal {
  int count = 0;
  int lastRow = -1;
  int lastColumn = -1;
  bool brokeCell = false;
};

// Number of different non-zero kinds among the level's pieces.
int DistinctLevelPieces(const Board& board);

DrawnPiece DrawPiece(GameState& g);
void FillBoard(GameState& g);
bool CanSelect(const GameState& g, int column, int row);
bool WouldMatch(const Board& board, int fromColumn, int fromRow, int toColumn, int toRow,
                int direction);
bool StartSwap(GameState& g, GameEvents& ev, int keyCode);
bool StepSwap(GameState& g);
// Every move FindMoves would choose from, in its order, at most 50. Draws nothing.
int ListMoves(const Board& board, SwapPair (&moves)[kMaxMoves]);
SwapPair FindMoves(GameState& g);
void DetectMatches(GameState& g, int minLength, bool withEffects);
Removal RemoveMarked(GameState& g, GameEvents& ev);
bool StepRemovalPause(GameState& g);
void RefillSpawnCells(GameState& g);
bool ApplyGravity(GameState& g);
struct Segment {
  int top = 0;
  int bottom = 0;
};
Segment ColumnSegment(const Board& board, int column, int row);
bool HasFallingSource(const Board& board, int column, int fromRow, int toRow);
bool IsColumnSettled(const Board& board, int column, int fromRow, int toRow);

// Bonuses and brooms.
int ChooseBonus(GameState& g);
void AdvanceBonusClock(GameState& g, int ms);
void InjectBonusLevelBonus(GameState& g);
void Explode(GameState& g, int column, int row);
void StartQuake(GameState& g);
bool StepQuake(GameState& g);
void StepRandomChange(GameState& g, int ms);
void PlaceTrash(GameState& g, GameEvents& ev);
void ArmBroom(GameState& g, GameEvents& ev);
void DisarmBroom(GameState& g, GameEvents& ev);
void TargetBroom(GameState& g, int column, int row);
void StepBroomErase(GameState& g, GameEvents& ev);
void AdvanceBroomWindow(GameState& g, GameEvents& ev, int ms);

// Scoring, timers and level rules.
void StepCounter(GameState& g, GameEvents& ev);
void ScoreRemoval(GameState& g, GameEvents& ev, int removedCount, bool brokeCell, int lastRow,
                  int lastColumn);
void StepComboWindow(GameState& g, int ms);
int CheckLevelEnd(GameState& g, GameEvents& ev);

enum AdvanceResult : int {
  ADVANCE_STAY = 0,         // the level number is still within the record: the panel stays
  ADVANCE_NEXT_LEVEL = 1,   // build the game screen for record.currentLevel
  ADVANCE_SCORE_TABLE = 2,  // the set is done: show the score table
};
// The win panel's "playnextlev": `panelLevelScore` includes the time bonus. The caller
// stores the record in the player's profile unless the result is ADVANCE_STAY.
int AdvanceLevel(GameState& g, int panelLevelScore);
// The points the win panel adds for `percent` of the bar left when the player does not wait.
int TimeBonusAtOnce(const GameState& g, int percent);
