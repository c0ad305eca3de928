#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "tests/game/fixture.h"

TEST(ApplyGravity, PiecesFallStraightIntoEmptyCellsAndAnimate) {
  GameState g;
  StartPlay(g, {"A", "_", "B"});
  EXPECT_TRUE(ApplyGravity(g));
  const Cell& moved = g.board.CellAt(0, 1);
  EXPECT_EQ(moved.piece, PIECE_LAMP);
  EXPECT_EQ(g.board.CellAt(0, 0).piece, 0);
  // It enters at the old home and moves 8 pixels in the same pass.
  EXPECT_EQ(moved.y, g.board.HomePosition(0, 0).y + 8);
  int steps = 1;
  while (ApplyGravity(g)) ++steps;
  EXPECT_EQ(steps, 5);  // 34 pixels at 8 per step, the last step snaps home
  EXPECT_EQ(moved.y, g.board.HomePosition(0, 1).y);
}

TEST(ApplyGravity, DiagonalSlidesAlternate) {
  GameState g;
  // Two identical pits: each piece in row 0 may slide left or right.
  StartPlay(g, {"..A.....B", "._C_..._D_", ".EFG...HIJ"});
  g.slideToggle = false;
  ApplyGravity(g);
  EXPECT_EQ(g.board.CellAt(1, 1).piece, PIECE_LAMP) << "first slides left";
  EXPECT_EQ(g.board.CellAt(9, 1).piece, PIECE_FAN) << "second slides right";
  EXPECT_FALSE(g.slideToggle);
}

TEST(ApplyGravity, NoSlideWhileTheNeighbourColumnCanStillFeedTheGap) {
  GameState g;
  StartPlay(g, {".K", "._A", "._C", ".DE"});
  ApplyGravity(g);
  EXPECT_EQ(g.board.CellAt(1, 1).piece, PIECE_PITCHER);
  EXPECT_EQ(g.board.CellAt(2, 1).piece, PIECE_LAMP) << "the gap fills from above instead";
  EXPECT_EQ(g.board.CellAt(1, 2).piece, 0);
}

TEST(ApplyGravity, ASpawnCellSlidesOnlyWhenItsColumnIsSettled) {
  GameState g;
  StartPlay(g, {"..S.", "._B.", ".DC."});
  g.board.CellAt(2, 0).piece = PIECE_TEA;
  g.board.CellAt(2, 2).y -= 8;  // still falling into place
  ApplyGravity(g);
  EXPECT_EQ(g.board.CellAt(2, 0).piece, PIECE_TEA);
  EXPECT_EQ(g.board.CellAt(1, 1).piece, 0);
  ApplyGravity(g);
  EXPECT_EQ(g.board.CellAt(2, 0).piece, 0);
  EXPECT_EQ(g.board.CellAt(1, 1).piece, PIECE_TEA);
}

TEST(ColumnSegment, StaysOnTheBoard) {
  GameState g;
  StartPlay(g, {"S", "_", "_", "B", "", "", "", "", "", "S", "."});
  g.board.CellAt(0, 3).lock = 1;
  const Segment s = ColumnSegment(g.board, 0, 0);
  EXPECT_EQ(s.top, 0);
  EXPECT_EQ(s.bottom, 2) << "the lock ends the segment";
  // A spawn cell over a hole: every cell down to row 10 blocks.
  const Segment over = ColumnSegment(g.board, 0, 9);
  EXPECT_LT(over.bottom, over.top) << "an empty segment";
  EXPECT_TRUE(IsColumnSettled(g.board, 0, 9, over.bottom));
  const Segment holes = ColumnSegment(g.board, 5, 0);
  EXPECT_LT(holes.bottom, holes.top);
  EXPECT_FALSE(HasFallingSource(g.board, 5, holes.top, 10));
}

TEST(ColumnSegment, HelpersReadTheColumn) {
  GameState g;
  StartPlay(g, {"A", "_", "B"});
  EXPECT_TRUE(HasFallingSource(g.board, 0, 0, 2));
  EXPECT_FALSE(HasFallingSource(g.board, 0, 1, 1));
  g.board.CellAt(0, 0).lock = 1;
  EXPECT_FALSE(HasFallingSource(g.board, 0, 0, 0)) << "a locked piece never falls";
  EXPECT_TRUE(IsColumnSettled(g.board, 0, 3, 2));
  EXPECT_FALSE(IsColumnSettled(g.board, 0, 0, 2)) << "row 1 is empty";
}

TEST(ApplyGravity, LockedPiecesStayAndNothingFallsThroughThem) {
  GameState g;
  StartPlay(g, {"A", "B", "_"});
  g.board.CellAt(0, 1).lock = 1;
  EXPECT_FALSE(ApplyGravity(g));
  EXPECT_EQ(g.board.CellAt(0, 2).piece, 0);
}

TEST(ApplyGravity, TrashFallsLikeAPiece) {
  GameState g;
  StartPlay(g, {"T", "_"});
  EXPECT_TRUE(ApplyGravity(g));
  EXPECT_EQ(g.board.CellAt(0, 1).bonus, BONUS_TRASH);
  EXPECT_EQ(g.board.CellAt(0, 0).bonus, 0);
}

