/*
 * Checks the rules that turn a finished removal, a running counter and a resting board into
 * points, warnings and the end of a level. The tests set up a GameState, often from rows of
 * letters through StartPlay, write the fields that matter by hand, call one rule, and read back
 * the state and the lines that RecordingEvents collected. RemoveMarked has to run before
 * ScoreRemoval when real pieces are taken, because its result supplies the count and place to
 * score. CheckLevelEnd remembers what it found on a resting board and has to look again once cells
 * change.
 */
#include <gtest/gtest.h>

#include "tests/game/fixture.h"

namespace {

// Fills the board so that no swap can make a line. Row 0 runs 1 2 3 4 5 and row 1 runs 3 4 5 1 2,
// so a step sideways changes the piece by one and a step down by two, modulo 5. Equal pieces
// therefore never stand one or two cells apart in a row or column, and a swap needs such a pair to
// complete a line of three.
void Checker(GameState& g) {
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c) {
      Cell& cell = g.board.CellAt(c, r);
      cell.kind = CELL_NORMAL;
      cell.piece = 1 + (c + 2 * r) % 5;
    }
}

}  // namespace

// Three plain pieces pay 30, and the multipliers multiply each other instead of adding up: X2 with
// X3 gives 30 * 6 = 180, and two X3 with an X2 give 30 * 18 = 540.
TEST(ScoreRemoval, MultipliersAndPopup) {
  struct Case {
    int bonuses[3];
    int points;
  };
  const Case cases[] = {
      {{0, 0, 0}, 30},
      {{BONUS_X2, BONUS_X3, 0}, 180},
      {{BONUS_X2, BONUS_X2, 0}, 120},
      {{BONUS_X3, BONUS_X3, BONUS_X2}, 540},
  };
  for (const Case& c : cases) {
    GameState g;
    StartPlay(g, {"AAAB"});
    // Starts away from zero so that adding can be told from overwriting: the plain row must end at
    // 1030, not 30.
    g.shownScore = 1000;
    for (int i = 0; i < 3; ++i) {
      g.board.CellAt(i, 0).bonus = c.bonuses[i];
      g.board.MarkAt(i, 0) = 1;
    }
    RecordingEvents ev;
    const Removal r = RemoveMarked(g, ev);
    // The row is passed before the column here, the reverse of CellAt and HomePosition.
    ScoreRemoval(g, ev, r.count, r.brokeCell, r.lastRow, r.lastColumn);
    EXPECT_EQ(g.levelScore, c.points);
    EXPECT_EQ(g.shownScore, 1000 + c.points);
    EXPECT_EQ(g.bestShot, c.points);
    EXPECT_EQ(g.scoreSinceBonus, c.points);
    EXPECT_TRUE(g.removing);
    // Scoring uses up the counters of the removal; left standing, they would carry over into the
    // next one.
    EXPECT_EQ(g.x2Count + g.x3Count + g.removedCount, 0);
    const Point anchor = g.board.HomePosition(0, 0);
    // The popup belongs 2 pixels right of and 1 pixel below the home of column 0, row 0, although
    // the pieces of columns 0 to 2 were removed.
    EXPECT_EQ(ev.Count("popup " + std::to_string(c.points) + " at " + std::to_string(anchor.x + 2) +
                       "," + std::to_string(anchor.y + 1)),
              1);
    EXPECT_EQ(ev.Count("sound elem_explode"), 3);
  }
}

// The level still earns 3 * 10 = 30 points, but progress toward the next bonus stands still while
// one is ready.
TEST(ScoreRemoval, PointsWhileABonusIsReadyDoNotCountTowardTheNext) {
  GameState g;
  g.config.scoresPlus = 10;
  g.bonusReady = true;
  RecordingEvents ev;
  ScoreRemoval(g, ev, 3, true, 0, 0);
  EXPECT_EQ(g.scoreSinceBonus, 0);
  EXPECT_EQ(g.levelScore, 30);
}

