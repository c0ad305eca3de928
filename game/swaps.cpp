// Selection, swaps and their animation, and the search for possible moves.
#include <bit>
#include <cstdlib>
#include <utility>

#include "game/rules.h"

int KeyDirection(int keyCode) {
  switch (keyCode) {
    case kKeyLeft:
      return DIR_LEFT;
    case kKeyRight:
      return DIR_RIGHT;
    case kKeyUp:
      return DIR_UP;
    case kKeyDown:
      return DIR_DOWN;
    default:
      return -1;
  }
}

CellPos Step(CellPos from, int direction) {
  switch (direction) {
    case DIR_LEFT:
      return {from.column - 1, from.row};
    case DIR_RIGHT:
      return {from.column + 1, from.row};
    case DIR_UP:
      return {from.column, from.row - 1};
    default:
      return {from.column, from.row + 1};
  }
}

bool CanSelect(const GameState& g, int column, int row) {
  if (!OnBoard(column, row)) return false;
  const Cell& cell = g.board.CellAt(column, row);
  return cell.piece != 0 && IsPlayable(cell) && cell.lock == 0 && cell.bonus != BONUS_TRASH &&
         !g.falling;
}

namespace {

bool PairTest(const Board& b, int ac, int ar, int bc, int br, int kind, bool multicolor) {
  if (!OnBoard(ac, ar) || !OnBoard(bc, br)) return false;
  const Cell& a = b.CellAt(ac, ar);
  const Cell& o = b.CellAt(bc, br);
  if (!IsPlayable(a) || !IsPlayable(o)) return false;
  if (multicolor)
    return a.piece == o.piece || a.bonus == BONUS_MULTICOLOR || o.bonus == BONUS_MULTICOLOR;
  return (a.piece == kind || a.bonus == BONUS_MULTICOLOR) &&
         (o.piece == kind || o.bonus == BONUS_MULTICOLOR);
}

bool Swappable(const Cell& cell) {
  return IsPlayable(cell) && cell.piece != 0 && cell.lock == 0;
}

}  // namespace

bool WouldMatch(const Board& b, int fc, int fr, int tc, int tr, int d) {
  if (!OnBoard(fc, fr) || !OnBoard(tc, tr)) return false;
  const Cell& from = b.CellAt(fc, fr);
  if (!Swappable(from) || !Swappable(b.CellAt(tc, tr))) return false;
  const int k = from.piece;
  const bool w = from.bonus == BONUS_MULTICOLOR;
  const int c = tc, r = tr;
  const bool horizontal = d == DIR_LEFT || d == DIR_RIGHT;
  if (d == DIR_LEFT && PairTest(b, c - 1, r, c - 2, r, k, w)) return true;
  if (d == DIR_RIGHT && PairTest(b, c + 1, r, c + 2, r, k, w)) return true;
  if (d == DIR_UP && PairTest(b, c, r - 1, c, r - 2, k, w)) return true;
  if (d == DIR_DOWN && PairTest(b, c, r + 1, c, r + 2, k, w)) return true;
  if (horizontal && PairTest(b, c, r - 1, c, r + 1, k, w)) return true;
  if (!horizontal && PairTest(b, c - 1, r, c + 1, r, k, w)) return true;
  if (horizontal && PairTest(b, c, r - 1, c, r - 2, k, w)) return true;
  if (horizontal && PairTest(b, c, r + 1, c, r + 2, k, w)) return true;
  if (!horizontal && PairTest(b, c - 1, r, c - 2, r, k, w)) return true;
  if (!horizontal && PairTest(b, c + 1, r, c + 2, r, k, w)) return true;
  return false;
}

bool StartSwap(GameState& g, GameEvents& ev, int keyCode) {
  Board& b = g.board;
  if (b.swapping || !g.hasSelection) return false;
  const int d = KeyDirection(keyCode);
  if (d < 0) return false;
  const CellPos target = Step(g.selected, d);
  if (!OnBoard(target.column, target.row)) return false;
  const Cell& t = std::as_const(b).CellAt(target.column, target.row);
  if (!Swappable(t) || t.bonus == BONUS_TRASH) return false;
  const bool legal =
      WouldMatch(b, g.selected.column, g.selected.row, target.column, target.row, d) ||
      WouldMatch(b, target.column, target.row, g.selected.column, g.selected.row, Opposite(d));
  b.revert = !legal;
  b.swapFrom = g.selected;
  b.swapTo = target;
  for (bool& a : b.arrived) a = false;
  b.swapping = true;
  ev.PlaySound("elem_exchange");
  return legal;
}

namespace {

void MoveCoordinate(int32_t& value, int target, bool& arrived) {
  if (arrived) return;
  const int distance = target - value;
  if (std::abs(distance) < 5)
    value = target;
  else
    value += distance > 0 ? 5 : -5;
  if (value == target) arrived = true;
}

void ExchangeContents(Board& b, CellPos p, CellPos q) {
  Cell& a = b.CellAt(p.column, p.row);
  Cell& o = b.CellAt(q.column, q.row);
  std::swap(a.piece, o.piece);
  std::swap(a.bonus, o.bonus);
  Point ha = b.HomePosition(p.column, p.row), ho = b.HomePosition(q.column, q.row);
  a.x = ha.x;
  a.y = ha.y;
  o.x = ho.x;
  o.y = ho.y;
}

}  // namespace

