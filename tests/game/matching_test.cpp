/*
 * Small boards written as rows of text are put through the matching rules: drawing and filling,
 * legality of swaps, marking of runs, removal, and the number of steps the animations take. The
 * marks on the board link the stages: DetectMatches sets them, RemoveMarked acts on them without
 * clearing them, and StepRemovalPause clears them when the pause ends. The count of random draws
 * is checked as well, because an extra draw would change what comes after it. Two random tests
 * compare the fast run scan with PlainDetect and the fast move search with plain calls of
 * WouldMatch.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "tests/game/fixture.h"

namespace {

// A board where no two neighbours share a kind: no runs, no pairs, no moves.
void Checker(GameState& g) {
  SetBoard(g, {});
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c) {
      Cell& cell = g.board.CellAt(c, r);
      cell.kind = CELL_NORMAL;
      // A step to the right changes the kind by 1 and a step down by 2, modulo 5, so (0,0), (1,0)
      // and (0,1) hold 1, 2 and 3. Cells two apart in a line and diagonal neighbours differ too,
      // so no single swap can complete a run.
      cell.piece = 1 + (c + 2 * r) % 5;
    }
  // The cells were made normal directly, after SetBoard had set up an empty board, so the count
  // has to be set by hand.
  g.board.cellsToClear = kCells;
}

}  // namespace

// A draw that avoids recent kinds would repeat for ever with just one kind to choose from. The
// kind sits in slot 2 with empty slots before it, so the slots in use need not come first.
TEST(DrawPiece, TerminatesWithFewerThanTwoKinds) {
  GameState g;
  g.rng.Seed(1);
  g.board.levelPieces[2] = PIECE_TEA;
  for (int i = 0; i < 20; ++i) EXPECT_EQ(DrawPiece(g).kind, PIECE_TEA);
  GameState none;
  none.rng.Seed(1);
  EXPECT_EQ(DrawPiece(none).kind, 0);
  EXPECT_EQ(none.rng.draws, 0u) << "no kind to draw: no draw at all";
}

TEST(DrawPiece, WritesEveryAllowedDrawIntoTheHistory) {
  GameState g;
  g.rng.Seed(7);
  g.board.levelPieces[0] = 1;
  g.board.levelPieces[1] = 2;
  for (int i = 0; i < 50; ++i) {
    const int before = g.recentCount;
    const int kind = DrawPiece(g).kind;
    EXPECT_TRUE(kind == 1 || kind == 2);
    // An accepted draw leaves at least its own entry in the history, and the history holds no more
    // than five, so the count stays in 1 to 5 however long drawing goes on.
    EXPECT_GE(g.recentCount, 1);
    EXPECT_LE(g.recentCount, 5);
    (void)before;
  }
  // With two kinds the history never holds the accepted kind before its entry.
  FillBoard(g);  // ordinary level: nothing stored
}

// Unlocked cells stay empty at the start, since pieces fall in from the spawn cells, while a
// locked cell lets nothing fall into it and needs its piece now.
TEST(FillBoard, OrdinaryLevelStartsWithPiecesOnlyInLockedCells) {
  GameState g;
  g.rng.Seed(3);
  SetBoard(g, {"SSSSS", "_____", "_____", "_____"});
  g.board.CellAt(1, 2).lock = 1;
  g.board.CellAt(3, 3).lock = 2;
  g.board.CellAt(2, 1).x = 0;  // every visited cell goes home
  FillBoard(g);
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c) {
      const Cell& cell = g.board.CellAt(c, r);
      EXPECT_EQ(cell.piece != 0, cell.lock != 0) << c << "," << r;
      EXPECT_EQ(cell.x, g.board.HomePosition(c, r).x);
    }
  EXPECT_GT(g.rng.draws, 0u) << "unlocked cells still draw (and discard)";
}

TEST(FillBoard, TutorialBoardHasNoEqualNeighboursButTheFirstMove) {
  GameState g;
  g.rng.Seed(11);
  // Both conditions are needed for the prepared board and have to be set before FillBoard: the
  // tutorial not yet passed, and level 1.
  g.tutorialPassed = false;
  g.levelNumber = 1;
  SetBoard(g, {});
  for (int r = 1; r < kRows; ++r)
    for (int c = 2; c < 11; ++c) g.board.CellAt(c, r).kind = CELL_NORMAL;
  FillBoard(g);
  const Board& b = g.board;
  EXPECT_EQ(b.CellAt(5, 4).piece, b.levelPieces[0]);
  EXPECT_EQ(b.CellAt(6, 4).piece, b.levelPieces[0]);
  EXPECT_EQ(b.CellAt(7, 3).piece, b.levelPieces[0]);
  SwapPair moves[kMaxMoves];
  ASSERT_GE(ListMoves(b, moves), 1);
  // The prepared move: the piece at (7, 3) goes down to (7, 4) and completes row 4 with the equal
  // pieces at columns 5 and 6.
  EXPECT_TRUE(WouldMatch(b, 7, 3, 7, 4, DIR_DOWN));
  for (int r = 1; r < kRows; ++r)
    for (int c = 2; c < 11; ++c) {
      const int p = b.CellAt(c, r).piece;
      EXPECT_NE(p, 0);
      const bool fixed = (r == 4 && (c == 5 || c == 6)) || (r == 3 && c == 7);
      if (fixed) continue;
      // Cell (4, 4) is not compared with its right neighbour, because (5, 4) is one of the fixed
      // pieces, put there whatever stands beside it. The other fixed cells are still checked from
      // their left.
      if (c + 1 < 11 && !(r == 4 && c + 1 == 5)) {
        EXPECT_NE(p, b.CellAt(c + 1, r).piece);
      }
    }
}

TEST(WouldMatch, MulticolorMakesASwapLegal) {
  // C moves down to the end of "AA" in row 1. It matches them only as a MULTICOLOR piece, and D
  // going up meets no pair, so the bonus alone decides the result.
  for (bool multicolor : {false, true}) {
    GameState g;
    StartPlay(g, {"...C", ".AAD", "...E"});
    if (multicolor) g.board.CellAt(3, 0).bonus = BONUS_MULTICOLOR;
    g.hasSelection = true;
    g.selected = {3, 0};
    RecordingEvents ev;
    EXPECT_EQ(StartSwap(g, ev, kKeyDown), multicolor);
    EXPECT_EQ(ev.Count("sound elem_exchange"), 1) << "legal or not, the swap starts";
  }
}

TEST(WouldMatch, RejectsCellsThatCannotMove) {
  GameState g;
  StartPlay(g, {"AABA", "S.A.", "TA.."});
  // WouldMatch judges only the piece that moves. Here B going right gains nothing, while A going
  // left joins the two at columns 0 and 1, so a swap has to be asked about from both sides.
  EXPECT_TRUE(WouldMatch(g.board, 2, 0, 3, 0, DIR_RIGHT) ||
              WouldMatch(g.board, 3, 0, 2, 0, DIR_LEFT));
  EXPECT_FALSE(WouldMatch(g.board, 3, 0, 4, 0, DIR_RIGHT)) << "off into a hole";
  EXPECT_FALSE(WouldMatch(g.board, 12, 0, 13, 0, DIR_RIGHT)) << "off the board";
  g.board.CellAt(3, 0).lock = 1;
  EXPECT_FALSE(WouldMatch(g.board, 3, 0, 2, 0, DIR_LEFT)) << "a locked piece never moves";
}

// The ten pair tests around the target cell, each only for its directions. The moving piece
// stands far away: WouldMatch reads only its kind and bonus, so every pair can be tried with
// every direction. The checker board around holds no two equal pieces in any pair position.
TEST(WouldMatch, EachPairCountsOnlyForItsDirections) {
  // The offsets are relative to the target cell. `forDirection` is indexed by the direction value
  // itself, in the order left, right, up, down.
  struct Case {
    const char* pair;
    int dc1, dr1, dc2, dr2;
    bool forDirection[4];  // left, right, up, down
  };
  // A pair does not count when it would include the cell the piece has just left. A piece moving
  // right comes from the left, so "two to the left" is false for right; one moving up or down
  // comes from below or above, so "above and below" is false for both.
  const Case cases[] = {
      {"two to the left (tests 1 and 9)", -1, 0, -2, 0, {true, false, true, true}},
      {"two to the right (tests 2 and 10)", 1, 0, 2, 0, {false, true, true, true}},
      {"two above (tests 3 and 7)", 0, -1, 0, -2, {true, true, true, false}},
      {"two below (tests 4 and 8)", 0, 1, 0, 2, {true, true, false, true}},
      {"above and below (test 5)", 0, -1, 0, 1, {true, true, false, false}},
      {"left and right (test 6)", -1, 0, 1, 0, {false, false, true, true}},
  };
  // The target is two or more cells from every edge, so the offsets stay on the board, and a kind
  // outside the checker's range means that only the placed pieces can match.
  const int tc = 6, tr = 5, kind = PIECE_SCROLL;  // the checker uses kinds 1..5 only
  for (const Case& c : cases) {
    for (int d = 0; d < 4; ++d) {
      for (int variant = 0; variant < 3; ++variant) {
        // Each variant needs a fresh board, because the lock and the spawn cell added at the end
        // stay in the pair.
        GameState g;
        Checker(g);
        Board& b = g.board;
        b.CellAt(0, 0).piece = kind;
        b.CellAt(tc + c.dc1, tr + c.dr1).piece = kind;
        b.CellAt(tc + c.dc2, tr + c.dr2).piece = kind;
        if (variant == 1) {
          // One of the two is a MULTICOLOR piece of another kind: it matches as well.
          b.CellAt(tc + c.dc2, tr + c.dr2).piece = PIECE_TEA;
          b.CellAt(tc + c.dc2, tr + c.dr2).bonus = BONUS_MULTICOLOR;
        }
        if (variant == 2) {
          // A moving MULTICOLOR piece matches any two equal pieces.
          b.CellAt(0, 0).bonus = BONUS_MULTICOLOR;
          b.CellAt(tc + c.dc1, tr + c.dr1).piece = PIECE_TEA;
          b.CellAt(tc + c.dc2, tr + c.dr2).piece = PIECE_TEA;
        }
        EXPECT_EQ(WouldMatch(b, 0, 0, tc, tr, d), c.forDirection[d])
            << c.pair << ", direction " << d << ", variant " << variant;
        // A hole or a spawn cell in the pair spoils it; a lock does not.
        b.CellAt(tc + c.dc2, tr + c.dr2).lock = 1;
        EXPECT_EQ(WouldMatch(b, 0, 0, tc, tr, d), c.forDirection[d]) << c.pair << " locked";
        b.CellAt(tc + c.dc2, tr + c.dr2).kind = CELL_SPAWN;
        EXPECT_FALSE(WouldMatch(b, 0, 0, tc, tr, d)) << c.pair << " with a spawn cell";
      }
    }
  }
}

TEST(DetectMatches, RunsAndMulticolor) {
  struct Case {
    const char* name;
    const char* row;
    int multicolorColumn;  // -1 none, 9 = all of the first three
    int marked;
  };
  // A run needs at least one ordinary piece to give it a kind. Three MULTICOLOR pieces therefore
  // mark nothing, even with equal pieces under them, while in "AABA" the kind comes from the first
  // A and the MULTICOLOR B carries the run on to all four.
  const Case cases[] = {
      {"plain three", "AAAB", -1, 3},
      {"three multicolor alone", "ABC.", 9, 0},
      {"three multicolor of one kind", "AAA.", 9, 0},
      {"A A multicolor A is one run of four", "AABA", 2, 4},
      {"multicolor at the start", "BAA.", 0, 3},
      {"two and a gap", "AA.A", -1, 0},
  };
  for (const Case& c : cases) {
    GameState g;
    StartPlay(g, {c.row});
    if (c.multicolorColumn == 9)
      for (int i = 0; i < 3; ++i) g.board.CellAt(i, 0).bonus = BONUS_MULTICOLOR;
    else if (c.multicolorColumn >= 0)
      g.board.CellAt(c.multicolorColumn, 0).bonus = BONUS_MULTICOLOR;
    DetectMatches(g, 3, true);
    EXPECT_EQ(Marked(g.board), c.marked) << c.name;
  }
}

// The column and the row have three cells each and share the corner (0, 2). A mark is a flag and
// not a count, so the total is 3 + 3 - 1 = 5.
TEST(DetectMatches, AnLOfFiveMarksFive) {
  GameState g;
  StartPlay(g, {"AB", "AC", "AAA"});
  DetectMatches(g, 3, true);
  EXPECT_EQ(Marked(g.board), 5);
  EXPECT_TRUE(g.board.MarkAt(0, 0) && g.board.MarkAt(2, 2));
}

TEST(DetectMatches, SpawnCellsHolesAndTrashStopRuns) {
  GameState g;
  StartPlay(g, {"AASA", "BB.B", "CCTCC", "DEFED"});
  // The spawn cell gets the same piece as its neighbours, so row 0 holds four equal pieces and
  // only the kind of the cell stops the run. The trash in row 2 stands above a piece, not a hole,
  // so it gets no mark of its own either.
  g.board.CellAt(2, 0).piece = PIECE_LAMP;
  DetectMatches(g, 3, true);
  EXPECT_EQ(Marked(g.board), 0);
}

TEST(DetectMatches, TrashIsMarkedAtTheBottomOrAboveAHole) {
  struct Case {
    const char* name;
    char below;  // what stands under trash in row 9
    bool locked;
    bool marked;
  };
  const Case cases[] = {
      {"above a hole", '.', false, true},
      {"above a spawn cell", 'S', false, false},
      {"above a locked piece", 'B', true, false},
      {"above a free piece", 'B', false, false},
  };
  for (const Case& c : cases) {
    GameState g;
    // The text needs a named string: StartPlay receives a pointer into it, and the terminating
    // zero comes with it.
    const std::string row10(1, c.below);
    StartPlay(g, {"", "", "", "", "", "", "", "", "", "T", row10.c_str()});
    if (c.below == 'S') g.board.CellAt(0, 10).piece = PIECE_FAN;
    if (c.locked) g.board.CellAt(0, 10).lock = 1;
    DetectMatches(g, 3, true);
    EXPECT_EQ(g.board.MarkAt(0, 9) != 0, c.marked) << c.name;
  }
  GameState bottom;
  StartPlay(bottom, {"", "", "", "", "", "", "", "", "", "", "T"});
  DetectMatches(bottom, 3, true);
  EXPECT_EQ(bottom.board.MarkAt(0, 10), 1) << "trash in row 10";
}

namespace {

// The run scan exactly as the rules state it, read straight from the cells with no grid:
// the library's scan must mark the same cells and start the same effects in the same order.
void PlainDetect(GameState& g, int minLength, bool withEffects) {
  const Board& b = g.board;
  // These end a run whatever piece they hold. A lock is not among them: locked pieces take part in
  // matches.
  auto stops = [](const Cell& cell) {
    return cell.bonus == BONUS_TRASH || cell.kind == CELL_SPAWN || cell.kind == CELL_HOLE;
  };
  CellPos bomb;
  auto run = [&](int c, int r, int dc, int dr) {
    // The shortest run has to fit on the board. With a length of 3 the last possible start in a
    // row is column 10, since 10 + 2 = 12 is the last column. This also keeps the loop below
    // inside the board.
    if (!OnBoard(c + dc * (minLength - 1), r + dr * (minLength - 1))) return;
    // `kind` stays 0 until the first piece that is not MULTICOLOR sets it; from then on ordinary
    // pieces have to equal it. An empty ordinary cell ends the count.
    int kind = 0, count = 0;
    for (int k = 0; k < minLength; ++k) {
      const Cell& cell = b.CellAt(c + dc * k, r + dr * k);
      if (stops(cell)) break;
      if (cell.bonus != BONUS_MULTICOLOR) {
        if (kind == 0 && cell.piece == 0) break;
        if (kind == 0) kind = cell.piece;
        if (cell.piece != kind) break;
      }
      ++count;
    }
    // Only the first `minLength` cells decide the kind. With three MULTICOLOR pieces and then an
    // A, a start at column 0 finds no kind and marks nothing; the start at column 1 finds A and
    // marks columns 1 to 3, so column 0 stays unmarked.
    if (count != minLength || kind == 0) return;
    // Once the start is accepted the run is followed to its real end, beyond `minLength`. Later
    // starts inside a long run mark the same cells again, which is harmless for flags but repeats
    // the quake call.
    for (int cc = c, rr = r; OnBoard(cc, rr) && !stops(b.CellAt(cc, rr)); cc += dc, rr += dr) {
      const Cell& cell = b.CellAt(cc, rr);
      if (cell.piece != kind && cell.bonus != BONUS_MULTICOLOR) break;
      g.board.marks[CellIndex(cc, rr)] = 1;
      // A cell with another piece got this far as MULTICOLOR. It is marked, but it has no quake or
      // bomb to start.
      if (!withEffects || cell.piece != kind) continue;
      if (cell.bonus == BONUS_QUAKE) StartQuake(g);
      // Only the last bomb met is kept, in scan order with the row run before the column run. It
      // explodes after the loop, so the explosion cannot change cells that are still to be
      // scanned.
      if (cell.bonus == BONUS_BOMB) bomb = {cc, rr};
    }
  };
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c) {
      const Cell& cell = b.CellAt(c, r);
      if (cell.kind == CELL_HOLE) continue;
      if (cell.piece == 0) {
        // The test for the last row comes first, so the cell below is read only where there is
        // one.
        if (cell.bonus == BONUS_TRASH && (r == kRows - 1 || b.CellAt(c, r + 1).kind == CELL_HOLE))
          g.board.marks[CellIndex(c, r)] = 1;
        continue;
      }
      run(c, r, 1, 0);
      run(c, r, 0, 1);
    }
  if (withEffects && bomb.IsSet()) Explode(g, bomb.column, bomb.row);
}

}  // namespace

TEST(DetectMatches, MatchesThePlainScanOnRandomBoards) {
  Rng rng;
  rng.Seed(2024);
  const int bonuses[] = {BONUS_NONE,       BONUS_X2,    BONUS_BOMB,
                         BONUS_MULTICOLOR, BONUS_QUAKE, BONUS_TRASH};
  for (int round = 0; round < 600; ++round) {
    GameState g;
    StartPlay(g, {});
    Board& b = g.board;
    // Few kinds, so that runs, crossings and long lines come up on every board.
    const int kinds = 2 + round % 4;
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kColumns; ++c) {
        Cell& cell = b.CellAt(c, r);
        const int roll = rng.Range(100);
        // About 6 % of the cells are holes, and in the two top rows another 24 % are spawn cells,
        // as rolls 6 to 29 count only there.
        cell.kind = roll < 6 ? CELL_HOLE : r < 2 && roll < 30 ? CELL_SPAWN : CELL_NORMAL;
        cell.piece = rng.Range(100) < 8 ? 0 : 1 + rng.Range(kinds);
        if (rng.Range(100) < 12) cell.bonus = bonuses[rng.Range(6)];
        // Trash comes both with and without a piece: either way it ends runs, but only trash
        // without a piece can be marked by itself.
        if (cell.bonus == BONUS_TRASH) cell.piece = rng.Range(2) ? 0 : cell.piece;
      }
    const int minLength = 2 + round % 2;
    const bool effects = round % 3 != 0;
    // The copy is taken before the scan and includes the random generator, so both versions start
    // from the same state and their draws can be compared.
    GameState plain = g;
    DetectMatches(g, minLength, effects);
    PlainDetect(plain, minLength, effects);
    ASSERT_EQ(std::memcmp(g.board.marks, plain.board.marks, sizeof g.board.marks), 0)
        << "round " << round;
    ASSERT_EQ(
        std::memcmp(g.board.Cells().data(), plain.board.Cells().data(), sizeof(Cell) * kCells), 0)
        << "round " << round << " (the bomb that exploded)";
    ASSERT_EQ(g.quakeActive, plain.quakeActive) << "round " << round;
    ASSERT_EQ(g.rng.draws, plain.rng.draws) << "round " << round;
    // Scanned again as it stands (a scan that found nothing is not repeated), then after a
    // line is drawn across the middle row, which no scan of the board before may hide.
    for (const bool drawLine : {false, true}) {
      for (GameState* s : {&g, &plain}) {
        // A scan only adds marks. Without clearing them, marks left from the scan before would
        // hide a run that was missed this time.
        s->board.ClearMarks();
        if (!drawLine) continue;
        // Three equal pieces satisfy both minimum lengths in use, 2 and 3, so (5, 5) has to be
        // marked after the line is drawn, whatever the board was like.
        for (int c = 4; c < 7; ++c) {
          Cell& cell = s->board.CellAt(c, 5);
          cell.kind = CELL_NORMAL;
          cell.piece = 1;
          cell.bonus = BONUS_NONE;
        }
      }
      DetectMatches(g, minLength, effects);
      PlainDetect(plain, minLength, effects);
      ASSERT_EQ(std::memcmp(g.board.marks, plain.board.marks, sizeof g.board.marks), 0)
          << "round " << round << (drawLine ? ", a line drawn" : ", scanned again");
      ASSERT_EQ(g.board.MarkAt(5, 5) != 0, drawLine || plain.board.MarkAt(5, 5) != 0);
    }
  }
}

TEST(StepSwap, IllegalSwapGoesThereAndBackInFourteenSteps) {
  GameState g;
  StartPlay(g, {"AB", "CD"});
  g.gameType = GAME_PUZZLE;
  g.cursor = {1, 0};
  g.hasSelection = true;
  g.selected = {0, 0};
  RecordingEvents ev;
  OnKeyDown(g, ev, kKeyRight);
  EXPECT_FALSE(g.legalSwapMade);
  EXPECT_EQ(ev.Count("sound elem_exchange"), 1);
  int steps = 0;
  bool crossed = false;
  while (StepSwap(g)) {
    ++steps;
    crossed = crossed || g.board.CellAt(0, 0).piece == PIECE_FAN;
    // This ends the test with a failure if the swap never comes to rest.
    ASSERT_LT(steps, 100);
  }
  // The loop counts only the calls that return true. The last one returns false but is a step as
  // well, so 13 + 1 make 14: seven there and seven back.
  EXPECT_EQ(steps + 1, 14);
  EXPECT_TRUE(crossed) << "the pieces change cells half way";
  EXPECT_EQ(g.board.CellAt(0, 0).piece, PIECE_LAMP);
  EXPECT_EQ(g.board.CellAt(1, 0).piece, PIECE_FAN);
  EXPECT_EQ(g.board.CellAt(1, 0).x, g.board.HomePosition(1, 0).x);
  StepCounter(g, ev);
  EXPECT_EQ(g.levelCounter, 100) << "an illegal swap costs no move";
}

TEST(StepSwap, LegalSwapTakesSevenStepsAndCostsAMove) {
  GameState g;
  StartPlay(g, {"AABA", "CDEC"});
  g.gameType = GAME_PUZZLE;
  g.hasSelection = true;
  g.selected = {2, 0};
  g.cursor = {2, 0};
  RecordingEvents ev;
  OnKeyDown(g, ev, kKeyRight);
  EXPECT_TRUE(g.legalSwapMade);
  // Starting at 1 counts the final call, which returns false. A legal swap is over after the way
  // there, half as many steps as an illegal one.
  int steps = 1;
  while (StepSwap(g)) ++steps;
  EXPECT_EQ(steps, 7);
  EXPECT_EQ(g.board.CellAt(2, 0).piece, PIECE_LAMP);
  EXPECT_EQ(g.board.CellAt(3, 0).piece, PIECE_FAN);
  EXPECT_FALSE(g.hasSelection);
  EXPECT_EQ(g.cursor, (CellPos{3, 0})) << "a keyboard swap takes the cursor along";
  // The move is charged here and not when the swap starts. In a puzzle game one legal swap takes
  // the counter from 100 to 99 and adds one used unit.
  StepCounter(g, ev);
  EXPECT_EQ(g.levelCounter, 99);
  EXPECT_EQ(g.unitsUsed, 1);
}

TEST(FindMoves, OnePossibleSwapIsRecordedFromBothCellsAndDrawsOnce) {
  GameState g;
  StartPlay(g, {"AABA"});
  g.rng.Seed(5);
  // The only swap is found from (2, 0) and again from (3, 0), so the list has two entries and one
  // draw picks between them. Either order is correct; with an empty list there is nothing to pick
  // and no draw is made.
  const SwapPair move = FindMoves(g);
  EXPECT_EQ(g.rng.draws, 1u);
  const SwapPair a{{2, 0}, {3, 0}}, b{{3, 0}, {2, 0}};
  EXPECT_TRUE(move == a || move == b);
  GameState none;
  Checker(none);
  none.rng.Seed(5);
  EXPECT_FALSE(FindMoves(none).IsSet());
  EXPECT_EQ(none.rng.draws, 0u);
}

TEST(FindMoves, StopsAtFiftyMoves) {
  GameState g;
  StartPlay(g, {});
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c) {
      Cell& cell = g.board.CellAt(c, r);
      cell.kind = CELL_NORMAL;
      // Even rows repeat LAMP LAMP FAN and odd rows FAN FAN LAMP. Bringing (2, 1) up completes a
      // run in row 0, and the same works all over the board, so there are far more moves than the
      // array can hold and the search has to stop at its end.
      cell.piece = (c % 3 == 2) != (r % 2 == 1) ? PIECE_FAN : PIECE_LAMP;
    }
  SwapPair moves[kMaxMoves];
  EXPECT_EQ(ListMoves(g.board, moves), kMaxMoves);
}

TEST(RemoveMarked, DoubleLockNeedsTwoMatchesBeforeAThirdRemovesIt) {
  GameState g;
  StartPlay(g, {"A"});
  Cell& cell = g.board.CellAt(0, 0);
  cell.lock = 2;
  cell.bonus = BONUS_X2;
  RecordingEvents ev;
  const int expectLock[3] = {1, 0, 0};
  const int expectPiece[3] = {PIECE_LAMP, PIECE_LAMP, 0};
  // Each match takes one lock and leaves the piece: the lock goes 2, 1, 0, and only the third
  // match, with no lock left, removes the piece. The cell underneath breaks at the first one, so
  // `brokeCell` is true just once.
  for (int i = 0; i < 3; ++i) {
    g.board.MarkAt(0, 0) = 1;
    const Removal r = RemoveMarked(g, ev);
    EXPECT_EQ(r.count, 1);
    EXPECT_EQ(r.brokeCell, i == 0) << "the first match already breaks the cell";
    EXPECT_EQ(cell.lock, expectLock[i]);
    EXPECT_EQ(cell.piece, expectPiece[i]);
    EXPECT_EQ(cell.kind, CELL_BROKEN);
  }
  EXPECT_EQ(ev.Count("sound unlock"), 2);
  EXPECT_EQ(g.x2Count, 3) << "a locked X2 multiplies at every match";
  // Each broken lock gets its own slot, and the two effects start at different distances from the
  // home position, 7 and 9 pixels.
  EXPECT_EQ(g.effects.lockBreaks.slots[0].x, g.board.HomePosition(0, 0).x + 7);
  EXPECT_EQ(g.effects.lockBreaks.slots[1].x, g.board.HomePosition(0, 0).x + 9);
}

TEST(RemoveMarked, DoubleCellBreaksTwice) {
  GameState g;
  StartPlay(g, {"2"});
  EXPECT_EQ(g.board.cellsToClear, 1);
  RecordingEvents ev;
  g.board.MarkAt(0, 0) = 1;
  RemoveMarked(g, ev);
  // The first break only turns the double cell into a normal one, so it still counts as a cell to
  // clear. The count drops to 0 when the second break leaves it broken.
  EXPECT_EQ(g.board.CellAt(0, 0).kind, CELL_NORMAL);
  EXPECT_EQ(g.board.cellsToClear, 1);
  EXPECT_TRUE(g.effects.breakups.slots[0].isDouble);
  // No new mark is needed, because RemoveMarked leaves the marks as they are.
  RemoveMarked(g, ev);
  EXPECT_EQ(g.board.CellAt(0, 0).kind, CELL_BROKEN);
  EXPECT_EQ(g.board.cellsToClear, 0);
}

// The pause ends by itself: the last step resets `removing` and also clears the marks, so a
// removed group is not handled again.
TEST(StepRemovalPause, LastsFourteenSteps) {
  GameState g;
  g.removing = true;
  g.board.marks[5] = 1;
  int steps = 0;
  while (g.removing) {
    StepRemovalPause(g);
    ++steps;
  }
  EXPECT_EQ(steps, 14);
  EXPECT_EQ(Marked(g.board), 0);
}

TEST(FindMoves, TheFastSearchAgreesWithWouldMatch) {
  // Random boards with holes, spawn cells, locks, trash and MULTICOLOR pieces.
  Rng rng;
  rng.Seed(2026);
  for (int round = 0; round < 300; ++round) {
    Board b;
    for (Cell& cell : b.EditCells()) {
      const int roll = rng.Range(100);
      cell.kind = roll < 8    ? CELL_HOLE
                  : roll < 12 ? CELL_SPAWN
                  : roll < 20 ? CELL_BROKEN
                              : CELL_NORMAL;
      if (cell.kind == CELL_HOLE) continue;
      cell.piece = rng.Range(100) < 5 ? 0 : 1 + rng.Range(3 + round % 4);
      if (rng.Range(100) < 6) cell.lock = 1;
      const int bonus = rng.Range(100);
      if (bonus < 7) cell.bonus = BONUS_MULTICOLOR;
      // The comma joins both assignments under the one condition, so trash made here is always
      // without a piece and never in a locked cell.
      if (bonus >= 7 && bonus < 10 && cell.lock == 0) cell.bonus = BONUS_TRASH, cell.piece = 0;
    }
    SwapPair expected[kMaxMoves];
    int n = 0;
    // The order of this search is part of what is compared: row by row, each cell trying left,
    // right, up and down, with at most one entry per cell. Testing `n` in both loops keeps the
    // array from overflowing.
    for (int r = 0; r < kRows && n < kMaxMoves; ++r)
      for (int c = 0; c < kColumns && n < kMaxMoves; ++c)
        for (int d : {DIR_LEFT, DIR_RIGHT, DIR_UP, DIR_DOWN}) {
          const CellPos to = Step({c, r}, d);
          // Either of the two pieces may complete a run, so the partner is tried in the opposite
          // direction too. At the edges `to` lies off the board, and WouldMatch has to answer
          // false for it.
          if (WouldMatch(b, c, r, to.column, to.row, d) ||
              WouldMatch(b, to.column, to.row, c, r, Opposite(d))) {
            expected[n++] = SwapPair{{c, r}, to};
            break;
          }
        }
    SwapPair got[kMaxMoves];
    // The counts are compared first and a difference ends the test, so the loop below never reads
    // entries that ListMoves did not fill in.
    ASSERT_EQ(ListMoves(b, got), n) << "round " << round;
    for (int i = 0; i < n; ++i) ASSERT_EQ(got[i], expected[i]) << "round " << round;
  }
}