TEST(ScoreRemoval, ComboTextsOfAFourRemovalCascade) {
  GameState g;
  StartPlay(g, {});
  RecordingEvents ev;
  // StepComboWindow never runs between these calls, so the combo stays open. The first removal
  // shows no text, and removals two, three and four show combo 1, 2 and 3.
  for (int i = 0; i < 4; ++i) ScoreRemoval(g, ev, 3, true, 2, 1);
  const Point at = g.board.HomePosition(1, 2);
  const std::string where = " at " + std::to_string(at.x) + "," + std::to_string(at.y);
  EXPECT_EQ(ev.Starting("combo"),
            (std::vector<std::string>{"combo 1" + where, "combo 2" + where, "combo 3" + where}));
  ScoreRemoval(g, ev, 3, true, 2, 1);
  ScoreRemoval(g, ev, 3, true, 2, 1);
  EXPECT_EQ(ev.Count("combo 4" + where), 2) << "five and more: super";
}

// Eight pieces are enough and seven are not. The expected place is 0,0 because the board was never
// given a position.
TEST(ScoreRemoval, FirstBigRemovalIsAWowOnlyWhenItBrokeACell) {
  for (bool broke : {true, false}) {
    GameState g;
    RecordingEvents ev;
    ScoreRemoval(g, ev, 8, broke, 0, 0);
    EXPECT_EQ(ev.Count("combo 5 at 0,0"), broke ? 1 : 0);
    EXPECT_EQ(ev.Count("sound wow"), broke ? 1 : 0);
  }
  GameState seven;
  RecordingEvents ev;
  ScoreRemoval(seven, ev, 7, true, 0, 0);
  EXPECT_TRUE(ev.Starting("combo").empty());
}

TEST(ScoreRemoval, ComboWindowRunsFreely) {
  GameState g;
  g.comboCount = 3;
  // Sixty steps of 25 ms reach exactly 1500, which still belongs to the window; the 61st, at 1525,
  // clears the count and the clock together.
  for (int i = 0; i < 60; ++i) StepComboWindow(g, 25);
  EXPECT_EQ(g.comboCount, 3) << "1500 ms is not yet over";
  StepComboWindow(g, 25);
  EXPECT_EQ(g.comboCount, 0);
  EXPECT_EQ(g.comboClock, 0);
}

// The clock takes 41 values, 0, 25 and so on up to 1000, before it wraps. One unit therefore lasts
// 41 steps, not 40, and 60 * 41 = 2460.
TEST(StepCounter, SixtyTimeUnitsLast2460Steps) {
  GameState g;
  StartPlay(g, {});
  g.levelLimit = g.levelCounter = 60;
  g.board.animClock = 1000;  // the next step wraps to 0
  RecordingEvents ev;
  int steps = 0;
  // The cap of 5000 ends the loop if the counter ever stops falling; the step count below then
  // fails instead of the test hanging.
  while (g.levelCounter > 0 && steps < 5000) {
    g.board.animClock += 25;
    if (g.board.animClock > 1000) g.board.animClock = 0;
    StepCounter(g, ev);
    ++steps;
  }
  EXPECT_EQ(steps, 2460);
  EXPECT_EQ(g.unitsUsed, 60);
}

TEST(StepCounter, LowTimeWarningsInArcade) {
  struct Case {
    int counter;
    bool blinkBefore;
    bool blinkAfter;
    int blinkStep;
    const char* played;
    const char* stopped;
  };
  // The warnings act at the values 40, 20, 10 and 0, not on ranges: at 15 the glow stays off
  // although 20 has been passed. At 10 the glow keeps its earlier state and just blinks with step
  // 20 instead of 5, which is why that value has two rows.
  const Case cases[] = {
      {40, true, false, 0, nullptr, "stop no_time1"},
      {20, false, true, 5, "sound no_time1", "stop no_time2"},
      {10, false, false, 20, "sound no_time2", "stop no_time1"},
      {10, true, true, 20, "sound no_time2", "stop no_time1"},
      {30, true, true, 0, nullptr, nullptr},
      {15, false, false, 0, nullptr, nullptr},
      {0, true, false, 0, nullptr, "stop no_time2"},
  };
  for (const Case& c : cases) {
    GameState g;
    StartPlay(g, {});
    g.levelLimit = 100;
    g.levelCounter = c.counter;
    g.levelBar.blinkOn = c.blinkBefore;
    RecordingEvents ev;
    StepCounter(g, ev);
    EXPECT_EQ(g.levelBar.blinkOn, c.blinkAfter) << c.counter;
    // A zero in the table means that the step is not checked, not that it has to be zero.
    if (c.blinkStep) {
      EXPECT_EQ(g.levelBar.blinkStep, c.blinkStep) << c.counter;
    }
    if (c.played) {
      EXPECT_EQ(ev.Count(c.played), 1) << c.counter;
    }
    if (c.stopped) {
      EXPECT_EQ(ev.Count(c.stopped), 1) << c.counter;
    }
    // With both names null the rule has to stay silent altogether, so even an unexpected event
    // fails the row.
    if (!c.played && !c.stopped) {
      EXPECT_TRUE(ev.calls.empty()) << c.counter;
    }
  }
  GameState puzzle;
  StartPlay(puzzle, {});
  puzzle.gameType = GAME_PUZZLE;
  puzzle.bonusLevel = true;
  puzzle.levelCounter = 20;
  RecordingEvents ev;
  StepCounter(puzzle, ev);
  EXPECT_FALSE(puzzle.levelBar.blinkOn) << "no warnings in puzzle, not even on bonus levels";
}

