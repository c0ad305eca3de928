// Finding the lines on the board, removing the marked cells, the pause after a removal.
#include <bit>

#include "game/rules.h"

namespace {

bool StopsRun(const Cell& cell) {
  return cell.bonus == BONUS_TRASH || cell.kind == CELL_SPAWN || cell.kind == CELL_HOLE;
}

// The cells of each row (one bit a column) where the scan can find something: those from
// which a line of `minLength` may run to the right or down, and the empty trash. A line
// runs from a cell when its cells are all of one kind or MULTICOLOR, not all MULTICOLOR, and
// none stops a run; the bit masks of each kind's cells find those starts for all columns
// at once. The scan visits no other cell, as the others can mark nothing.
void CellsToVisit(const Board& board, int minLength, uint32_t (&visit)[kRows]) {
  constexpr int kKinds = 16;  // piece kinds the masks cover; others are visited everywhere
  uint32_t kindRows[kKinds][kRows] = {};
  uint32_t multicolor[kRows] = {}, trash[kRows] = {};
  uint32_t kinds = 0;
  bool otherKinds = false;
  const std::span<const Cell, kCells> cells = board.Cells();
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      const Cell& cell = cells[CellIndex(c, r)];
      const uint32_t bit = 1u << c;
      if (cell.kind != CELL_HOLE && cell.piece == 0 && cell.bonus == BONUS_TRASH) trash[r] |= bit;
      if (StopsRun(cell)) continue;
      if (cell.bonus == BONUS_MULTICOLOR) {
        multicolor[r] |= bit;
      } else if (cell.piece > 0 && cell.piece < kKinds) {
        kindRows[cell.piece][r] |= bit;
        kinds |= 1u << cell.piece;
      } else if (cell.piece != 0) {
        otherKinds = true;
      }
    }
  }
  constexpr uint32_t kAll = (1u << kColumns) - 1;
  for (int r = 0; r < kRows; ++r) {
    if (otherKinds || minLength < 1) {
      visit[r] = otherKinds ? kAll : trash[r];
      continue;
    }
    // Starts whose cells are all MULTICOLOR run nothing.
    uint32_t allMulticolorAcross = multicolor[r], allMulticolorDown = multicolor[r];
    for (int k = 1; k < minLength; ++k) {
      allMulticolorAcross &= multicolor[r] >> k;
      allMulticolorDown &= r + k < kRows ? multicolor[r + k] : 0;
    }
    uint32_t starts = 0;
    for (uint32_t left = kinds; left != 0; left &= left - 1) {
      const uint32_t(&rows)[kRows] = kindRows[std::countr_zero(left)];
      const uint32_t here = rows[r] | multicolor[r];
      uint32_t across = here, down = here;
      for (int k = 1; k < minLength; ++k) {
        across &= here >> k;
        down &= r + k < kRows ? rows[r + k] | multicolor[r + k] : 0;
      }
      starts |= (across & ~allMulticolorAcross) | (down & ~allMulticolorDown);
    }
    visit[r] = starts | trash[r];
  }
}

// Reads the cells and writes only the marks, so a scan is no change of the board.
struct RunScan {
  const Board& board;
  uint8_t (&marks)[kCells];
  GameState* game;  // null: no effects
  CellPos bomb;
  bool found = false;  // a cell was marked

  void Mark(int c, int r, const Cell& cell, int runKind) {
    marks[CellIndex(c, r)] = 1;
    found = true;
    if (!game || cell.piece != runKind) return;
    if (cell.bonus == BONUS_QUAKE) StartQuake(*game);
    if (cell.bonus == BONUS_BOMB) bomb = {c, r};
  }

  // One straight run from (c, r) in steps of (dc, dr).
  void Run(int c, int r, int dc, int dr, int minLength) {
    const int lastC = c + dc * (minLength - 1), lastR = r + dr * (minLength - 1);
    if (!OnBoard(lastC, lastR)) return;
    int runKind = 0, count = 0;
    for (int k = 0; k < minLength; ++k) {
      const Cell& cell = board.CellAt(c + dc * k, r + dr * k);
      if (StopsRun(cell)) break;
      if (cell.bonus != BONUS_MULTICOLOR) {
        if (runKind == 0) {
          if (cell.piece == 0) break;
          runKind = cell.piece;
        } else if (cell.piece != runKind) {
          break;
        }
      }
      ++count;
    }
    if (count != minLength || runKind == 0) return;
    for (int cc = c, rr = r; OnBoard(cc, rr); cc += dc, rr += dr) {
      const Cell& cell = board.CellAt(cc, rr);
      if (StopsRun(cell)) break;
      if (cell.piece == runKind || cell.bonus == BONUS_MULTICOLOR)
        Mark(cc, rr, cell, runKind);
      else
        break;
    }
  }