bool StepSwap(GameState& g) {
  Board& b = g.board;
  if (!b.swapping) return false;
  Cell& first = b.CellAt(b.swapFrom.column, b.swapFrom.row);
  Cell& second = b.CellAt(b.swapTo.column, b.swapTo.row);
  const Point toHome = b.HomePosition(b.swapTo.column, b.swapTo.row);
  const Point fromHome = b.HomePosition(b.swapFrom.column, b.swapFrom.row);
  MoveCoordinate(first.x, toHome.x, b.arrived[0]);
  MoveCoordinate(first.y, toHome.y, b.arrived[1]);
  MoveCoordinate(second.x, fromHome.x, b.arrived[2]);
  MoveCoordinate(second.y, fromHome.y, b.arrived[3]);
  if (b.arrived[0] && b.arrived[1] && b.arrived[2] && b.arrived[3]) {
    if (b.revert) {
      std::swap(b.swapFrom, b.swapTo);
      ExchangeContents(b, b.swapFrom, b.swapTo);
      for (bool& a : b.arrived) a = false;
      b.revert = false;
    } else {
      ExchangeContents(b, b.swapFrom, b.swapTo);
      g.hasSelection = false;
      b.swapping = false;
      if (!g.mouseSwap) g.cursor = b.swapTo;
    }
  }
  return b.swapping;
}

namespace {

// WouldMatch over a copy of the board with a two-cell border of holes, so that the pair
// tests need no bounds checks. It gives exactly WouldMatch's answers; the move search runs
// it eight times per cell on every board that comes to rest.
struct MoveGrid {
  static constexpr int kPad = 2;
  static constexpr int kWidth = kColumns + 2 * kPad;
  static constexpr int kHeight = kRows + 2 * kPad;
  int8_t inPlay[kWidth * kHeight] = {};
  int8_t movable[kWidth * kHeight] = {};
  int8_t multi[kWidth * kHeight] = {};
  int8_t piece[kWidth * kHeight] = {};

  static int At(int c, int r) { return (r + kPad) * kWidth + c + kPad; }

  explicit MoveGrid(const Board& b) {
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kColumns; ++c) {
        const Cell& cell = b.CellAt(c, r);
        const int i = At(c, r);
        inPlay[i] = IsPlayable(cell);
        movable[i] = inPlay[i] && cell.piece != 0 && cell.lock == 0;
        multi[i] = cell.bonus == BONUS_MULTICOLOR;
        piece[i] = static_cast<int8_t>(cell.piece);
      }
  }

  bool Pair(int a, int o, int k, bool w) const {
    if (!inPlay[a] || !inPlay[o]) return false;
    if (w) return piece[a] == piece[o] || multi[a] || multi[o];
    return (piece[a] == k || multi[a]) && (piece[o] == k || multi[o]);
  }

  // from and to are grid indices of neighbours; d is the direction from -> to.
  bool Would(int from, int to, int d) const {
    if (!movable[from] || !movable[to]) return false;
    const int k = piece[from];
    const bool w = multi[from];
    const int L = -1, R = 1, U = -kWidth, D = kWidth;
    if (d == DIR_LEFT && Pair(to + L, to + 2 * L, k, w)) return true;
    if (d == DIR_RIGHT && Pair(to + R, to + 2 * R, k, w)) return true;
    if (d == DIR_UP && Pair(to + U, to + 2 * U, k, w)) return true;
    if (d == DIR_DOWN && Pair(to + D, to + 2 * D, k, w)) return true;
    if (d <= DIR_RIGHT) {
      return Pair(to + U, to + D, k, w) || Pair(to + U, to + 2 * U, k, w) ||
             Pair(to + D, to + 2 * D, k, w);
    }
    return Pair(to + L, to + R, k, w) || Pair(to + L, to + 2 * L, k, w) ||
           Pair(to + R, to + 2 * R, k, w);
  }
};

