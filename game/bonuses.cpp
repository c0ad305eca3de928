// The bonus pieces: when they appear, bombs, the quake, RANDOM changes and trash.
#include <algorithm>
#include <utility>

#include "game/rules.h"

// Picks evenly among the bonuses that the level lists and whose score threshold has been reached,
// or returns 0 if there are none. The score count and the ready flag are reset either way, so an
// empty result also uses up the chance.
int ChooseBonus(GameState& g) {
  static const int kinds[7] = {BONUS_X2,     BONUS_X3,    BONUS_BOMB,     BONUS_MULTICOLOR,
                               BONUS_RANDOM, BONUS_QUAKE, BONUS_TIME_MOVE};
  int candidates[7];
  int n = 0;
  for (int i = 0; i < 7; ++i) {
    // The thresholds are matched to the table by index, so the two must keep the same order.
    if (g.scoreSinceBonus < g.config.scoresFor[i]) continue;
    if (kinds[i] == BONUS_TIME_MOVE && g.bonusLevel) continue;
    bool listed = false;
    for (int slot : g.board.levelBonuses) listed = listed || slot == kinds[i];
    if (listed) candidates[n++] = kinds[i];
  }
  int bonus = 0;
  if (n == 1) bonus = candidates[0];
  // A random number is drawn just when there is a real choice, which matters for replaying a seed.
  if (n > 1) bonus = candidates[g.rng.Range(n)];
  g.scoreSinceBonus = 0;
  g.bonusReady = false;
  return bonus;
}

void AdvanceBonusClock(GameState& g, int ms) {
  if (g.bonusReady) return;
  g.bonusClock += ms;
  // The excess is dropped: with a timer of 1000, a clock of 990 plus 25 restarts at 0, not 15.
  if (g.bonusClock >= g.config.bonusTimer) {
    g.bonusClock = 0;
    g.bonusReady = true;
  }
}

void InjectBonusLevelBonus(GameState& g) {
  const int v = g.rng.Range(10);
  if (v < 5 || v > 7) return;
  g.bonusReady = true;
  // Just the bonus of the drawn piece is used; its kind is discarded.
  const int bonus = DrawPiece(g).bonus;
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      const Cell& cell = std::as_const(g.board).CellAt(c, r);
      if (cell.kind == CELL_SPAWN && cell.bonus == 0) {
        if (bonus != 0) g.board.CellAt(c, r).bonus = bonus;
        // This leaves the column loop alone, so every row can give the same bonus to its first
        // spawn cell that has none.
        break;
      }
    }
  }
}

// Marks the square around a bomb and follows the chain from bomb to bomb. The start must be on the
// board, since it indexes the exploded table unchecked.
void Explode(GameState& g, int column, int row) {
  Board& b = g.board;
  uint8_t work[kCells];
  bool exploded[kCells] = {};
  // Starting from the current marks keeps the cells that were already marked for removal.
  for (int i = 0; i < kCells; ++i) work[i] = b.marks[i];
  // The square never reaches past the board, whatever the radius: only its cells on the
  // board are visited (a negative radius visits none).
  const int radius = std::min(g.config.bombBoomRadius, kColumns);
  CellPos current{column, row};
  for (;;) {
    // Set before the scan, because the bomb lies within its own square and would otherwise find
    // itself again. Each pass uses up a new bomb, so the chain must end.
    exploded[CellIndex(current.column, current.row)] = true;
    CellPos next;
    const int top = std::max(current.row - radius, 0);
    const int bottom = std::min(current.row + radius, kRows - 1);
    const int left = std::max(current.column - radius, 0);
    const int right = std::min(current.column + radius, kColumns - 1);
    for (int r = top; r <= bottom; ++r) {
      for (int c = left; c <= right; ++c) {
        const Cell& cell = std::as_const(b).CellAt(c, r);
        if (!IsPlayable(cell) || cell.piece == 0 || cell.bonus == BONUS_TRASH) continue;
        work[CellIndex(c, r)] = 1;
        if (cell.bonus == BONUS_BOMB && !exploded[CellIndex(c, r)]) next = {c, r};
      }
    }
    if (!next.IsSet() || next == current) break;
    current = next;
  }
  for (int i = 0; i < kCells; ++i) b.marks[i] = work[i];
}

// The marks made here choose the cells that StepQuake shakes, and they must survive until the
// removal that follows the quake.
void StartQuake(GameState& g) {
  DetectMatches(g, 2, false);
  g.quakeActive = true;
}

bool StepQuake(GameState& g) {
  ++g.quakeSteps;
  // With the values restored below, 3 phases of 5 steps, the quake ends on the 15th call. The
  // amplitude goes from 3 to 2 and stays there.
  if (g.quakeSteps == g.quakePeriod) {
    g.quakeSteps = 0;
    --g.quakePhases;
    if (g.quakeAmplitude - 1 >= 2) --g.quakeAmplitude;
    if (g.quakePhases == 0) {
      g.quakeAmplitude = 3;
      g.quakePhases = 3;
      g.quakePeriod = 5;
      g.quakeActive = false;
      return false;
    }
  }
  Board& b = g.board;
  const int a = g.quakeAmplitude;
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      if (!b.MarkAt(c, r)) continue;
      Cell& cell = b.CellAt(c, r);
      if (cell.lock != 0 || cell.bonus == BONUS_TRASH) continue;
      const Point home = b.HomePosition(c, r);
      // Every shake is diagonal, so a cell off home on both axes has been moved already; skipping
      // it keeps the offsets from adding up.
      if (cell.x != home.x && cell.y != home.y) continue;
      switch (g.rng.Range(5)) {
        case 0:
          cell.x += a, cell.y -= a;
          break;
        case 1:
          cell.x -= a, cell.y += a;
          break;
        case 2:
          cell.x -= a, cell.y -= a;
          break;
        case 3:
          cell.x += a, cell.y += a;
          break;
        default:
          break;
      }
    }
  }
  return true;
}

void StepRandomChange(GameState& g, int ms) {
  g.randomClock += ms;
  // The sum must land exactly on 3000: steps of 25 do, steps of 7 would run past it.
  if (g.randomClock != 3000) return;
  g.randomClock = 0;
  // The clock has already restarted, so a change that falls due while pieces fall is dropped, not
  // postponed.
  if (g.falling) return;
  CellPos found[11];
  int n = 0;
  for (int r = 0; r < kRows && n < 11; ++r) {
    for (int c = 0; c < kColumns && n < 11; ++c) {
      const Cell& cell = std::as_const(g.board).CellAt(c, r);
      if (cell.bonus == BONUS_RANDOM && cell.kind != CELL_SPAWN) found[n++] = {c, r};
    }
  }
  if (n == 0) return;
  const CellPos pick = found[g.rng.Range(n)];
  if (g.falling || g.board.swapping || g.hasSelection || pick == g.board.swapFrom ||
      pick == g.board.swapTo)
    return;
  // The bonus is left alone, so the piece remains RANDOM and can change again.
  g.board.CellAt(pick.column, pick.row).piece = DrawPiece(g).kind;
}

void PlaceTrash(GameState& g, GameEvents& ev) {
  for (const CellPos& pos : g.board.trashPositions) {
    if (pos.column == -1 || !OnBoard(pos.column, pos.row)) continue;
    Cell& cell = g.board.CellAt(pos.column, pos.row);
    // Whatever the cell held is overwritten, its kind and lock included.
    cell.kind = CELL_NORMAL;
    cell.lock = 0;
    cell.piece = 0;
    cell.bonus = BONUS_TRASH;
  }
  ev.PlaySound("trash_show");
  g.trashShown = true;
}
