/*
 * Checks the random number generator against fixed values and the board's geometry against
 * worked-out pixels. The origin tests mark cells by kind and call ComputeOrigin; the point test
 * sets the origin by hand. Columns and rows are 34 pixels apart, which is the number behind the
 * expected values.
 */
#include "game/board.h"

#include <gtest/gtest.h>

#include "base/rng.h"
#include "tests/game/fixture.h"

TEST(Rng, FollowsTheLinearCongruentialRule) {
  Rng rng;
  rng.Seed(0);
  const int expected[] = {38, 7719, 21238, 2437, 8855};
  for (int value : expected) EXPECT_EQ(rng.Next(), value);
  rng.Seed(12345);
  EXPECT_EQ(rng.Next(), 7584);
  // Five draws came before the second Seed, so a count of 1 shows that Seed restarts it.
  EXPECT_EQ(rng.draws, 1u);
}

TEST(Rng, RangeScalesAndTruncates) {
  struct Case {
    uint32_t seed;
    int n;
  };
  // Range must equal n * value / 32768 for every n, including the slow path.
  const Case cases[] = {{0, 12}, {1, 13}, {99, 1920}, {7, 100000}, {5, 0}, {3, -7}};
  for (const Case& c : cases) {
    Rng a, b;
    a.Seed(c.seed);
    b.Seed(c.seed);
    const int v = b.Next();
    // The product needs 64 bits: 100000 * 32767 is over 3.2 billion. Division drops the fraction
    // toward zero, also for -7.
    EXPECT_EQ(a.Range(c.n), static_cast<int>(static_cast<int64_t>(c.n) * v / 32768)) << "n=" << c.n;
    EXPECT_EQ(a.draws, 1u) << "a draw is made even for n <= 0";
  }
}

TEST(Board, OriginDependsOnlyOnTheCentreOfThePlayableCells) {
  const BoardArea area{400, 56, 10, 414, 56};
  Board narrow, wide;
  for (int c = 2; c <= 10; ++c)
    for (int r = 1; r <= 9; ++r) narrow.CellAt(c, r).kind = CELL_NORMAL;
  wide.CellAt(0, 1).kind = CELL_NORMAL;
  wide.CellAt(12, 9).kind = CELL_BROKEN;
  narrow.ComputeOrigin(area);
  wide.ComputeOrigin(area);
  // First and last column add up to 12 on both boards (2 + 10 and 0 + 12), first and last row to
  // 10.
  EXPECT_EQ(narrow.boardLeft, wide.boardLeft);
  EXPECT_EQ(narrow.boardLeft, (456 - 12 * 34) / 2);
  EXPECT_EQ(narrow.boardTop, (56 + 414 - 10 * 34 - 10 - 34) / 2);
}

TEST(Board, SpawnCellsDoNotShiftTheBoardAndAnEmptyBoardUsesTheStartValues) {
  const BoardArea area{400, 56, 10, 414, 56};
  Board b;
  for (int c = 0; c < kColumns; ++c) b.CellAt(c, 0).kind = CELL_SPAWN;
  b.ComputeOrigin(area);
  // minC 12, maxC 0, minR 10, maxR 0
  EXPECT_EQ(b.boardLeft, (456 - 12 * 34) / 2);
  // The sums are again 12 and 10, so the result is 43 as above.
  EXPECT_EQ(b.boardTop, (470 - 10 * 34 - 44) / 2);
  EXPECT_FALSE(b.FirstPlayableCell().IsSet());
}

TEST(Board, FullBoardStaysLeftOfTheBroomIcon) {
  const BoardArea area = LoadBoardArea(TEAHOUSE_SOURCE_DIR "/data/interface/interface.ini");
  Board b;
  for (Cell& cell : b.EditCells()) cell.kind = CELL_NORMAL;
  b.ComputeOrigin(area);
  EXPECT_GE(b.boardLeft, 0);
  EXPECT_LT(b.boardLeft + kColumns * kCellPitch, 500);
  EXPECT_GE(b.boardTop, 0);
  EXPECT_LE(b.boardTop + kRows * kCellPitch, 480);
}

TEST(Board, CellFromPointTruncatesTowardZero) {
  Board b;
  b.boardLeft = 100;
  b.boardTop = 50;
  struct Case {
    int x, y, column, row;
  };
  // Up to 33 pixels left of or above the origin still give 0, as -33 / 34 is 0; at -34 the result
  // becomes -1.
  const Case cases[] = {
      {100, 50, 0, 0}, {133, 83, 0, 0}, {134, 84, 1, 1},  {90, 50, 0, 0},
      {66, 50, -1, 0}, {100, 17, 0, 0}, {100, 16, 0, -1}, {541, 423, 12, 10},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(b.CellFromPoint(c.x, c.y), (CellPos{c.column, c.row})) << c.x << "," << c.y;
  }
  EXPECT_EQ(b.HomePosition(3, 2), (Point{100 + 102, 50 + 68}));
}

TEST(Board, FirstPlayableCellIsRowMajorAndSkipsSpawnCells) {
  GameState g;
  SetBoard(g, {"SSSS", "..-A", "A"});
  EXPECT_EQ(g.board.FirstPlayableCell(), (CellPos{2, 1}));
  EXPECT_FALSE(IsPlayable(g.board.CellAt(0, 0)));
  EXPECT_FALSE(IsPlayable(g.board.CellAt(0, 1)));
  EXPECT_TRUE(IsPlayable(g.board.CellAt(2, 1)));
}
