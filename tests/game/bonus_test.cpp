/*
 * Plays small prepared boards through the special pieces and tools: the timed choice of a bonus,
 * bombs, quakes, extra time or moves, trash and brooms. The tests set up a GameState by hand, then
 * either call a rule directly (DetectMatches, RemoveMarked, StepBroomErase) or run Update step by
 * step and let the driver order the rules. Detection only marks cells; removal later reads those
 * marks, breaks the cells and changes score and counters. RecordingEvents collects sounds and
 * cursor changes, whose counts show how often something happened.
 */
#include <gtest/gtest.h>

#include <set>

#include "tests/game/fixture.h"

namespace {

// No two neighbours alike: no runs and no pairs anywhere.
void Checker(GameState& g) {
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c) {
      Cell& cell = g.board.CellAt(c, r);
      cell.kind = CELL_NORMAL;
      // One step right changes the sum by 1 and one step down by 2, neither a multiple of 5: (0,
      // 0) gets 1, (1, 0) gets 2 and (0, 1) gets 3.
      cell.piece = 1 + (c + 2 * r) % 5;
      const Point home = g.board.HomePosition(c, r);
      cell.x = home.x;
      cell.y = home.y;
    }
  g.board.cellsToClear = kCells;
}

}  // namespace

TEST(Bonus, TimerOpensTheChanceAndChoiceClosesIt) {
  GameState g;
  StartPlay(g, {});
  g.rng.Seed(9);
  g.config.bonusTimer = 20000;
  // With thresholds of 0 both listed bonuses qualify, whatever the score.
  for (int& t : g.config.scoresFor) t = 0;
  g.board.levelBonuses[0] = BONUS_X2;
  g.board.levelBonuses[3] = BONUS_BOMB;
  for (int round = 0; round < 2; ++round) {
    // 799 steps of 25 make 19975, just short of 20000; the next call fills the timer. The second
    // round shows that the clock starts over after a choice.
    for (int step = 1; step < 800; ++step) AdvanceBonusClock(g, 25);
    EXPECT_FALSE(g.bonusReady);
    AdvanceBonusClock(g, 25);
    EXPECT_TRUE(g.bonusReady) << "after 20 seconds";
    const DrawnPiece p = DrawPiece(g);
    EXPECT_TRUE(p.bonus == BONUS_X2 || p.bonus == BONUS_BOMB) << p.bonus;
    EXPECT_FALSE(g.bonusReady);
    EXPECT_EQ(DrawPiece(g).bonus, 0) << "the next one waits for the timer again";
  }
}

TEST(Bonus, ChoiceFollowsThresholdsAndLevelType) {
  struct Case {
    const char* name;
    int scoreSinceBonus;
    bool bonusLevel;
    int allowed[2];
    int expect;  // -1: one of several
  };
  const Case cases[] = {
      {"no threshold met", 50, false, {BONUS_X2, BONUS_X3}, 0},
      {"only X2 met", 150, false, {BONUS_X2, BONUS_X3}, BONUS_X2},
      {"both met", 400, false, {BONUS_X2, BONUS_X3}, -1},
      {"not listed", 10000, false, {BONUS_QUAKE, 0}, BONUS_QUAKE},
      {"TIME_MOVE in an ordinary level", 10000, false, {BONUS_TIME_MOVE, 0}, BONUS_TIME_MOVE},
      {"no TIME_MOVE in a bonus level", 10000, true, {BONUS_TIME_MOVE, 0}, 0},
  };
  for (const Case& c : cases) {
    GameState g;
    g.rng.Seed(4);
    // A score of 150 passes 100 but not 300, and 400 passes both.
    const int thresholds[7] = {100, 300, 200, 300, 150, 500, 200};
    for (int i = 0; i < 7; ++i) g.config.scoresFor[i] = thresholds[i];
    g.board.levelBonuses[0] = c.allowed[0];
    g.board.levelBonuses[1] = c.allowed[1];
    g.bonusLevel = c.bonusLevel;
    g.bonusReady = true;
    g.scoreSinceBonus = c.scoreSinceBonus;
    const int bonus = ChooseBonus(g);
    if (c.expect >= 0) {
      EXPECT_EQ(bonus, c.expect) << c.name;
      EXPECT_EQ(g.rng.draws, 0u) << c.name << ": one candidate or none draws nothing";
    } else {
      EXPECT_TRUE(bonus == c.allowed[0] || bonus == c.allowed[1]) << c.name;
      EXPECT_EQ(g.rng.draws, 1u) << c.name;
    }
    // Spent even when no bonus was chosen: the score and the timer both have to build up again.
    EXPECT_EQ(g.scoreSinceBonus, 0) << c.name;
    EXPECT_FALSE(g.bonusReady) << c.name;
  }
}

