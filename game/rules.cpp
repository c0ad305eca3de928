/*
 * Runs the board of a level: fills it, checks and animates swaps, marks and removes lines, lets
 * pieces fall, and scores and ends the level. The functions advance a shared GameState in small
 * steps and report sounds, texts and the end of the level through GameEvents. Marks are the link
 * between stages: DetectMatches and Explode set them, RemoveMarked acts on them, StepQuake shakes
 * the cells that carry them, and StepRemovalPause or CheckLevelEnd clears them. The outcome is
 * decided only on a board where nothing falls, nothing is being removed and no line is left.
 */
#include "game/rules.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "base/log.h"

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
      // Callers test for a negative direction, so a key that is no arrow must not map to one of
      // the four values.
      return -1;
  }
}

int DirectionKey(int direction) {
  // The table is indexed by the DIR_ values, so its order must follow theirs.
  static const int keys[4] = {kKeyLeft, kKeyRight, kKeyUp, kKeyDown};
  return direction >= 0 && direction < 4 ? keys[direction] : 0;
}

// Does not check the board's edges: a step left from column 0 gives column -1, and the caller has
// to test the result with OnBoard. A direction other than left, right or up counts as down.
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

// Counts a kind at its first slot and skips empty slots (0), so slots 3, 3, 5, 0 give 2. DrawPiece
// and FillBoard need this number to know whether two draws can differ at all.
int DistinctLevelPieces(const Board& board) {
  int distinct = 0;
  for (int i = 0; i < kLevelPieceSlots; ++i) {
    int kind = board.levelPieces[i];
    if (kind == 0) continue;
    bool seen = false;
    for (int j = 0; j < i; ++j) seen = seen || board.levelPieces[j] == kind;
    if (!seen) ++distinct;
  }
  return distinct;
}

// ---- Drawing pieces -------------------------------------------------------------------

DrawnPiece DrawPiece(GameState& g) {
  DrawnPiece drawn;
  const int distinct = DistinctLevelPieces(g.board);
  // With no kind at all nothing can ever be accepted: the board stays empty (no draw). With
  // a single kind the history would reject it forever, so the first allowed draw is taken.
  if (distinct == 0) {
    drawn.kind = 0;
  } else {
    for (;;) {
      // Zero stands for no piece, so a draw of 0 is thrown away like a kind the level does not
      // list. Such draws do not enter the history.
      int v = g.rng.Range(12);
      bool allowed = false;
      for (int slot : g.board.levelPieces) allowed = allowed || (v != 0 && v == slot);
      if (!allowed) continue;
      bool accepted = true;
      for (int i = 0; i < g.recentCount; ++i) accepted = accepted && g.recentKinds[i] != v;
      // The history is emptied after the comparison, not before it, and a rejected draw is stored
      // too. With kinds 2 and 7 and a history of 2, 2, 7, 2, 7 both are refused; the next draw,
      // say 2, is still refused but becomes the sole entry, and then a 7 is accepted. Without the
      // reset the loop would not end.
      if (g.recentCount == 5) g.recentCount = 0;
      g.recentKinds[g.recentCount++] = v;
      if (accepted || distinct < 2) {
        drawn.kind = v;
        break;
      }
    }
  }
  // ChooseBonus clears bonusReady, so a ready bonus goes to one draw and the following ones carry
  // 0 until the bonus clock has run again.
  drawn.bonus = g.bonusReady ? ChooseBonus(g) : 0;
  return drawn;
}

namespace {

// Keeps the tutorial board free of ready lines by refusing a kind that a direct neighbour already
// has. The first level kind is also kept out of columns 4 and up in rows 0 to 6, where FillBoard
// places three pieces of it by hand. Neighbours not filled yet hold 0 and refuse no real kind.
bool TutorialRejects(const GameState& g, int c, int r, int kind) {
  const Board& b = g.board;
  if (r < 7 && c > 3 && kind == b.levelPieces[0]) return true;
  if (c < kColumns - 1 && b.CellAt(c + 1, r).piece == kind) return true;
  if (c > 0 && b.CellAt(c - 1, r).piece == kind) return true;
  if (r < kRows - 1 && b.CellAt(c, r + 1).piece == kind) return true;
  if (r > 0 && b.CellAt(c, r - 1).piece == kind) return true;
  return false;
}

// Bound on redraws for one cell of the initial fill. A level with at least two kinds never
// comes near it; it only keeps a mis-made level (one kind, or neighbours of every kind on the
// tutorial board) from hanging the game.
constexpr int kFillAttempts = 10000;

}  // namespace

// Works from the bottom right to the top left. Locked cells get a piece at once, as nothing can
// fall into them; open cells get one only on the tutorial board. Cells that already hold a piece
// keep it, and holes stay empty.
void FillBoard(GameState& g) {
  Board& b = g.board;
  const bool tutorial = g.IsTutorial();
  // The redraw below waits for a kind other than the last candidate, which with fewer than two
  // kinds would never come.
  const bool canDiffer = DistinctLevelPieces(b) >= 2;
  for (int r = kRows - 1; r >= 0; --r) {
    for (int c = kColumns - 1; c >= 0; --c) {
      Cell& cell = b.CellAt(c, r);
      if (cell.kind != CELL_HOLE && cell.piece == 0) {
        for (int attempt = 0;; ++attempt) {
          int kind = DrawPiece(g).kind;
          while (canDiffer && kind == g.lastCandidate) kind = DrawPiece(g).kind;
          // The last candidate is kept in the game state, so two cells filled one after the other
          // are compared as well, not just two attempts for the same cell.
          g.lastCandidate = kind;
          if (cell.lock != 0) {
            cell.piece = kind;
            break;
          }
          if (!tutorial) break;  // drawn and discarded: pieces fall in from the spawn cells
          // Once the attempts are used up the piece is taken even where it touches its own kind,
          // which ends the loop.
          if (attempt < kFillAttempts && TutorialRejects(g, c, r, kind)) continue;
          cell.piece = kind;
          break;
        }
      }
      // Holes and empty cells get their home position too, since the gravity step compares
      // positions before it looks at what a cell holds.
      Point home = b.HomePosition(c, r);
      cell.x = home.x;
      cell.y = home.y;
    }
  }
  // Lays out the tutorial's first move: moving the piece at column 7, row 3 down one row completes
  // columns 5 to 7 of row 4. These cells are overwritten after the fill, so the neighbour test
  // does not apply to them.
  if (tutorial) {
    b.CellAt(5, 4).piece = b.levelPieces[0];
    b.CellAt(6, 4).piece = b.levelPieces[0];
    b.CellAt(7, 3).piece = b.levelPieces[0];
  }
}

