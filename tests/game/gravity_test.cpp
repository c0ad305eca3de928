#include <gtest/gtest.h>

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