// The cells of each row (one bit a column) that may have a move: a piece that, swapped
// with a neighbour, may make a line, or whose neighbour may. For a piece of kind k, the
// lines through its new cell are found with bit masks of the cells of kind k or MULTICOLOR
// for all columns at once; MULTICOLOR pieces and their neighbours are always taken, and a
// board with kinds the masks do not cover is taken whole. The search tests only these.
void CellsWithMoves(const MoveGrid& grid, uint32_t (&cells)[kRows]) {
  constexpr int kKinds = 16;
  constexpr uint32_t kAll = (1u << kColumns) - 1;
  uint32_t movable[kRows] = {}, multi[kRows] = {}, inPlay[kRows] = {};
  uint32_t kindRows[kKinds][kRows] = {};
  uint32_t kinds = 0;
  bool otherKinds = false;
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      const int i = MoveGrid::At(c, r);
      const uint32_t bit = 1u << c;
      if (grid.movable[i]) movable[r] |= bit;
      if (grid.multi[i]) multi[r] |= bit;
      if (!grid.inPlay[i]) continue;
      inPlay[r] |= bit;
      const int k = grid.piece[i];
      if (k > 0 && k < kKinds) {
        kindRows[k][r] |= bit;
        kinds |= 1u << k;
      } else if (k != 0) {
        otherKinds = true;
      }
    }
  }
  if (otherKinds) {
    for (uint32_t& row : cells) row = kAll;
    return;
  }
  auto at = [](const uint32_t(&rows)[kRows], int r) { return r >= 0 && r < kRows ? rows[r] : 0u; };
  // moveFrom[d][r]: the pieces (not MULTICOLOR) that may make a line moved one cell in d.
  uint32_t moveFrom[4][kRows] = {};
  for (uint32_t left = kinds; left != 0; left &= left - 1) {
    const uint32_t(&own)[kRows] = kindRows[std::countr_zero(left)];
    uint32_t match[kRows];  // in play and of this kind or MULTICOLOR
    for (int r = 0; r < kRows; ++r) match[r] = inPlay[r] & (own[r] | multi[r]);
    for (int r = 0; r < kRows; ++r) {
      const uint32_t pieces = own[r] & movable[r] & ~multi[r];
      if (pieces == 0) continue;
      const uint32_t m0 = match[r], up1 = at(match, r - 1), up2 = at(match, r - 2),
                     up3 = at(match, r - 3), dn1 = at(match, r + 1), dn2 = at(match, r + 2),
                     dn3 = at(match, r + 3);
      // Across: the new cell is one column over; a line runs on beyond it or crosses it.
      const uint32_t right = (m0 >> 2 & m0 >> 3) | (up1 >> 1 & dn1 >> 1) | (up1 >> 1 & up2 >> 1) |
                             (dn1 >> 1 & dn2 >> 1);
      const uint32_t leftward = (m0 << 2 & m0 << 3) | (up1 << 1 & dn1 << 1) |
                                (up1 << 1 & up2 << 1) | (dn1 << 1 & dn2 << 1);
      // Down and up: the new cell is one row over.
      const uint32_t down =
          (dn2 & dn3) | (dn1 << 1 & dn1 >> 1) | (dn1 << 1 & dn1 << 2) | (dn1 >> 1 & dn1 >> 2);
      const uint32_t upward =
          (up2 & up3) | (up1 << 1 & up1 >> 1) | (up1 << 1 & up1 << 2) | (up1 >> 1 & up1 >> 2);
      moveFrom[DIR_LEFT][r] |= pieces & movable[r] << 1 & leftward;
      moveFrom[DIR_RIGHT][r] |= pieces & movable[r] >> 1 & right;
      moveFrom[DIR_UP][r] |= pieces & at(movable, r - 1) & upward;
      moveFrom[DIR_DOWN][r] |= pieces & at(movable, r + 1) & down;
    }
  }
  for (int r = 0; r < kRows; ++r) {
    // A cell has a move when it moves, or when its neighbour moves into it.
    uint32_t any = moveFrom[DIR_LEFT][r] | moveFrom[DIR_RIGHT][r] | moveFrom[DIR_UP][r] |
                   moveFrom[DIR_DOWN][r];
    any |= moveFrom[DIR_LEFT][r] >> 1 | moveFrom[DIR_RIGHT][r] << 1;
    any |= at(moveFrom[DIR_UP], r + 1) | at(moveFrom[DIR_DOWN], r - 1);
    const uint32_t near =
        multi[r] | multi[r] << 1 | multi[r] >> 1 | at(multi, r - 1) | at(multi, r + 1);
    cells[r] = (any | near) & kAll;
  }
}

}  // namespace

int ListMoves(const Board& b, SwapPair (&moves)[kMaxMoves]) {
  const MoveGrid grid(b);
  static const int offsets[4] = {-1, 1, -MoveGrid::kWidth, MoveGrid::kWidth};
  uint32_t candidates[kRows];
  CellsWithMoves(grid, candidates);
  int n = 0;
  for (int r = 0; r < kRows && n < kMaxMoves; ++r) {
    for (uint32_t bits = candidates[r]; bits != 0 && n < kMaxMoves; bits &= bits - 1) {
      const int c = std::countr_zero(bits);
      const int from = MoveGrid::At(c, r);
      if (!grid.movable[from]) continue;  // every test of this cell needs it movable
      for (int d : {DIR_LEFT, DIR_RIGHT, DIR_UP, DIR_DOWN}) {
        const int to = from + offsets[d];
        if (grid.Would(from, to, d) || grid.Would(to, from, Opposite(d))) {
          moves[n++] = SwapPair{{c, r}, Step({c, r}, d)};
          break;
        }
      }
    }
  }
  return n;
}

SwapPair FindMoves(GameState& g) {
  SwapPair moves[kMaxMoves];
  const int n = ListMoves(g.board, moves);
  if (n == 0) return SwapPair{};
  if (n == 1) return moves[0];
  return moves[g.rng.Range(n)];
}