// ---- Selection and swaps ----------------------------------------------------------------

bool CanSelect(const GameState& g, int column, int row) {
  if (!OnBoard(column, row)) return false;
  const Cell& cell = g.board.CellAt(column, row);
  // No piece can be picked while others fall, because its cell could be emptied or refilled before
  // the swap starts.
  return cell.piece != 0 && IsPlayable(cell) && cell.lock == 0 && cell.bonus != BONUS_TRASH &&
         !g.falling;
}

namespace {

// Spawn cells are outside play although they hold pieces: those wait to drop in and count neither
// for lines nor for swaps. Broken cells remain in play.
bool InPlay(const Cell& cell) {
  return cell.kind != CELL_HOLE && cell.kind != CELL_SPAWN;
}

// Tests whether two cells would make a line of three with a piece put next to them. A plain piece
// needs both to be of its kind or MULTICOLOR. A MULTICOLOR piece takes on the kind of the others,
// so there the two must agree with each other, or one of them be MULTICOLOR too.
bool PairTest(const Board& b, int ac, int ar, int bc, int br, int kind, bool multicolor) {
  if (!OnBoard(ac, ar) || !OnBoard(bc, br)) return false;
  const Cell& a = b.CellAt(ac, ar);
  const Cell& o = b.CellAt(bc, br);
  if (!InPlay(a) || !InPlay(o)) return false;
  if (multicolor)
    return a.piece == o.piece || a.bonus == BONUS_MULTICOLOR || o.bonus == BONUS_MULTICOLOR;
  return (a.piece == kind || a.bonus == BONUS_MULTICOLOR) &&
         (o.piece == kind || o.bonus == BONUS_MULTICOLOR);
}

bool Swappable(const Cell& cell) {
  return InPlay(cell) && cell.piece != 0 && cell.lock == 0;
}

}  // namespace

// Tells whether the piece at (fc, fr) would complete a line of three at (tc, tr), reading the
// board as it is before the swap. For a move right from (2, 5) to (3, 5) the pairs are (4, 5) with
// (5, 5), then in column 3 rows 4 and 6, rows 4 and 3, and rows 6 and 7. The pair back towards
// column 2 is left out because the piece comes from there. It judges one piece, so a swap needs a
// second call with the ends exchanged.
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

// Starts the slide of the selected piece towards its neighbour and returns whether the swap makes
// a line. False has two meanings: nothing was started, or an illegal swap was started that will
// slide back; b.swapping tells them apart.
bool StartSwap(GameState& g, GameEvents& ev, int keyCode) {
  Board& b = g.board;
  if (b.swapping || !g.hasSelection) return false;
  const int d = KeyDirection(keyCode);
  if (d < 0) return false;
  const CellPos target = Step(g.selected, d);
  if (!OnBoard(target.column, target.row)) return false;
  const Cell& t = b.CellAt(target.column, target.row);
  if (!Swappable(t) || t.bonus == BONUS_TRASH) return false;
  // Either piece may complete the line, so the neighbour's move in the opposite direction counts
  // as well.
  const bool legal =
      WouldMatch(b, g.selected.column, g.selected.row, target.column, target.row, d) ||
      WouldMatch(b, target.column, target.row, g.selected.column, g.selected.row, Opposite(d));
  b.revert = !legal;
  b.swapFrom = g.selected;
  b.swapTo = target;
  // The flags still hold the previous swap's arrivals; left set, they would make the new swap end
  // on its first step without any movement.
  for (bool& a : b.arrived) a = false;
  b.swapping = true;
  ev.PlaySound("elem_exchange");
  return legal;
}