TEST(Bomb, ChainWithRadiusOne) {
  GameState g;
  StartPlay(g, {});
  Checker(g);
  g.config.bombBoomRadius = 1;
  for (int c = 2; c <= 4; ++c) g.board.CellAt(c, 5).piece = PIECE_SCROLL;
  // The bomb at (4, 5) takes columns 3 to 5 of rows 4 to 6, which reaches the one at (5, 6); that
  // one adds columns 4 to 6 of rows 5 to 7. With the run and without the trash, 14 cells are
  // marked.
  g.board.CellAt(4, 5).bonus = BONUS_BOMB;
  g.board.CellAt(5, 6).bonus = BONUS_BOMB;  // inside the first square: explodes in turn
  g.board.CellAt(9, 9).bonus = BONUS_BOMB;  // far away: stays
  Cell& trash = g.board.CellAt(3, 6);
  trash.piece = 0;
  trash.bonus = BONUS_TRASH;
  DetectMatches(g, 3, true);
  std::set<std::pair<int, int>> expected;
  for (int c = 2; c <= 4; ++c) expected.insert({c, 5});
  for (int r = 4; r <= 6; ++r)
    for (int c = 3; c <= 5; ++c) expected.insert({c, r});
  for (int r = 5; r <= 7; ++r)
    for (int c = 4; c <= 6; ++c) expected.insert({c, r});
  expected.erase({3, 6});  // trash is never hit
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c)
      EXPECT_EQ(g.board.MarkAt(c, r) != 0, expected.count({c, r}) == 1) << c << "," << r;
}

TEST(Bomb, RadiusZeroRemovesOnlyTheRun) {
  GameState g;
  StartPlay(g, {});
  Checker(g);
  for (int c = 2; c <= 4; ++c) g.board.CellAt(c, 5).piece = PIECE_SCROLL;
  g.board.CellAt(3, 5).bonus = BONUS_BOMB;
  DetectMatches(g, 3, true);
  // A square of radius 0 is the bomb's own cell, which the run already holds.
  EXPECT_EQ(Marked(g.board), 3);
}

TEST(Quake, MarksEveryPairAndShakesFifteenSteps) {
  GameState g;
  StartPlay(g, {});
  Checker(g);
  g.rng.Seed(2);
  for (int c = 0; c <= 2; ++c) g.board.CellAt(c, 2).piece = PIECE_SCROLL;
  g.board.CellAt(1, 2).bonus = BONUS_QUAKE;
  // Two alike are too short for a run of 3, so these four cells can be marked only through the
  // quake.
  g.board.CellAt(8, 8).piece = PIECE_TEA;
  g.board.CellAt(9, 8).piece = PIECE_TEA;
  g.board.CellAt(5, 9).piece = PIECE_FISH;
  g.board.CellAt(5, 10).piece = PIECE_FISH;
  DetectMatches(g, 3, true);
  EXPECT_TRUE(g.quakeActive);
  EXPECT_EQ(Marked(g.board), 3 + 2 + 2);
  int shakes = 0;
  while (StepQuake(g)) ++shakes;
  // The fifteenth call, 3 phases of 5, ends the quake and returns false, so the loop does not
  // count it.
  EXPECT_EQ(shakes, 14);
  EXPECT_FALSE(g.quakeActive);
  EXPECT_EQ(g.quakeAmplitude, 3);
  EXPECT_EQ(g.quakePhases, 3);
  EXPECT_EQ(g.quakePeriod, 5);
}

TEST(Quake, TheDriverRemovesThePairsOnTheFifteenthShakeStep) {
  GameState g;
  StartPlay(g, {});
  Checker(g);
  g.rng.Seed(2);
  for (int c = 0; c <= 2; ++c) g.board.CellAt(c, 2).piece = PIECE_SCROLL;
  g.board.CellAt(1, 2).bonus = BONUS_QUAKE;
  g.board.CellAt(8, 8).piece = PIECE_TEA;
  g.board.CellAt(9, 8).piece = PIECE_TEA;
  RecordingEvents ev;
  int steps = 0;
  while (!g.removing && steps < 1000) {
    Update(g, ev);
    ++steps;
  }
  ASSERT_TRUE(g.removing);
  // The sound plays on the last shake step too, hence 15 where the loop above counted 14.
  EXPECT_EQ(ev.Count("sound quake"), 15);
  EXPECT_EQ(g.board.CellAt(8, 8).kind, CELL_BROKEN);
  EXPECT_EQ(g.board.CellAt(9, 8).piece, 0);
  EXPECT_EQ(g.board.CellAt(1, 2).bonus, 0);
  // Three pieces of the run and two of the pair, 10 points each.
  EXPECT_EQ(g.levelScore, 5 * 10);
}