// Update sets the target and moves the shown height by one step, so 280 * 50 / 100 gives a target
// of 140 while shown goes from 0 to 1. SetPercent jumps at once: 280 * 99 / 100 is 277 after
// rounding down. The next Update takes shown to 278, and 278 * 100 / 280 is again 99.
TEST(LevelBar, FollowsTheCounterAndSurvivesALimitOfZero) {
  LevelBar bar;
  bar.height = 280;
  bar.step = 1;
  bar.Update(50, 100);
  EXPECT_EQ(bar.target, 140);
  EXPECT_EQ(bar.shown, 1);
  bar.SetPercent(99);
  EXPECT_EQ(bar.shown, 277);
  bar.Update(7, 0);  // a level without a limit: shown full, no division by zero
  EXPECT_EQ(bar.target, 280);
  EXPECT_EQ(bar.Percent(), 99);
  bar.height = 0;
  bar.Update(7, 0);
  EXPECT_EQ(bar.Percent(), 0);
}

TEST(CheckLevelEnd, WinsAndDefeats) {
  // Inside this test the name Board means this enum and hides the game's Board class.
  enum Board { MOVES, NO_MOVES };
  struct Case {
    const char* name;
    int type;
    bool bonus;
    int cellsToClear, counter, brooms, barShown;
    Board board;
    int outcome;
    bool noMoreMoves;
  };
  // Cleared cells win before the lack of moves can lose. On a bonus level the win waits until the
  // counter is at 0, and brooms do not save a level with cells left. In arcade a counter of 0
  // loses once the bar has drained too, and a broom makes up for a missing move.
  const Case cases[] = {
      {"puzzle: moves left", GAME_PUZZLE, false, 5, 3, 0, 0, MOVES, OUTCOME_NONE, false},
      {"puzzle: out of moves, brooms left", GAME_PUZZLE, false, 5, 0, 2, 0, MOVES, OUTCOME_NONE,
       false},
      {"puzzle: out of moves, no brooms", GAME_PUZZLE, false, 5, 0, 0, 0, MOVES, OUTCOME_DEFEAT,
       false},
      {"puzzle: no possible move", GAME_PUZZLE, false, 5, 3, 0, 0, NO_MOVES, OUTCOME_DEFEAT, true},
      {"puzzle: cleared", GAME_PUZZLE, false, 0, 3, 0, 0, NO_MOVES, OUTCOME_WIN, false},
      {"puzzle: cleared on the last move", GAME_PUZZLE, false, 0, 0, 0, 0, MOVES, OUTCOME_WIN,
       false},
      {"puzzle bonus: cleared, time left", GAME_PUZZLE, true, 0, 3, 0, 0, MOVES, OUTCOME_NONE,
       false},
      {"puzzle bonus: cleared, time up", GAME_PUZZLE, true, 0, 0, 0, 0, MOVES, OUTCOME_WIN, false},
      {"puzzle bonus: time up, brooms left", GAME_PUZZLE, true, 5, 0, 3, 0, MOVES, OUTCOME_DEFEAT,
       false},
      {"arcade: time and moves left", GAME_ARCADE, false, 5, 30, 0, 100, MOVES, OUTCOME_NONE,
       false},
      {"arcade: time up, bar still draining", GAME_ARCADE, false, 5, 0, 0, 3, MOVES, OUTCOME_NONE,
       false},
      {"arcade: time up, bar empty", GAME_ARCADE, false, 5, 0, 0, 0, MOVES, OUTCOME_DEFEAT, false},
      {"arcade: no move, no broom", GAME_ARCADE, false, 5, 30, 0, 100, NO_MOVES, OUTCOME_DEFEAT,
       true},
      {"arcade: no move, a broom", GAME_ARCADE, false, 5, 30, 1, 100, NO_MOVES, OUTCOME_NONE,
       false},
      {"arcade: cleared", GAME_ARCADE, false, 0, 30, 0, 100, MOVES, OUTCOME_WIN, false},
      {"arcade: cleared as time ran out", GAME_ARCADE, false, 0, 0, 0, 0, MOVES, OUTCOME_WIN,
       false},
      {"arcade bonus: cleared, time left", GAME_ARCADE, true, 0, 9, 0, 50, MOVES, OUTCOME_NONE,
       false},
      {"arcade bonus: time up", GAME_ARCADE, true, 0, 0, 0, 0, MOVES, OUTCOME_WIN, false},
  };
  for (const Case& c : cases) {
    GameState g;
    if (c.board == MOVES) {
      StartPlay(g, {"AABA", "CDEC"});
    } else {
      StartPlay(g, {});
      Checker(g);
    }
    g.gameType = c.type;
    g.bonusLevel = c.bonus;
    g.board.cellsToClear = c.cellsToClear;
    g.levelCounter = c.counter;
    g.brooms = c.brooms;
    // The table gives the bar in percent, so 3 leaves a little of it showing, whatever its height.
    g.levelBar.shown = c.barShown * g.levelBar.height / 100;
    RecordingEvents ev;
    const uint64_t before = g.rng.draws;
    EXPECT_EQ(CheckLevelEnd(g, ev), c.outcome) << c.name;
    EXPECT_EQ(g.levelEnded, c.outcome != OUTCOME_NONE) << c.name;
    // Finding a move costs one random draw, so the draws tell whether the search ran even where
    // the outcome was settled by something else.
    EXPECT_EQ(g.rng.draws - before, c.board == MOVES ? 1u : 0u)
        << c.name << ": the move search always runs";
    if (c.outcome == OUTCOME_DEFEAT) {
      EXPECT_EQ(ev.Count(std::string("end 2") + (c.noMoreMoves ? " no_more_moves" : "")), 1)
          << c.name;
      EXPECT_EQ(ev.Count("sound defeat"), 1) << c.name;
    }
    if (c.outcome == OUTCOME_WIN) {
      EXPECT_EQ(ev.Count("sound victory"), 1) << c.name;
      EXPECT_EQ(ev.Count("music stop"), 1) << c.name;
      EXPECT_TRUE(g.levelWon);
    }
  }
}