namespace {

// Moves 5 pixels a call and snaps when less than 5 remain, so a distance of 12 takes steps of 5, 5
// and 2. Once arrived is set, the coordinate is left alone while the others catch up.
void MoveCoordinate(int32_t& value, int target, bool& arrived) {
  if (arrived) return;
  const int distance = target - value;
  if (std::abs(distance) < 5)
    value = target;
  else
    value += distance > 0 ? 5 : -5;
  if (value == target) arrived = true;
}

// Only piece and bonus change places; kind and lock belong to the cell and stay. Both cells return
// to their own home positions, which looks seamless because each piece has just slid to the other
// cell's home.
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

// Moves both pieces a step and exchanges the cell contents only when all four coordinates have
// arrived; until then the cells still hold their old pieces. Returns true while the swap goes on.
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
      // An illegal swap is carried out for real at the far end and then run again with the ends
      // reversed. The second arrival takes the branch below, exchanges the contents back and ends
      // the swap, so revert has to be cleared here or the pieces would go to and fro forever.
      std::swap(b.swapFrom, b.swapTo);
      ExchangeContents(b, b.swapFrom, b.swapTo);
      for (bool& a : b.arrived) a = false;
      b.revert = false;
    } else {
      ExchangeContents(b, b.swapFrom, b.swapTo);
      g.hasSelection = false;
      b.swapping = false;
      // After a legal swap the cursor follows the moved piece; after a reverted one swapTo is the
      // starting cell again, so the cursor stays where it was.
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
  // Two cells are enough: a movable target lies on the board, and the tests look at most two cells
  // past it. Border entries stay zero, so they are neither in play nor movable.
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
        inPlay[i] = InPlay(cell);
        movable[i] = inPlay[i] && cell.piece != 0 && cell.lock == 0;
        multi[i] = cell.bonus == BONUS_MULTICOLOR;
        piece[i] = static_cast<int8_t>(cell.piece);
      }
  }

  // Must stay in step with PairTest, as Would must with WouldMatch; the hints and the test for
  // remaining moves would otherwise disagree with the swaps that StartSwap accepts.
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
    // Relies on left and right being the two lowest DIR_ values; up and down fall through to the
    // sideways pairs.
    if (d <= DIR_RIGHT) {
      return Pair(to + U, to + D, k, w) || Pair(to + U, to + 2 * U, k, w) ||
             Pair(to + D, to + 2 * D, k, w);
    }
    return Pair(to + L, to + R, k, w) || Pair(to + L, to + 2 * L, k, w) ||
           Pair(to + R, to + 2 * R, k, w);
  }
};

}  // namespace

// Lists at most one swap for a cell, the first that works in the order left, right, up, down. A
// swap may appear twice, once from each of its ends, so the number is not that of distinct moves.
// CheckLevelEnd only needs it to be above 0.
int ListMoves(const Board& b, SwapPair (&moves)[kMaxMoves]) {
  const MoveGrid grid(b);
  static const int offsets[4] = {-1, 1, -MoveGrid::kWidth, MoveGrid::kWidth};
  int n = 0;
  for (int r = 0; r < kRows && n < kMaxMoves; ++r) {
    for (int c = 0; c < kColumns && n < kMaxMoves; ++c) {
      const int from = MoveGrid::At(c, r);
      if (!grid.movable[from]) continue;  // every test of this cell needs it movable
      for (int d : {DIR_LEFT, DIR_RIGHT, DIR_UP, DIR_DOWN}) {
        const int to = from + offsets[d];
        if (grid.Would(from, to, d) || grid.Would(to, from, Opposite(d))) {
          // The swap is stored from the cell being visited even when it is the neighbour's piece
          // that completes the line.
          moves[n++] = SwapPair{{c, r}, Step({c, r}, d), 0};
          break;
        }
      }
    }
  }
  return n;
}

// True when the board is byte for byte the one CheckLevelEnd last found without lines. Pixel
// positions are part of the comparison, so a piece that is still on its way makes the boards
// differ.
bool IsQuietBoard(const GameState& g) {
  if (g.quietThisStep) return true;
  return g.quietValid && std::memcmp(g.quietCells, g.board.cells, sizeof g.quietCells) == 0;
}

SwapPair FindMoves(GameState& g) {
  SwapPair moves[kMaxMoves];
  const int n = ListMoves(g.board, moves);
  // No random number is drawn for zero or one move. CheckLevelEnd repeats this rule to keep the
  // sequence of random numbers the same, so the two must change together.
  if (n == 0) return SwapPair{};
  if (n == 1) return moves[0];
  return moves[g.rng.Range(n)];
}

// ---- Matching and removal ---------------------------------------------------------------

namespace {

// A lock does not stop a run: locked pieces take part in lines, which is how RemoveMarked gets to
// open them.
bool StopsRun(const Cell& cell) {
  return cell.bonus == BONUS_TRASH || cell.kind == CELL_SPAWN || cell.kind == CELL_HOLE;
}

struct RunScan {
  Board& board;
  GameState* game;  // null: no effects
  CellPos bomb;

  void Mark(int c, int r, const Cell& cell, int runKind) {
    board.MarkAt(c, r) = 1;
    if (!game || cell.piece != runKind) return;
    // StartQuake scans the same board again in the middle of this scan, but with effects off, so a
    // quake piece cannot start another quake from there.
    if (cell.bonus == BONUS_QUAKE) StartQuake(*game);
    // The last bomb found is kept and set off after the scan; Explode reaches further bombs from
    // it.
    if (cell.bonus == BONUS_BOMB) bomb = {c, r};
  }

  // One straight run from (c, r) in steps of (dc, dr).
  void Run(int c, int r, int dc, int dr, int minLength) {
    // Testing the far end first spares the loop below its bounds checks, since the start is on the
    // board and the run is straight.
    const int lastC = c + dc * (minLength - 1), lastR = r + dr * (minLength - 1);
    if (!OnBoard(lastC, lastR)) return;
    // The run takes its kind from the first cell that is not MULTICOLOR. With a minimum of 3,
    // MULTICOLOR, 4, 4 gives kind 4 and a count of 3, a line; three MULTICOLOR cells leave the
    // kind at 0 and make none.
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
    // Marks from the start again and goes on past the minimum length, so 4, 4, 4, MULTICOLOR, 4 is
    // marked in full. Later starts inside the same line set the same marks again, which does no
    // harm.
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
    for (int r = 0; r < kRows; ++r) {
      for (int c = 0; c < kColumns; ++c) {
        const Cell& cell = board.CellAt(c, r);
        if (cell.kind == CELL_HOLE) continue;
        if (cell.piece == 0) {
          // Trash has no piece and cannot join a line. It is marked on its own once it has reached
          // the bottom row or rests on a hole, and so leaves the board.
          if (cell.bonus == BONUS_TRASH &&
              (r == kRows - 1 || board.CellAt(c, r + 1).kind == CELL_HOLE))
            board.MarkAt(c, r) = 1;
          continue;
        }
        // Looking right and down is enough, as a line is found from its left or upper end.
        Run(c, r, 1, 0, minLength);
        Run(c, r, 0, 1, minLength);
      }
    }
  }
};

}  // namespace