  void Scan(int minLength) {
    uint32_t visit[kRows];
    CellsToVisit(board, minLength, visit);
    for (int r = 0; r < kRows; ++r) {
      for (uint32_t bits = visit[r]; bits != 0; bits &= bits - 1) {
        const int c = std::countr_zero(bits);
        const Cell& cell = board.CellAt(c, r);
        if (cell.kind == CELL_HOLE) continue;
        if (cell.piece == 0) {
          if (cell.bonus == BONUS_TRASH &&
              (r == kRows - 1 || board.CellAt(c, r + 1).kind == CELL_HOLE)) {
            marks[CellIndex(c, r)] = 1;
            found = true;
          }
          continue;
        }
        Run(c, r, 1, 0, minLength);
        Run(c, r, 0, 1, minLength);
      }
    }
  }
};

}  // namespace

void DetectMatches(GameState& g, int minLength, bool withEffects) {
  if (g.quietScan.Holds(g.board, minLength)) return;
  RunScan scan{g.board, g.board.marks, withEffects ? &g : nullptr, {}};
  scan.Scan(minLength);
  if (!scan.found) g.quietScan = {g.board.Revision(), minLength, true};
  if (withEffects && scan.bomb.IsSet()) Explode(g, scan.bomb.column, scan.bomb.row);
}

Removal RemoveMarked(GameState& g, GameEvents& ev) {
  Removal result;
  Board& b = g.board;
  bool anchored = false;
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      if (!b.MarkAt(c, r)) continue;
      Cell& cell = b.CellAt(c, r);
      const Point home = b.HomePosition(c, r);
      switch (cell.bonus) {
        case BONUS_X2:
          ++g.x2Count;
          ev.PlaySound("x2");
          break;
        case BONUS_X3:
          ++g.x3Count;
          ev.PlaySound("x3");
          break;
        case BONUS_BOMB:
          ev.PlaySound("bomb");
          break;
        case BONUS_MULTICOLOR:
          ev.PlaySound("multicolor");
          break;
        case BONUS_RANDOM:
          ev.PlaySound("random");
          break;
        case BONUS_TIME_MOVE: {
          const int add = g.gameType == GAME_ARCADE ? 25 : 5;
          int counter = g.levelCounter + add;
          if (counter > g.levelLimit) counter = g.levelLimit;
          if (counter > g.levelCounter) g.levelCounter = counter;
          ev.PlaySound("time_move");
          break;
        }
        case BONUS_QUAKE:
        case BONUS_TRASH:
          cell.bonus = 0;
          break;
        default:
          break;
      }
      if (cell.lock == 0) {
        cell.piece = 0;
        cell.bonus = 0;
      } else if (cell.lock == 2) {
        cell.lock = 1;
        g.effects.lockBreaks.Spawn(home.x + 7, home.y + 1, true);
        ev.PlaySound("unlock");
      } else {
        cell.lock = 0;
        g.effects.lockBreaks.Spawn(home.x + 9, home.y + 1, false);
        ev.PlaySound("unlock");
      }
      if (cell.kind == CELL_DOUBLE) {
        cell.kind = CELL_NORMAL;
        g.effects.breakups.Spawn(home.x + 6, home.y, true, g.rng);
        result.brokeCell = true;
      } else if (cell.kind == CELL_NORMAL) {
        cell.kind = CELL_BROKEN;
        g.effects.breakups.Spawn(home.x + 6, home.y, false, g.rng);
        --b.cellsToClear;
        result.brokeCell = true;
      }
      if (!anchored) {
        g.popupAnchor = {c, r};
        anchored = true;
      }
      ev.StopSound("elem_explode");
      ev.PlaySound("elem_explode");
      ++result.count;
      result.lastRow = r;
      result.lastColumn = c;
    }
  }
  g.removedCount = result.count;
  return result;
}

bool StepRemovalPause(GameState& g) {
  if (!g.removing) return false;
  if (g.removalClock == 1300) {
    g.removalClock = 0;
    g.board.ClearMarks();
    g.removing = false;
    return false;
  }
  g.removalClock += 100;
  return true;
}