TEST(CheckLevelEnd, APendingMatchDecidesNothing) {
  GameState g;
  StartPlay(g, {"AAAB"});
  // With no cells left to clear this would be a win, were it not for the waiting line of three A.
  g.board.cellsToClear = 0;
  RecordingEvents ev;
  EXPECT_EQ(CheckLevelEnd(g, ev), OUTCOME_NONE);
  EXPECT_FALSE(g.levelEnded);
  EXPECT_TRUE(g.levelBar.blinkPhase);
  g.falling = true;
  // The first check marked the line; without clearing, its marks would be taken for the work of
  // the second.
  g.board.ClearMarks();
  EXPECT_EQ(CheckLevelEnd(g, ev), OUTCOME_NONE);
  EXPECT_EQ(Marked(g.board), 0) << "nothing is checked while pieces fall";
}

TEST(CheckLevelEnd, WinStatistics) {
  GameState g;
  StartPlay(g, {"AABA", "CDEC"});
  g.board.cellsToClear = 0;
  g.shownScore = 5000;
  g.levelScore = 700;
  g.unitsUsed = 12;
  g.bestShot = 90;
  g.broomsEarned = 2;
  g.nextBonusKind = BONUS_QUAKE;
  RecordingEvents ev;
  CheckLevelEnd(g, ev);
  const WinStats& stats = g.winStats;
  EXPECT_EQ(stats.gameType, GAME_ARCADE);
  EXPECT_EQ(stats.shownScore, 5000);
  EXPECT_EQ(stats.levelScore, 700);
  EXPECT_EQ(stats.unitsUsed, 12);
  // In arcade this shared field holds the best shot, 90, and not the 2 brooms earned, which is why
  // the two values differ.
  EXPECT_EQ(stats.broomsOrBestShot, 90);
  EXPECT_EQ(stats.nextBonusIcon, BONUS_QUAKE);
  EXPECT_EQ(stats.nextBonusKind, BONUS_QUAKE);
}