// Adds marks to those already set, so the caller clears old ones first. The explosion waits until
// the scan is over because it widens the finished marks by the bomb's surroundings.
void DetectMatches(GameState& g, int minLength, bool withEffects) {
  RunScan scan{g.board, withEffects ? &g : nullptr, {}};
  scan.Scan(minLength);
  if (withEffects && scan.bomb.IsSet()) Explode(g, scan.bomb.column, scan.bomb.row);
}

// Marks lines on a bare board, without a game to start quakes or explosions in.
void DetectRuns(Board& board, int minLength) {
  RunScan scan{board, nullptr, {}};
  scan.Scan(minLength);
}

// Takes what the marked cells hold and wears down their locks and ground, one stage a removal. The
// marks stay set until StepRemovalPause clears them, so a second call before that would wear the
// same cells again. The x2 and x3 counts gathered here are used and reset by ScoreRemoval.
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
          // The gain is capped at the level limit but never lowers the counter. In an arcade level
          // with limit 100, a counter of 90 becomes 100, not 115; a counter already above 100 is
          // left as it is.
          if (counter > g.levelLimit) counter = g.levelLimit;
          if (counter > g.levelCounter) g.levelCounter = counter;
          ev.PlaySound("time_move");
          break;
        }
        case BONUS_QUAKE:
        case BONUS_TRASH:
          // Cleared here because a locked cell keeps its bonus below, and a quake piece would
          // start its quake again with the next line.
          cell.bonus = 0;
          break;
        default:
          break;
      }
      // A locked piece survives the removal and loses one stage of its lock instead. With lock 2
      // it takes two removals to free the piece and a third to remove it.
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
      // Double ground first becomes normal, then broken, and only the second step lowers
      // cellsToClear. Broken ground changes no more, so a cell cannot be counted twice.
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
      // The score popup appears at the first removed cell in row order, while the combo text uses
      // the last one, returned in the result.
      if (!anchored) {
        g.popupAnchor = {c, r};
        anchored = true;
      }
      // Stopping the sound first restarts it for each cell, so the removal is heard as one burst
      // ending with the last cell.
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

// Holds the game for a moment after a removal. From 0, thirteen calls add 100 and return true; the
// fourteenth finds 1300, clears the marks and ends the pause. The test is for equality, so the
// step must divide 1300.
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

// Feeds the board from its spawn cells. With no level kinds the draw gives 0 and the cell stays
// empty.
void RefillSpawnCells(GameState& g) {
  for (Cell& cell : g.board.cells) {
    if (cell.kind != CELL_SPAWN || cell.piece != 0) continue;
    DrawnPiece drawn = DrawPiece(g);
    cell.piece = drawn.kind;
    cell.bonus = drawn.bonus;
  }
}

// ---- Gravity ------------------------------------------------------------------------

namespace {

bool Blocking(const Cell& cell) {
  return cell.kind == CELL_HOLE || cell.kind == CELL_SPAWN || cell.lock != 0;
}

// With `always` the step is not shortened near the target, so it arrives exactly only if the speed
// divides the distance. The quake uses it with a speed of 1, which does.
void MoveToward(int32_t& value, int target, int speed, bool always) {
  const int distance = target - value;
  if (distance == 0) return;
  if (!always && std::abs(distance) <= speed)
    value = target;
  else
    value += distance > 0 ? speed : -speed;
}

// The piece changes cell at once, but takes the old cell's home as its position and then glides to
// the new one. It has to be at home when it moves on, or it would jump; ApplyGravity makes sure of
// that.
void MoveInto(Board& b, Cell& from, int fromColumn, int fromRow, Cell& to) {
  to.piece = from.piece;
  to.bonus = from.bonus;
  const Point home = b.HomePosition(fromColumn, fromRow);
  to.x = home.x;
  to.y = home.y;
  from.piece = 0;
  from.bonus = 0;
}

}  // namespace

// Finds the stretch of open cells around `row` through which pieces can fall. From a blocking cell
// it first walks down to the next open one. With a spawn cell in row 0, open cells in rows 1 to 5
// and a hole in row 6, rows 0 and 3 both give 0 to 5: a spawn cell above belongs to the stretch as
// its source, but one below ends it.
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

// Tells whether a loose piece in these rows could still come down. An empty range gives false:
// when the segment begins below the asking row, nothing above can feed it and a slide from the
// side is allowed.
bool HasFallingSource(const Board& b, int column, int fromRow, int toRow) {
  if (fromRow < 0) fromRow = 0;
  if (toRow > kRows - 1) toRow = kRows - 1;
  for (int r = fromRow; r <= toRow; ++r) {
    const Cell& cell = b.CellAt(column, r);
    if (cell.kind != CELL_HOLE && cell.piece != 0 && cell.lock == 0) return true;
  }
  return false;
}

// Settled means that each cell of the range holds a piece resting at its home position. An empty
// range counts as settled.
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

