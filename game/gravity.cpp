// Refilling the spawn cells, pieces falling straight down and sliding diagonally.
#include <bit>
#include <cstdlib>

#include "game/rules.h"

namespace {

bool Movable(const Cell& cell) {
  return cell.piece != 0 ? cell.lock == 0 && cell.kind != CELL_HOLE : cell.bonus == BONUS_TRASH;
}
bool Free(const Cell& cell) {
  return cell.piece == 0 && cell.kind != CELL_HOLE && cell.bonus != BONUS_TRASH;
}
bool EmptySpawn(const Cell& cell) {
  return cell.kind == CELL_SPAWN && cell.piece == 0;
}

// Sets or clears one column's bit of the three masks from the cell as it now stands.
void UpdateMasks(FallMasks& m, const Board& b, int column, int row) {
  const Cell& t = b.CellAt(column, row);
  const Point home = b.HomePosition(column, row);
  const uint32_t bit = 1u << column;
  const bool away = Movable(t) && (t.x != home.x || t.y != home.y);
  const bool free = Free(t);
  m.away[row] = (m.away[row] & ~bit) | (away ? bit : 0u);
  m.open[row] = (m.open[row] & ~bit) | (free ? bit : 0u);
  m.slideInto[row] = (m.slideInto[row] & ~bit) | (free && t.kind != CELL_SPAWN ? bit : 0u);
  m.emptySpawn[row] = (m.emptySpawn[row] & ~bit) | (EmptySpawn(t) ? bit : 0u);
}

void ComputeMasks(FallMasks& m, const Board& b) {
  const std::span<const Cell, kCells> cells = b.Cells();
  for (int r = 0; r < kRows; ++r) {
    const int homeY = b.boardTop + kCellPitch * r;
    uint32_t a = 0, o = 0, s = 0, e = 0;
    for (int c = 0; c < kColumns; ++c) {
      const Cell& t = cells[CellIndex(c, r)];
      const bool home = t.x == b.boardLeft + kCellPitch * c && t.y == homeY;
      const bool free = Free(t);
      a |= static_cast<uint32_t>(Movable(t) && !home) << c;
      o |= static_cast<uint32_t>(free) << c;
      s |= static_cast<uint32_t>(free && t.kind != CELL_SPAWN) << c;
      e |= static_cast<uint32_t>(EmptySpawn(t)) << c;
    }
    m.away[r] = a;
    m.open[r] = o;
    m.slideInto[r] = s;
    m.emptySpawn[r] = e;
  }
  m.revision = b.Revision();
  m.valid = true;
}

}  // namespace

void RefillSpawnCells(GameState& g) {
  auto fill = [&g](int column, int row) {
    const DrawnPiece drawn = DrawPiece(g);
    Cell& cell = g.board.CellAt(column, row);
    cell.piece = drawn.kind;
    cell.bonus = drawn.bonus;
  };
  FallMasks& m = g.fall;
  if (!m.Holds(g.board)) {
    for (int i = 0; i < kCells; ++i)
      if (EmptySpawn(g.board.Cells()[i])) fill(i % kColumns, i / kColumns);
    return;
  }
  // Gravity's masks name the empty spawn cells; they are filled in the same order, and the
  // masks follow.
  for (int r = 0; r < kRows; ++r) {
    for (uint32_t bits = m.emptySpawn[r]; bits != 0; bits &= bits - 1) {
      const int c = std::countr_zero(bits);
      fill(c, r);
      UpdateMasks(m, g.board, c, r);
    }
  }
  m.revision = g.board.Revision();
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
  // Only the cells of the masks and the ones beside an open cell below can move; the
  // others are left alone, in the same row-by-row, left-to-right order.
  FallMasks& m = g.fall;
  if (!m.Holds(b)) ComputeMasks(m, view);
  uint32_t* away = m.away;
  constexpr uint32_t kRowBits = (1u << kColumns) - 1;
  bool moved = false;
  for (int r = 0; r < kRows; ++r) {
    // The open cells of the row below. While this row is visited only its own moves fill
    // them (the bits are cleared then), and nothing empties them.
    const uint32_t openBelow = r < kRows - 1 ? m.open[r + 1] : 0;
    uint32_t slideOpen = r < kRows - 1 ? m.slideInto[r + 1] : 0;
    uint32_t todo = (away[r] | openBelow | slideOpen << 1 | slideOpen >> 1) & kRowBits;
    const int homeY = b.boardTop + kCellPitch * r;
    while (todo != 0) {
      const int c = std::countr_zero(todo);
      todo &= todo - 1;
      const Cell& cell = view.CellAt(c, r);
      const int homeX = b.boardLeft + kCellPitch * c;
      if (!Movable(cell)) continue;
      if (cell.x != homeX || cell.y != homeY) {
        Cell& moving = b.CellAt(c, r);
        MoveToward(moving.x, homeX, speed, g.quakeActive);
        MoveToward(moving.y, homeY, speed, g.quakeActive);
        if (moving.x == homeX && moving.y == homeY) away[r] &= ~(1u << c);
        moved = true;
        continue;
      }
      if (r == kRows - 1) continue;  // the bottom row only brings its pieces home
      const Cell& below = view.CellAt(c, r + 1);
      if (below.lock == 0 && below.kind != CELL_HOLE && below.piece == 0 &&
          below.bonus != BONUS_TRASH) {
        MoveInto(b, c, r, c, r + 1);
        slideOpen &= ~(1u << c);
        UpdateMasks(m, view, c, r);
        UpdateMasks(m, view, c, r + 1);
        moved = true;
        continue;
      }
      if (!(below.kind == CELL_HOLE || below.piece != 0 || below.bonus == BONUS_TRASH)) continue;
      const bool openLeft = c > 0 && ((slideOpen >> (c - 1)) & 1u) != 0;
      const bool openRight = c < kColumns - 1 && ((slideOpen >> (c + 1)) & 1u) != 0;
      if (!openLeft && !openRight) continue;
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
        UpdateMasks(m, view, c, r);
        UpdateMasks(m, view, c + side, r + 1);
        moved = true;
      }
    }
  }
  m.revision = b.Revision();
  return moved;
}