TEST(AdvanceLevel, RecordArithmetic) {
  struct Case {
    int current, highest;
    int result, newCurrent, newHighest, total;
  };
  // Reaching a new level adds the 100 points to the total of 1000; replaying an old one moves the
  // current level but leaves the total alone. Level 40 is the ceiling, so from 40 the level stays
  // put while the points still count.
  const Case cases[] = {
      {5, 5, ADVANCE_NEXT_LEVEL, 6, 6, 1100},
      {3, 7, ADVANCE_STAY, 4, 7, 1000},  // replaying: each press adds one
      {39, 39, ADVANCE_SCORE_TABLE, 40, 40, 1100},
      {40, 40, ADVANCE_SCORE_TABLE, 40, 40, 1100},
  };
  for (const Case& c : cases) {
    GameState g;
    g.record = {1000, 0, c.current, c.highest};
    g.brooms = 4;
    EXPECT_EQ(AdvanceLevel(g, 100), c.result) << c.current;
    EXPECT_EQ(g.record.currentLevel, c.newCurrent) << c.current;
    EXPECT_EQ(g.record.highestLevel, c.newHighest) << c.current;
    EXPECT_EQ(g.record.totalScore, c.total) << c.current;
    if (c.result != ADVANCE_STAY) {
      EXPECT_EQ(g.record.brooms, 4);
    }
  }
}

TEST(AdvanceLevel, TimeBonusAtOnceIsHalfThePercent) {
  GameState g;
  g.config.scoresPlus = 10;
  // Half of 37 is rounded down before it is multiplied: 18 * 10 = 180, not 185. A bonus level pays
  // nothing.
  EXPECT_EQ(TimeBonusAtOnce(g, 37), 180);
  g.bonusLevel = true;
  EXPECT_EQ(TimeBonusAtOnce(g, 37), 0);
}

// The check remembers the moves of a board at rest; any change of a cell must be seen,
// whether the rules make it or a caller writes the cell, and so must a board put in place.
TEST(CheckLevelEnd, AChangedBoardIsCheckedAfresh) {
  GameState g;
  StartPlay(g, {"ABAB", "CDCD"});
  RecordingEvents ev;
  ASSERT_EQ(CheckLevelEnd(g, ev), OUTCOME_DEFEAT) << "no move, no broom";
  struct Change {
    const char* name;
    void (*apply)(GameState&);
  };
  const Change changes[] = {
      {"a cell written", [](GameState& s) { s.board.CellAt(1, 0).piece = PIECE_LAMP; }},
      {"the cells edited", [](GameState& s) { s.board.EditCells()[1].piece = PIECE_LAMP; }},
  };
  for (const Change& c : changes) {
    GameState t;
    StartPlay(t, {"ABAB", "CDCD"});
    ASSERT_EQ(CheckLevelEnd(t, ev), OUTCOME_DEFEAT);
    // Reopens the level by hand, so that what the second check returns comes from the board and
    // not from the earlier defeat.
    t.levelEnded = false;
    c.apply(t);  // "AAAB": a line of three
    EXPECT_EQ(CheckLevelEnd(t, ev), OUTCOME_NONE) << c.name;
    EXPECT_EQ(Marked(t.board), 3) << c.name;
  }
  // A board that took as many changes as the one it replaces.
  GameState t;
  StartPlay(t, {"ABAB", "CDCD"});
  Board line = t.board;
  line.CellAt(1, 0).piece = PIECE_LAMP;
  (void)t.board.CellAt(1, 0);  // a look through the writable form: one change, same cells
  // Equal revisions with different cells are the trap: a memory that compared the number alone
  // would take the new board for the old one and miss its line of three.
  ASSERT_EQ(t.board.Revision(), line.Revision());
  ASSERT_EQ(CheckLevelEnd(t, ev), OUTCOME_DEFEAT);
  t.levelEnded = false;
  t.board = line;
  EXPECT_EQ(CheckLevelEnd(t, ev), OUTCOME_NONE) << "a board put in place";
  EXPECT_EQ(Marked(t.board), 3);
}