TEST(TimeMove, AddsToTheCounterButNeverAboveTheLimit) {
  struct Case {
    int type, counter, limit, expect;
  };
  // The bonus is worth 25 in an arcade game and 5 in a puzzle game: 100 + 25 and 28 + 5 are cut to
  // the limits 110 and 30.
  const Case cases[] = {
      {GAME_ARCADE, 100, 110, 110},
      {GAME_ARCADE, 50, 110, 75},
      {GAME_PUZZLE, 20, 30, 25},
      {GAME_PUZZLE, 28, 30, 30},
  };
  for (const Case& c : cases) {
    GameState g;
    StartPlay(g, {"A"});
    g.gameType = c.type;
    g.levelCounter = c.counter;
    g.levelLimit = c.limit;
    g.board.CellAt(0, 0).bonus = BONUS_TIME_MOVE;
    // Marking by hand skips detection, so a single piece is enough to test the removal.
    g.board.MarkAt(0, 0) = 1;
    RecordingEvents ev;
    RemoveMarked(g, ev);
    EXPECT_EQ(g.levelCounter, c.expect);
    EXPECT_EQ(ev.Count("sound time_move"), 1);
  }
}

TEST(Trash, PlacedOnceOnItsPositionsAndRemovedAtTheBottom) {
  GameState g;
  StartPlay(g, {"", "", "", "", "", "", "", "", "", "A", "B"});
  g.levelHasTrash = true;
  // Row 10 is the bottom row, so a single Update both places the trash and takes it out again.
  g.board.trashPositions[0] = {0, 10};
  RecordingEvents ev;
  Update(g, ev);
  EXPECT_TRUE(g.trashShown);
  EXPECT_EQ(ev.Count("sound trash_show"), 1);
  EXPECT_TRUE(g.removing) << "trash in row 10 goes with the first detection";
  EXPECT_EQ(g.board.CellAt(0, 10).kind, CELL_BROKEN);
  EXPECT_EQ(g.board.CellAt(0, 10).bonus, 0);
}

TEST(Broom, EraseTakesThirtyStepsAndSpendsOneBroom) {
  struct Case {
    int type;
    bool bonus;
    int counter;
    bool staysArmed;
  };
  // In an ordinary arcade level the broom is unarmed after one use, though a second is left.
  const Case cases[] = {
      {GAME_ARCADE, false, 50, false},
      {GAME_PUZZLE, false, 0, true},  // the last move: armed again for the next broom
      {GAME_ARCADE, true, 50, true},  // bonus levels keep it armed
  };
  for (const Case& c : cases) {
    GameState g;
    StartPlay(g, {"AB"});
    g.gameType = c.type;
    g.bonusLevel = c.bonus;
    g.levelCounter = c.counter;
    g.brooms = 2;
    RecordingEvents ev;
    ArmBroom(g, ev);
    TargetBroom(g, 1, 0);
    ASSERT_TRUE(g.broomErasing);
    int steps = 0;
    while (g.broomErasing) {
      StepBroomErase(g, ev);
      ++steps;
    }
    EXPECT_EQ(steps, 30);
    // Ten sounds over 30 steps, one for every three.
    EXPECT_EQ(ev.Count("sound elem_broom_erase"), 10);
    EXPECT_EQ(g.board.CellAt(1, 0).piece, 0);
    EXPECT_EQ(g.board.CellAt(1, 0).kind, CELL_NORMAL) << "an erased cell is not broken";
    EXPECT_EQ(g.brooms, 1);
    EXPECT_EQ(g.broomArmed, c.staysArmed);
  }
}

TEST(Broom, EarnedByRemovalsWithinTheWindow) {
  GameState g;
  g.config.comb4Broom = 2;
  g.config.broomTimer = 1000;
  RecordingEvents ev;
  g.broomWindowRemovals = 1;
  AdvanceBroomWindow(g, ev, 25);
  EXPECT_EQ(g.brooms, 0);
  g.broomWindowRemovals = 2;
  AdvanceBroomWindow(g, ev, 25);
  EXPECT_EQ(g.brooms, 1);
  EXPECT_EQ(g.broomsEarned, 1);
  EXPECT_EQ(g.broomWindowRemovals, 0);
  g.broomWindowRemovals = 1;
  // 40 steps of 25 reach the window's 1000, and the lone removal is forgotten.
  for (int i = 0; i < 40; ++i) AdvanceBroomWindow(g, ev, 25);
  EXPECT_EQ(g.broomWindowRemovals, 0) << "the window ran out";
  GameState every;
  every.config.comb4Broom = 0;
  for (int i = 0; i < 3; ++i) AdvanceBroomWindow(every, ev, 25);
  EXPECT_EQ(every.brooms, 3) << "comb_4_broom 0 earns one every step";
}