namespace {

// Gravity exactly as the rules state it, one cell at a time with no shortcuts: the library's
// version skips work on rows over full ones and must agree with this on every board.
bool PlainGravity(GameState& g) {
  Board& b = g.board;
  const int speed = g.quakeActive ? 1 : 8;
  bool moved = false;
  auto toward = [&](int32_t& v, int target) {
    const int d = target - v;
    if (d == 0) return;
    if (!g.quakeActive && std::abs(d) <= speed)
      v = target;
    else
      v += d > 0 ? speed : -speed;
  };
  auto move = [&](Cell& from, int c, int r, Cell& to) {
    to.piece = from.piece;
    to.bonus = from.bonus;
    to.x = b.HomePosition(c, r).x;
    to.y = b.HomePosition(c, r).y;
    from.piece = from.bonus = 0;
  };
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c) {
      Cell& cell = b.CellAt(c, r);
      const bool trash = cell.piece == 0 && cell.bonus == BONUS_TRASH;
      if (!((cell.lock == 0 && cell.kind != CELL_HOLE && cell.piece != 0) || trash)) continue;
      const Point home = b.HomePosition(c, r);
      if (cell.x != home.x || cell.y != home.y) {
        toward(cell.x, home.x);
        toward(cell.y, home.y);
        moved = true;
        continue;
      }
      if (r == kRows - 1) continue;
      Cell& below = b.CellAt(c, r + 1);
      if (below.lock == 0 && below.kind != CELL_HOLE && below.piece == 0 &&
          below.bonus != BONUS_TRASH) {
        move(cell, c, r, below);
        moved = true;
        continue;
      }
      if (!(below.kind == CELL_HOLE || below.piece != 0 || below.bonus == BONUS_TRASH)) continue;
      auto possible = [&](int sc) {
        if (sc < 0 || sc >= kColumns) return false;
        const Cell& t = b.CellAt(sc, r + 1);
        if (t.kind == CELL_SPAWN || t.kind == CELL_HOLE || t.piece != 0 || t.bonus == BONUS_TRASH)
          return false;
        if (cell.kind != CELL_SPAWN)
          return !HasFallingSource(b, sc, ColumnSegment(b, sc, r).top, r);
        return IsColumnSettled(b, c, r, ColumnSegment(b, c, r).bottom) &&
               !HasFallingSource(b, sc, ColumnSegment(b, sc, r).top, r);
      };
      const bool left = possible(c - 1), right = possible(c + 1);
      int side = 0;
      if (left && right) {
        side = g.slideToggle ? 1 : -1;
        g.slideToggle = !g.slideToggle;
      } else if (left || right) {
        side = left ? -1 : 1;
      }
      if (side != 0) {
        move(cell, c, r, b.CellAt(c + side, r + 1));
        moved = true;
      }
    }
  return moved;
}

}  // namespace

TEST(ApplyGravity, MatchesThePlainAlgorithmOnRandomBoards) {
  Rng rng;
  rng.Seed(77);
  for (int round = 0; round < 400; ++round) {
    GameState g;
    StartPlay(g, {});
    Board& b = g.board;
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kColumns; ++c) {
        Cell& cell = b.CellAt(c, r);
        const int roll = rng.Range(100);
        cell.kind = roll < 8 ? CELL_HOLE : r < 2 && roll < 40 ? CELL_SPAWN : CELL_NORMAL;
        if (cell.kind == CELL_HOLE) continue;
        // Boards from nearly empty to nearly full, so that both kinds of rows come up.
        cell.piece = rng.Range(100) < 15 + round % 80 ? 1 + rng.Range(5) : 0;
        if (cell.kind == CELL_NORMAL && rng.Range(100) < 5) cell.lock = 1 + rng.Range(2);
        if (cell.piece == 0 && cell.lock == 0 && cell.kind == CELL_NORMAL && rng.Range(100) < 6)
          cell.bonus = BONUS_TRASH;
        const Point home = b.HomePosition(c, r);
        cell.x = home.x;
        cell.y = home.y - (rng.Range(100) < 10 ? 1 + rng.Range(30) : 0);
        // Now and then a piece still on its way in from the side (a slide).
        if (round % 3 == 0 && rng.Range(100) < 8)
          cell.x += rng.Range(2) ? 1 + rng.Range(33) : -1 - rng.Range(33);
      }
    g.quakeActive = round % 7 == 0;
    g.slideToggle = round % 2 == 1;
    // Half the rounds refill the spawn cells between steps as play does (gravity keeps what
    // it knows of the board across steps, and the refill must keep that true); now and then
    // a cell changes behind gravity's back.
    const bool refills = round % 2 == 0;
    for (int i = 0; i < kLevelPieceSlots; ++i) b.levelPieces[i] = 1 + i;
    GameState plain = g;
    for (int step = 0; step < 40; ++step) {
      if (refills) {
        RefillSpawnCells(g);
        RefillSpawnCells(plain);
      }
      if (step % 11 == 10) {
        const int c = step % kColumns, r = kRows - 1 - step % 3;
        for (GameState* s : {&g, &plain})
          if (s->board.CellAt(c, r).kind != CELL_HOLE) s->board.CellAt(c, r).piece = 0;
      }
      const bool moved = ApplyGravity(g);
      ASSERT_EQ(moved, PlainGravity(plain)) << "round " << round << " step " << step;
      ASSERT_EQ(
          std::memcmp(g.board.Cells().data(), plain.board.Cells().data(), sizeof(Cell) * kCells), 0)
          << "round " << round << " step " << step;
      ASSERT_EQ(g.slideToggle, plain.slideToggle) << "round " << round << " step " << step;
      if (!moved && !refills) break;
    }
  }
}
