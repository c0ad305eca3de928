// Refilling the spawn cells, pieces falling straight down and sliding diagonally.
#include <cstdlib>

#include "game/rules.h"

void RefillSpawnCells(GameState& g) {
  for (int i = 0; i < kCells; ++i) {
    const Cell& seen = g.board.Cells()[i];
    if (seen.kind != CELL_SPAWN || seen.piece != 0) continue;
    const DrawnPiece drawn = DrawPiece(g);
    Cell& cell = g.board.EditCells()[i];
    cell.piece = drawn.kind;
    cell.bonus = drawn.bonus;
  }
}

namespace {

bool Blocking(const Cell& cell) {
  return cell.kind == CELL_HOLE || cell.kind == CELL_SPAWN || cell.lock != 0;
}

void MoveToward(int32_t& value, int target, int speed, bool always) {
  const int distance = target - value;
  if (distance == 0) return;
  if (!always && std::abs(distance) <= speed)
    value = target;
  else
    value += distance > 0 ? speed : -speed;
}

// Moves the piece of (column, row) into (toColumn, toRow), its picture still at the old home.
void MoveInto(Board& b, int column, int row, int toColumn, int toRow) {
  Cell& from = b.CellAt(column, row);
  Cell& to = b.CellAt(toColumn, toRow);
  to.piece = from.piece;
  to.bonus = from.bonus;
  const Point home = b.HomePosition(column, row);
  to.x = home.x;
  to.y = home.y;
  from.piece = 0;
  from.bonus = 0;
}

}  // namespace

Segment ColumnSegment(const Board& b, int column, int row) {
  int r = row < 0 ? 0 : row;
  if (r > kRows - 1) r = kRows - 1;
  while (r < kRows - 1 && Blocking(b.CellAt(column, r))) ++r;
  // Every cell from `row` down to the bottom blocks (a spawn cell over holes): an empty
  // segment, so such a spawn cell counts as settled and may feed its neighbours.
  if (Blocking(b.CellAt(column, r))) return {row, row - 1};
  Segment s{r, r};
  for (int up = r - 1; up >= 0; --up) {
    const Cell& cell = b.CellAt(column, up);
    if (cell.kind == CELL_HOLE || cell.lock != 0) break;
    s.top = up;
    if (cell.kind == CELL_SPAWN) break;
  }
  for (int down = r + 1; down < kRows; ++down) {
    const Cell& cell = b.CellAt(column, down);
    if (cell.kind == CELL_HOLE || cell.kind == CELL_SPAWN || cell.lock != 0) break;
    s.bottom = down;
  }
  return s;
}

bool HasFallingSource(const Board& b, int column, int fromRow, int toRow) {
  if (fromRow < 0) fromRow = 0;
  if (toRow > kRows - 1) toRow = kRows - 1;
  for (int r = fromRow; r <= toRow; ++r) {
    const Cell& cell = b.CellAt(column, r);
    if (cell.kind != CELL_HOLE && cell.piece != 0 && cell.lock == 0) return true;
  }
  return false;
}

bool IsColumnSettled(const Board& b, int column, int fromRow, int toRow) {
  if (toRow < fromRow) return true;
  if (fromRow < 0) fromRow = 0;
  if (toRow > kRows - 1) toRow = kRows - 1;
  for (int r = fromRow; r <= toRow; ++r) {
    const Cell& cell = b.CellAt(column, r);
    const Point home = b.HomePosition(column, r);
    if (cell.piece == 0 || cell.x != home.x || cell.y != home.y) return false;
  }
  return true;
}

bool ApplyGravity(GameState& g) {
  // Cells are read through `view` and written through `b`, so that a step that moves nothing
  // leaves the board's revision alone.
  Board& b = g.board;
  const Board& view = b;
  const int speed = g.quakeActive ? 1 : 8;
  bool moved = false;
  for (int r = 0; r < kRows; ++r) {
    // The open cells of the row below, where a piece of this row could fall or slide. While
    // this row is visited only its own moves fill them (the bits are cleared then), and
    // nothing empties them; a row over a full one only brings its moving pieces home.
    uint32_t slideOpen = 0;
    bool anyOpen = false;
    if (r < kRows - 1) {
      for (int c = 0; c < kColumns; ++c) {
        const Cell& t = view.CellAt(c, r + 1);
        if (t.piece == 0 && t.kind != CELL_HOLE && t.bonus != BONUS_TRASH) {
          anyOpen = true;
          if (t.kind != CELL_SPAWN) slideOpen |= 1u << c;
        }
      }
    }
    const int homeY = b.boardTop + kCellPitch * r;
    for (int c = 0; c < kColumns; ++c) {
      const Cell& cell = view.CellAt(c, r);
      const int homeX = b.boardLeft + kCellPitch * c;
      const bool atHome = cell.x == homeX && cell.y == homeY;
      // At home with nothing open below there is nothing to do, whatever the cell holds.
      if (atHome && !anyOpen) continue;  // also the bottom row, which never moves
      const bool movable =
          cell.piece != 0 ? cell.lock == 0 && cell.kind != CELL_HOLE : cell.bonus == BONUS_TRASH;
      if (!movable) continue;
      if (!atHome) {
        Cell& moving = b.CellAt(c, r);
        MoveToward(moving.x, homeX, speed, g.quakeActive);
        MoveToward(moving.y, homeY, speed, g.quakeActive);
        moved = true;
        continue;
      }
      const Cell& below = view.CellAt(c, r + 1);
      if (below.lock == 0 && below.kind != CELL_HOLE && below.piece == 0 &&
          below.bonus != BONUS_TRASH) {
        MoveInto(b, c, r, c, r + 1);
        slideOpen &= ~(1u << c);
        moved = true;
        continue;
      }
      if (!(below.kind == CELL_HOLE || below.piece != 0 || below.bonus == BONUS_TRASH)) continue;
      const bool openLeft = c > 0 && ((slideOpen >> (c - 1)) & 1u) != 0;
      const bool openRight = c < kColumns - 1 && ((slideOpen >> (c + 1)) & 1u) != 0;
      if (!openLeft && !openRight) continue;  // the common case of a board at rest
      auto slidePossible = [&](int side) {
        const int sc = c + side;
        if (!(side < 0 ? openLeft : openRight)) return false;
        if (cell.kind != CELL_SPAWN) {
          const Segment s = ColumnSegment(view, sc, r);
          return !HasFallingSource(view, sc, s.top, r);
        }
        const Segment own = ColumnSegment(view, c, r);
        const Segment beside = ColumnSegment(view, sc, r);
        return IsColumnSettled(view, c, r, own.bottom) &&
               !HasFallingSource(view, sc, beside.top, r);
      };
      const bool left = slidePossible(-1);
      const bool right = slidePossible(1);
      int side = 0;
      if (left && right) {
        side = g.slideToggle ? 1 : -1;
        g.slideToggle = !g.slideToggle;
      } else if (left) {
        side = -1;
      } else if (right) {
        side = 1;
      }
      if (side != 0) {
        MoveInto(b, c, r, c + side, r + 1);
        slideOpen &= ~(1u << (c + side));
        moved = true;
      }
    }
  }
  return moved;
}