// Advances falling pieces by one step and returns whether any moved. Rows go from top to bottom,
// so a piece dropped into the next row is met again there and glides its first pixels in the same
// call.
bool ApplyGravity(GameState& g) {
  Board& b = g.board;
  // Slow gravity during a quake leaves the shaken pieces visibly off their places instead of
  // snapping them back at once.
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
        const Cell& t = b.CellAt(c, r + 1);
        if (t.piece == 0 && t.kind != CELL_HOLE && t.bonus != BONUS_TRASH) {
          anyOpen = true;
          // An open spawn cell can be entered from straight above but not by a sideways slide.
          if (t.kind != CELL_SPAWN) slideOpen |= 1u << c;
        }
      }
    }
    const int homeY = b.boardTop + kCellPitch * r;
    for (int c = 0; c < kColumns; ++c) {
      Cell& cell = b.CellAt(c, r);
      const int homeX = b.boardLeft + kCellPitch * c;
      const bool atHome = cell.x == homeX && cell.y == homeY;
      // At home with nothing open below there is nothing to do, whatever the cell holds.
      if (atHome && !anyOpen) continue;  // also the bottom row, which never moves
      const bool movable =
          cell.piece != 0 ? cell.lock == 0 && cell.kind != CELL_HOLE : cell.bonus == BONUS_TRASH;
      if (!movable) continue;
      // A displaced piece is only brought home in this call; it may drop into another cell once it
      // is there, which keeps the movement continuous.
      if (!atHome) {
        MoveToward(cell.x, homeX, speed, g.quakeActive);
        MoveToward(cell.y, homeY, speed, g.quakeActive);
        moved = true;
        continue;
      }
      // Row r + 1 exists here: in the bottom row anyOpen is false, so a piece at home was skipped,
      // and one off its home was dealt with just above.
      Cell& below = b.CellAt(c, r + 1);
      if (below.lock == 0 && below.kind != CELL_HOLE && below.piece == 0 &&
          below.bonus != BONUS_TRASH) {
        MoveInto(b, cell, c, r, below);
        slideOpen &= ~(1u << c);
        moved = true;
        continue;
      }
      // An empty but locked cell below neither takes the piece nor makes it slide; the piece waits
      // on it.
      if (!(below.kind == CELL_HOLE || below.piece != 0 || below.bonus == BONUS_TRASH)) continue;
      const bool openLeft = c > 0 && ((slideOpen >> (c - 1)) & 1u) != 0;
      const bool openRight = c < kColumns - 1 && ((slideOpen >> (c + 1)) & 1u) != 0;
      if (!openLeft && !openRight) continue;  // the common case of a board at rest
      auto slidePossible = [&](int side) {
        const int sc = c + side;
        if (!(side < 0 ? openLeft : openRight)) return false;
        if (cell.kind != CELL_SPAWN) {
          // A piece slides only where the side column cannot fill the gap itself. From row 4
          // towards an open cell in row 5, a loose piece in row 2 of that column's segment makes
          // it wait.
          const Segment s = ColumnSegment(b, sc, r);
          return !HasFallingSource(b, sc, s.top, r);
        }
        // A spawn cell feeds its own column first and slides sideways only when that column is
        // full and at rest.
        const Segment own = ColumnSegment(b, c, r);
        const Segment beside = ColumnSegment(b, sc, r);
        return IsColumnSettled(b, c, r, own.bottom) && !HasFallingSource(b, sc, beside.top, r);
      };
      const bool left = slidePossible(-1);
      const bool right = slidePossible(1);
      int side = 0;
      // When both sides are open they take turns, so heaps grow evenly. The toggle flips only on a
      // real choice.
      if (left && right) {
        side = g.slideToggle ? 1 : -1;
        g.slideToggle = !g.slideToggle;
      } else if (left) {
        side = -1;
      } else if (right) {
        side = 1;
      }
      if (side != 0) {
        MoveInto(b, cell, c, r, b.CellAt(c + side, r + 1));
        // Clearing the bit keeps the mask true to the board, so a later piece of this row does not
        // slide into the cell just filled.
        slideOpen &= ~(1u << (c + side));
        moved = true;
      }
    }
  }
  return moved;
}

// ---- Bonuses ------------------------------------------------------------------------

int ChooseBonus(GameState& g) {
  static const int kinds[7] = {BONUS_X2,     BONUS_X3,    BONUS_BOMB,     BONUS_MULTICOLOR,
                               BONUS_RANDOM, BONUS_QUAKE, BONUS_TIME_MOVE};
  int candidates[7];
  int n = 0;
  for (int i = 0; i < 7; ++i) {
    // A bonus qualifies when the points since the last choice reach its own threshold, the level
    // lists it and, for TIME_MOVE, this is no bonus level.
    if (g.scoreSinceBonus < g.config.scoresFor[i]) continue;
    if (kinds[i] == BONUS_TIME_MOVE && g.bonusLevel) continue;
    bool listed = false;
    for (int slot : g.board.levelBonuses) listed = listed || slot == kinds[i];
    if (listed) candidates[n++] = kinds[i];
  }
  int bonus = 0;
  if (n == 1) bonus = candidates[0];
  if (n > 1) bonus = candidates[g.rng.Range(n)];
  // The points are reset even if nothing qualified, so after a choice of 0 the collecting starts
  // over.
  g.scoreSinceBonus = 0;
  g.bonusReady = false;
  return bonus;
}

void AdvanceBonusClock(GameState& g, int ms) {
  // The clock stands still while a bonus waits to be drawn, so bonuses do not pile up.
  if (g.bonusReady) return;
  g.bonusClock += ms;
  if (g.bonusClock >= g.config.bonusTimer) {
    g.bonusClock = 0;
    g.bonusReady = true;
  }
}

void InjectBonusLevelBonus(GameState& g) {
  const int v = g.rng.Range(10);
  // Goes on for 5, 6 and 7, three of the ten values.
  if (v < 5 || v > 7) return;
  g.bonusReady = true;
  const int bonus = DrawPiece(g).bonus;
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      Cell& cell = g.board.CellAt(c, r);
      if (cell.kind == CELL_SPAWN && cell.bonus == 0) {
        cell.bonus = bonus;
        // Leaves the column loop only, so the first spawn cell without a bonus in each row gets
        // it.
        break;
      }
    }
  }
}