TEST(Broom, KeyArmsOnlyWithBroomsAndTime) {
  GameState g;
  StartPlay(g, {"AB"});
  RecordingEvents ev;
  OnKeyDown(g, ev, kKeyBroom);
  EXPECT_FALSE(g.broomArmed) << "no brooms";
  g.brooms = 1;
  OnKeyDown(g, ev, kKeyBroom);
  EXPECT_TRUE(g.broomArmed);
  EXPECT_EQ(ev.Count("cursor 1"), 1);
  EXPECT_EQ(ev.Count("sound broom_selected"), 1);
  OnKeyDown(g, ev, kKeyRightButton);
  EXPECT_FALSE(g.broomArmed);
  EXPECT_EQ(ev.Count("cursor 0"), 1);
}

// However large the radius, a bomb's square is the board at most: every piece is hit and
// nothing outside the board is visited.
TEST(Bomb, AnyRadiusStopsAtTheBoard) {
  // From the corner (0, 10) the far side is 12 columns away, so 12 is the smallest radius that
  // covers the board. The largest int overflows if it is simply added to row 10.
  for (int radius : {12, 13, 100000, 2147483647}) {
    GameState g;
    StartPlay(g, {});
    Checker(g);
    g.config.bombBoomRadius = radius;
    for (int c = 0; c <= 2; ++c) g.board.CellAt(c, 10).piece = PIECE_SCROLL;
    g.board.CellAt(0, 10).bonus = BONUS_BOMB;
    DetectMatches(g, 3, true);
    EXPECT_EQ(Marked(g.board), kCells) << "radius " << radius;
  }
}

// A timed puzzle bonus level whose time is up with cells left: with no broom armed the
// brooms could never be used, so the level is lost at once; with one armed the player may
// still erase with it (it stays armed there), and the defeat follows when the brooms are gone.
TEST(Broom, AnArmedBroomOutlastsTheTimeOfAPuzzleBonusLevel) {
  for (const bool armed : {false, true}) {
    GameState g;
    StartPlay(g, {"AABA", "CDEC", "ECDE"});
    g.gameType = GAME_PUZZLE;
    g.bonusLevel = true;
    g.levelCounter = 0;
    g.brooms = 2;
    RecordingEvents ev;
    if (armed) ArmBroom(g, ev);
    Update(g, ev);
    if (!armed) {
      EXPECT_TRUE(g.levelLost) << "unarmed brooms cannot be used once the time is up";
      continue;
    }
    ASSERT_FALSE(g.levelEnded) << "an armed broom can still be used";
    // The map has no spawn cell, so nothing refills and counts taken before and after an erase can
    // be compared.
    auto pieces = [&g] {
      int n = 0;
      for (const Cell& cell : g.board.Cells()) n += cell.piece != 0;
      return n;
    };
    const CellPos targets[] = {{3, 2}, {2, 2}};
    for (const CellPos& at : targets) {
      ASSERT_TRUE(g.broomArmed);
      const int before = pieces();
      const Point p = CellPoint(g, at.column, at.row);
      OnKeyDown(g, ev, kKeyLeftButton, p.x, p.y);
      OnKeyUp(g, kKeyLeftButton);
      ASSERT_TRUE(g.broomErasing) << at.column << "," << at.row;
      for (int i = 0; i < 200 && g.broomErasing; ++i) Update(g, ev);
      EXPECT_EQ(pieces(), before - 1) << "the broom erased one piece";
      // While a broom is left, 50 more steps give a premature defeat time to show. After the last
      // broom the loop does not run, and the wait for the defeat comes below.
      for (int i = 0; i < 50 && !g.levelEnded && g.brooms > 0; ++i) Update(g, ev);
      if (g.brooms > 0) {
        EXPECT_FALSE(g.levelEnded) << "a broom is left, still armed";
      }
    }
    EXPECT_EQ(g.brooms, 0);
    for (int i = 0; i < 50 && !g.levelEnded; ++i) Update(g, ev);
    EXPECT_TRUE(g.levelLost) << "the brooms are gone: the level is lost";
  }
}
