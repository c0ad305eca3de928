// Brooms: arming, erasing a piece with one, and earning them by fast play.
#include "game/rules.h"

// Arming costs nothing; the broom is taken when StepBroomErase finishes.
void ArmBroom(GameState& g, GameEvents& ev) {
  g.broomArmed = true;
  ev.SetCursor(CURSOR_BROOM);
  ev.PlaySound("broom_selected");
}

// Also abandons an erase in progress, without spending a broom.
void DisarmBroom(GameState& g, GameEvents& ev) {
  ev.SetCursor(CURSOR_NORMAL);
  g.broomArmed = false;
  g.broomErasing = false;
}

// Only records the target, and silently ignores a cell that cannot be erased; the piece goes
// later, in StepBroomErase.
void TargetBroom(GameState& g, int column, int row) {
  if (!g.broomArmed || g.brooms <= 0 || !OnBoard(column, row)) return;
  const Cell& cell = g.board.CellAt(column, row);
  if (!IsPlayable(cell) || cell.lock != 0 || cell.bonus == BONUS_TRASH || cell.piece == 0) return;
  g.broomTarget = {column, row};
  g.broomErasing = true;
}

void StepBroomErase(GameState& g, GameEvents& ev) {
  g.broomEraseTick += 25;
  // Every third call adds 100 to the frame, so from zero an erase takes 30 calls and plays the
  // sound ten times.
  if (g.broomEraseTick >= 75) {
    ev.PlaySound("elem_broom_erase");
    g.broomEraseFrame += 100;
    g.broomEraseTick = 0;
  }
  g.broomEraseClock += 50;
  if (g.broomEraseFrame < 1000) return;
  if (OnBoard(g.broomTarget.column, g.broomTarget.row)) {
    Cell& cell = g.board.CellAt(g.broomTarget.column, g.broomTarget.row);
    cell.piece = 0;
    cell.bonus = 0;
  }
  g.broomEraseClock = g.broomEraseTick = g.broomEraseFrame = 0;
  if (g.brooms > 0) --g.brooms;
  // On a bonus level, or with the counter at zero, the broom stays armed for another target.
  if (g.levelCounter > 0 && !g.bonusLevel) {
    g.broomArmed = false;
    ev.SetCursor(CURSOR_NORMAL);  // the broom is spent: the pointer goes back too
  }
  g.broomErasing = false;
}

void AdvanceBroomWindow(GameState& g, GameEvents& ev, int ms) {
  g.broomWindowClock += ms;
  // Tested before the window expires, so a removal count reached on the very last step still earns
  // a broom.
  if (g.broomWindowRemovals >= g.config.comb4Broom) {
    ++g.broomsEarned;
    ++g.brooms;
    ev.PlaySound("broom_add");
    g.broomAddShowing = true;
    g.broomAddTick = g.broomAddFrame = g.broomAddLoops = 0;
    g.broomWindowClock = 0;
    g.broomWindowRemovals = 0;
  }
  if (g.broomWindowClock >= g.config.broomTimer) {
    g.broomWindowClock = 0;
    g.broomWindowRemovals = 0;
  }
}