// Marks the square around a bomb and passes on to a bomb inside it. With radius 1, a bomb at (4,
// 4) marks columns and rows 3 to 5; another at (5, 5) is the next centre and adds up to column and
// row 6. If a square holds several unexploded bombs, the last in row order is followed. The
// exploded flags stop two bombs from setting each other off without end.
void Explode(GameState& g, int column, int row) {
  Board& b = g.board;
  uint8_t work[kCells];
  bool exploded[kCells] = {};
  for (int i = 0; i < kCells; ++i) work[i] = b.marks[i];
  const int radius = g.config.bombBoomRadius;
  CellPos current{column, row};
  for (;;) {
    exploded[CellIndex(current.column, current.row)] = true;
    CellPos next;
    for (int r = current.row - radius; r <= current.row + radius; ++r) {
      for (int c = current.column - radius; c <= current.column + radius; ++c) {
        if (!OnBoard(c, r)) continue;
        const Cell& cell = b.CellAt(c, r);
        if (!InPlay(cell) || cell.piece == 0 || cell.bonus == BONUS_TRASH) continue;
        work[CellIndex(c, r)] = 1;
        if (cell.bonus == BONUS_BOMB && !exploded[CellIndex(c, r)]) next = {c, r};
      }
    }
    if (!next.IsSet() || next == current) break;
    current = next;
  }
  for (int i = 0; i < kCells; ++i) b.marks[i] = work[i];
}

// Marks pairs as well as longer lines, so the quake takes in far more cells than an ordinary
// match. The marks are both what StepQuake shakes and what RemoveMarked later takes.
void StartQuake(GameState& g) {
  DetectMatches(g, 2, false);
  g.quakeActive = true;
}

// Shakes the marked cells for one step and returns false on the step that ends the quake. From
// amplitude 3, 3 phases and period 5, the fifth call lowers the amplitude to 2, where it stays,
// and the fifteenth ends the quake and restores these values for the next one.
bool StepQuake(GameState& g) {
  ++g.quakeSteps;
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
      // A piece that is off in both directions is left for gravity to bring back; pushing it again
      // would let it drift away from its cell.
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
  // Acts when the sum is exactly 3000, so the step lengths have to add up to that number.
  if (g.randomClock != 3000) return;
  g.randomClock = 0;
  if (g.falling) return;
  CellPos found[11];
  int n = 0;
  for (int r = 0; r < kRows && n < 11; ++r) {
    for (int c = 0; c < kColumns && n < 11; ++c) {
      const Cell& cell = g.board.CellAt(c, r);
      if (cell.bonus == BONUS_RANDOM && cell.kind != CELL_SPAWN) found[n++] = {c, r};
    }
  }
  if (n == 0) return;
  const CellPos pick = found[g.rng.Range(n)];
  // The kind must not change under a selection or a swap in progress, since StartSwap has already
  // judged the swap by the kinds it saw.
  if (g.falling || g.board.swapping || g.hasSelection || pick == g.board.swapFrom ||
      pick == g.board.swapTo)
    return;
  g.board.CellAt(pick.column, pick.row).piece = DrawPiece(g).kind;
}

void PlaceTrash(GameState& g, GameEvents& ev) {
  for (const CellPos& pos : g.board.trashPositions) {
    if (pos.column == -1 || !OnBoard(pos.column, pos.row)) continue;
    Cell& cell = g.board.CellAt(pos.column, pos.row);
    // Trash is an open cell with piece 0 and BONUS_TRASH; gravity and the line scan recognise it
    // by this pair, so the old piece and lock have to go.
    cell.kind = CELL_NORMAL;
    cell.lock = 0;
    cell.piece = 0;
    cell.bonus = BONUS_TRASH;
  }
  ev.PlaySound("trash_show");
  g.trashShown = true;
}

// ---- Brooms ---------------------------------------------------------------------------

void ArmBroom(GameState& g, GameEvents& ev) {
  g.broomArmed = true;
  ev.SetCursor(CURSOR_BROOM);
  ev.PlaySound("broom_selected");
}

// Also calls off an erasure in progress without spending the broom, as the count drops only when
// StepBroomErase finishes.
void DisarmBroom(GameState& g, GameEvents& ev) {
  ev.SetCursor(CURSOR_NORMAL);
  g.broomArmed = false;
  g.broomErasing = false;
}

// Chooses the piece to sweep. A broom clears one loose piece: locked cells, trash and empty cells
// are refused and the broom stays armed.
void TargetBroom(GameState& g, int column, int row) {
  if (!g.broomArmed || g.brooms <= 0 || !OnBoard(column, row)) return;
  const Cell& cell = g.board.CellAt(column, row);
  if (!InPlay(cell) || cell.lock != 0 || cell.bonus == BONUS_TRASH || cell.piece == 0) return;
  g.broomTarget = {column, row};
  g.broomErasing = true;
}

void StepBroomErase(GameState& g, GameEvents& ev) {
  g.broomEraseTick += 25;
  // The tick reaches 75 at every third call and adds a frame of 100, so the piece goes at the
  // tenth frame, on call 30.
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
  // On a bonus level, or with the counter at 0, the broom stays armed so that sweeping can go on.
  if (g.levelCounter > 0 && !g.bonusLevel) {
    g.broomArmed = false;
    ev.SetCursor(CURSOR_NORMAL);  // the broom is spent: the pointer goes back too
  }
  g.broomErasing = false;
}

void AdvanceBroomWindow(GameState& g, GameEvents& ev, int ms) {
  g.broomWindowClock += ms;
  // Tested before the time limit below, so a removal that completes the number on the window's
  // last step still earns the broom. Both cases restart the window from zero.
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

// ---- Scoring and level rules -----------------------------------------------------------

void LevelBar::SetPercent(int percent) {
  shown = target = percent * height / 100;
}

void LevelBar::Update(int remaining, int limit) {
  // The product is taken in 64 bits, as height times remaining may exceed an int. A limit of 0
  // shows a full bar.
  target = limit > 0 ? static_cast<int>(static_cast<int64_t>(height) * remaining / limit) : height;
  // The bar glides by `step` and stops at the target. With height 200, 30 of 120 left gives target
  // 50, and from 60 with step 4 it goes to 56, 52 and 50.
  if (shown > target) shown = shown - step > target ? shown - step : target;
  if (shown < target) shown = shown + step < target ? shown + step : target;
  if (shown < 0) shown = 0;
  if (blinkOn) {
    blinkTimer += blinkStep;
    if (blinkTimer > blinkPeriod) {
      blinkTimer = 0;
      blinkPhase = !blinkPhase;
    }
  }
}

int LevelBar::Percent() const {
  return height > 0 ? shown * 100 / height : 0;
}

// Takes one unit off the counter: on timed levels when the animation clock stands at 1000, on the
// others for a legal swap. Clearing legalSwapMade afterwards keeps one swap from being charged
// twice. The bar is updated first and so shows the change one call later.
void StepCounter(GameState& g, GameEvents& ev) {
  g.levelBar.Update(g.levelCounter, g.levelLimit);
  if (g.IsTimedLevel()) {
    if (g.board.animClock == 1000 && g.levelCounter > 0) {
      --g.levelCounter;
      ++g.unitsUsed;
    }
    ev.UpdateTimeDisplay(g.levelCounter, g.board.animClock);
  } else {
    if (g.legalSwapMade && g.levelCounter > 0) {
      --g.levelCounter;
      ++g.unitsUsed;
    }
    if (g.levelCounter == 0 && g.brooms > 0) {
      // Forced arming on the last move; the pointer changes only when it was not armed.
      if (!g.broomArmed) ev.SetCursor(CURSOR_BROOM);
      g.broomArmed = true;
    }
    g.legalSwapMade = false;
  }
  if (g.gameType != GAME_ARCADE) return;
  const int s = g.levelCounter;
  LevelBar& bar = g.levelBar;
  if (s > 30 || s < 1) {
    bar.blinkOn = false;
    ev.StopSound("no_time1");
    ev.StopSound("no_time2");
  } else if (s >= 16 && s <= 29) {
    bar.blinkOn = true;
    bar.blinkPeriod = 100;
    bar.blinkStep = 5;
    ev.StopSound("no_time2");
    ev.PlaySound("no_time1");
  } else if (s >= 1 && s <= 14) {
    bar.blinkPeriod = 100;
    bar.blinkStep = 20;
    ev.StopSound("no_time1");
    ev.PlaySound("no_time2");
  }
}

void ScoreRemoval(GameState& g, GameEvents& ev, int removedCount, bool brokeCell, int lastRow,
                  int lastColumn) {
  if (removedCount > 0) {
    ++g.comboCount;
    if (brokeCell) {
      // A removal that returned no last cell falls back to a default Point, so the combo text
      // still has a position.
      const Point at =
          OnBoard(lastColumn, lastRow) ? g.board.HomePosition(lastColumn, lastRow) : Point{};
      if (g.comboCount == 2) ev.ShowComboText(at.x, at.y, COMBO_NORMAL);
      if (g.comboCount == 3) ev.ShowComboText(at.x, at.y, COMBO_X2);
      if (g.comboCount == 4) ev.ShowComboText(at.x, at.y, COMBO_X3);
      if (g.comboCount >= 5) ev.ShowComboText(at.x, at.y, COMBO_SUPER);
      if (g.comboCount == 1 && removedCount > 7) {
        ev.ShowComboText(0, 0, COMBO_WOW);
        ev.PlaySound("wow");
      }
    }
    // Many multipliers in one removal would overflow: the points saturate instead.
    int64_t points = static_cast<int64_t>(removedCount) * g.config.scoresPlus;
    // For 4 cells at 10 points with two x2 and one x3 this gives 40 * 2 * 2 * 3 = 480. Stopping at
    // INT_MAX keeps the 64-bit product far from overflow.
    for (int i = 0; i < g.x2Count && points < INT_MAX; ++i) points *= 2;
    for (int i = 0; i < g.x3Count && points < INT_MAX; ++i) points *= 3;
    if (points > INT_MAX) points = INT_MAX;
    if (points < INT_MIN) points = INT_MIN;
    const int p = static_cast<int>(points);
    auto add = [](int32_t& total, int value) {
      int64_t sum = static_cast<int64_t>(total) + value;
      total = static_cast<int32_t>(sum > INT_MAX ? INT_MAX : sum < INT_MIN ? INT_MIN : sum);
    };
    ++g.broomWindowRemovals;
    // While a bonus is waiting, points do not count towards the next one.
    if (!g.bonusReady) add(g.scoreSinceBonus, p);
    add(g.levelScore, p);
    add(g.shownScore, p);
    if (p > g.bestShot) g.bestShot = p;
    // Starts the pause that StepRemovalPause counts down.
    g.removing = true;
    if (g.popupAnchor.IsSet() && OnBoard(g.popupAnchor.column, g.popupAnchor.row)) {
      const Point home = g.board.HomePosition(g.popupAnchor.column, g.popupAnchor.row);
      ev.ShowScorePopup(home.x + 2, home.y + 1, p);
    }
    g.popupAnchor = CellPos{};
  }
  // Reset even when nothing was removed, so multipliers cannot leak into a later removal.
  g.x2Count = 0;
  g.x3Count = 0;
  g.removedCount = 0;
}

// The clock runs freely and ScoreRemoval does not restart it, so removals form a combo when they
// fall between two of its resets.
void StepComboWindow(GameState& g, int ms) {
  g.comboClock += ms;
  if (g.comboClock > 1500) {
    g.comboClock = 0;
    g.comboCount = 0;
  }
}

namespace {

// Ends the level once the outcome is known. The win statistics are filled before LevelEnded is
// called, so the listener can read them there; levelWon and levelLost are set only afterwards.
void EndLevel(GameState& g, GameEvents& ev, int outcome, bool noMoreMoves) {
  DisarmBroom(g, ev);
  g.outcome = outcome;
  g.noMoreMoves = noMoreMoves;
  if (outcome == OUTCOME_WIN) {
    int32_t* v = g.winStats.values;
    v[0] = g.gameType;
    v[1] = g.shownScore;
    v[2] = g.levelScore;
    v[3] = g.unitsUsed;
    v[4] = g.bonusLevel ? g.broomsEarned : g.bestShot;
    v[5] = g.nextBonusKind;
    v[6] = g.nextBonusKind;
  }
  ev.LevelEnded(outcome, noMoreMoves);
  ev.StopMusic();
  ev.PlaySound(outcome == OUTCOME_WIN ? "victory" : "defeat");
  g.levelWon = outcome == OUTCOME_WIN;
  g.levelLost = outcome == OUTCOME_DEFEAT;
  g.levelEnded = true;
}

}  // namespace

// Decides whether the level goes on, in three stages: wait while anything moves, look for new
// lines, then judge the counter, the brooms and the moves left. It returns OUTCOME_NONE in all
// cases where play continues.
int CheckLevelEnd(GameState& g, GameEvents& ev) {
  g.settled = false;
  if (g.falling || g.removing) return OUTCOME_NONE;
  g.board.ClearMarks();
  bool m;
  if (IsQuietBoard(g)) {
    // Same board as the last quiet check: no line, the same moves; only the draw repeats.
    if (g.quietMoves > 1) g.rng.Range(g.quietMoves);
    m = g.quietMoves > 0;
  } else {
    DetectMatches(g, 3, true);
    // New lines put off the decision. The marks are left for RemoveMarked, and settled stays false
    // until a later call finds the board at rest.
    if (g.board.AnyMarked()) {
      g.levelBar.blinkPhase = true;
      return OUTCOME_NONE;
    }
    const int n = ListMoves(g.board, g.quietMoveList);
    if (n > 1) g.rng.Range(n);  // FindMoves' choice: always searched, it may draw from Rng
    m = n > 0;
    // The copy is taken only after a scan without lines, so a board equal to it needs no new scan.
    std::memcpy(g.quietCells, g.board.cells, sizeof g.quietCells);
    g.quietMoves = n;
    g.quietValid = true;
    // Refill and gravity may be skipped on this board only when they were just seen to do
    // nothing on it (not when the check is called on its own).
    g.quietFull = g.gravityIdle;
    // An empty spawn cell still has to be refilled, so that step may not be skipped.
    for (const Cell& cell : g.board.cells)
      if (cell.kind == CELL_SPAWN && cell.piece == 0) g.quietFull = false;
  }
  g.settled = true;
  const int c = g.levelCounter;
  const int b = g.brooms;
  const int t = g.board.cellsToClear;
  int outcome = OUTCOME_NONE;
  bool noMoreMoves = false;
  if (g.gameType == GAME_PUZZLE || g.gameType == GAME_ARCADE) {
    if (t > 0) {
      bool goesOn;
      if (g.gameType == GAME_PUZZLE) {
        // On a timed puzzle level (a bonus level) a broom cannot be armed once the time is
        // up, so brooms left then no longer keep the level going: it would never end.
        const bool broomsUsable = b > 0 && (c > 0 || !g.bonusLevel);
        goesOn = broomsUsable || (c != 0 && m);
      } else
        goesOn = (c != 0 || g.levelBar.Percent() != 0) && (m || b > 0);
      // An arcade level also goes on with the counter at 0 until the bar has visibly run empty,
      // provided a move or a broom is left.
      if (!goesOn) {
        outcome = OUTCOME_DEFEAT;
        // Running out of time or moves with a swap or broom still left is a plain defeat without
        // the extra text.
        noMoreMoves = !m && b <= 0;
      }
    } else if (g.bonusLevel) {
      // Clearing the board does not end a bonus level; it runs until its counter is 0 and is then
      // won.
      if (c == 0) outcome = OUTCOME_WIN;
    } else {
      // An ordinary level is won once its board is cleared, even when the last cells broke
      // after the counter reached 0 (the cascade of the last move or second).
      outcome = OUTCOME_WIN;
    }
  }
  if (outcome != OUTCOME_NONE) EndLevel(g, ev, outcome, noMoreMoves);
  return outcome;
}

int AdvanceLevel(GameState& g, int panelLevelScore) {
  PlayerRecord& rec = g.record;
  ++rec.currentLevel;
  // Replaying an earlier level stops here: with level 3 finished and level 7 the highest, the
  // player moves to 4, and neither the total score nor the brooms are stored.
  if (rec.currentLevel <= rec.highestLevel) return ADVANCE_STAY;
  if (rec.currentLevel > kLastLevel) rec.currentLevel = kLastLevel;
  if (rec.currentLevel > rec.highestLevel) ++rec.highestLevel;
  int64_t total = static_cast<int64_t>(rec.totalScore) + panelLevelScore;
  rec.totalScore = static_cast<int32_t>(total > INT_MAX ? INT_MAX : total);
  rec.brooms = g.brooms;
  return rec.currentLevel + 1 > kLastLevel ? ADVANCE_SCORE_TABLE : ADVANCE_NEXT_LEVEL;
}

int TimeBonusAtOnce(const GameState& g, int percent) {
  if (g.bonusLevel) return 0;
  // The halving drops the remainder before the multiplication: 75 percent at 10 points gives 37 *
  // 10 = 370, not 375.
  return percent / 2 * g.config.scoresPlus;
}
