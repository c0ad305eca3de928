/*
 * Drives whole levels through the game's step function, Update, and checks what a player or a
 * recorded run would see. The tests start either from a map drawn as text with StartPlay or from
 * fixture files with FixtureSetup and BeginLevel; many then step until the board is ready, give an
 * input and step on. The state lives in GameState, while RecordingEvents notes sounds and other
 * signals. The grid tests at the end read the text that WriteBoardGrid and RunTrace write to a
 * FILE*, caught in memory by Captured.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "game/level.h"
#include "res/file.h"
#include "tests/game/fixture.h"
#include "tools/sim/headless.h"

namespace {

HeadlessSetup FixtureSetup(const char* ini, int type) {
  HeadlessSetup s;
  std::snprintf(s.set.iniPath, sizeof s.set.iniPath, "tests/game/fixtures/%s", ini);
  std::snprintf(s.set.mapDir, sizeof s.set.mapDir, "tests/game/fixtures/");
  // Reads the path filled in above. The fixture paths are relative, so the tests have to run from
  // the source root.
  LoadGameConfig(s.config, s.set.iniPath);
  s.area = LoadBoardArea("tests/game/fixtures/interface.ini");
  s.gameType = type;
  return s;
}

// Runs until the board waits for input (or the level ends).
int RunUntilReady(GameState& g, GameEvents& ev, int limit = 5000) {
  int steps = 0;
  // DrawnFrame runs after each step because some things, such as a shown tip, count frames and not
  // steps. On return the board need not be ready: the level may have ended or the limit been
  // reached, so check before relying on it.
  while (!ReadyForInput(g) && !g.levelEnded && steps < limit) {
    Update(g, ev);
    DrawnFrame(g);
    ++steps;
  }
  return steps;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  // A file that cannot be opened gives an empty string, which the golden test treats as missing.
  s << in.rdbuf();
  return s.str();
}

}  // namespace

TEST(Driver, ALevelStartsEmptyFadesInAndFillsFromTheSpawnCells) {
  ResReset();
  const HeadlessSetup setup = FixtureSetup("arcade.ini", GAME_ARCADE);
  GameState g;
  RecordingEvents ev;
  BeginLevel(g, ev, setup, 2, 77);
  for (const Cell& cell : g.board.Cells())
    EXPECT_EQ(cell.piece != 0, cell.lock != 0) << "only locked cells start with a piece";
  EXPECT_FALSE(g.PlayBegun());
  RunUntilReady(g, ev);
  ASSERT_TRUE(ReadyForInput(g));
  EXPECT_TRUE(g.trashShown);
  int empty = 0;
  // Trash has a bonus but no piece, so it would otherwise count as an empty cell.
  for (const Cell& cell : g.board.Cells())
    if (IsPlayable(cell) && cell.piece == 0 && cell.bonus != BONUS_TRASH) ++empty;
  EXPECT_EQ(empty, 0);
  EXPECT_GT(ev.Count("sound elem_down"), 0);
  for (uint16_t a : g.board.cellAlpha) EXPECT_EQ(a, 255);
}

TEST(Driver, SameSeedSameGame) {
  ResReset();
  const HeadlessSetup setup = FixtureSetup("puzzle.ini", GAME_PUZZLE);
  BotOptions bot;
  const RunResult a = PlayLevelWithBot(setup, 2, 5, bot);
  const RunResult b = PlayLevelWithBot(setup, 2, 5, bot);
  // Two runs that both got nowhere would also compare equal.
  EXPECT_NE(a.outcome, OUTCOME_NONE);
  EXPECT_EQ(a.steps, b.steps);
  EXPECT_EQ(a.levelScore, b.levelScore);
  EXPECT_EQ(a.unitsUsed, b.unitsUsed);
}

TEST(Driver, IllegalSwapCostsNoMoveAndALegalOneDoes) {
  GameState g;
  StartPlay(g, {"ABCD", "AEFG", "BAHI"});
  g.gameType = GAME_PUZZLE;
  g.levelLimit = g.levelCounter = 10;
  RecordingEvents ev;
  RunUntilReady(g, ev);
  ASSERT_TRUE(ReadyForInput(g));
  InputSwap(g, ev, 2, 0, DIR_RIGHT);  // C <-> D: nothing lines up
  EXPECT_FALSE(g.legalSwapMade);
  for (int i = 0; i < 14; ++i) Update(g, ev);
  EXPECT_FALSE(g.board.swapping);
  EXPECT_EQ(g.levelCounter, 10);
  RunUntilReady(g, ev);
  // Row 2 becomes ABHI, so column 0 reads A, A, A.
  InputSwap(g, ev, 0, 2, DIR_RIGHT);  // brings A under the two A
  EXPECT_TRUE(g.legalSwapMade);
  Update(g, ev);
  EXPECT_EQ(g.levelCounter, 9) << "charged in the step after the swap starts";
  RunUntilReady(g, ev);
  EXPECT_EQ(g.board.CellAt(0, 0).kind, CELL_BROKEN);
}

TEST(Driver, MouseDragSwapsWithoutReleasingTheButton) {
  GameState g;
  StartPlay(g, {"ABCD", "AEFG", "BAHI"});
  RecordingEvents ev;
  RunUntilReady(g, ev);
  const Point a = CellPoint(g, 0, 2), b = CellPoint(g, 1, 2);
  OnMouseMove(g, ev, a.x - 4, a.y);
  OnKeyDown(g, ev, kKeyLeftButton, a.x, a.y);
  EXPECT_TRUE(g.hasSelection);
  // No OnKeyUp comes before this: moving onto the neighbour with the button held starts the swap.
  OnMouseMove(g, ev, b.x - 4, b.y);
  EXPECT_TRUE(g.board.swapping);
  EXPECT_TRUE(g.legalSwapMade);
}

TEST(Driver, ArrowsMoveTheCursorAndWrapPastHoles) {
  GameState g;
  StartPlay(g, {"A.B.C"});
  g.cursor = {0, 0};
  RecordingEvents ev;
  // The holes at columns 1 and 3 are skipped, so the row runs 0, 2, 4 and back to 0.
  OnKeyDown(g, ev, kKeyRight);
  EXPECT_EQ(g.cursor, (CellPos{2, 0}));
  OnKeyDown(g, ev, kKeyRight);
  OnKeyDown(g, ev, kKeyRight);
  EXPECT_EQ(g.cursor, (CellPos{0, 0})) << "wraps around the row";
  OnKeyDown(g, ev, kKeyLeft);
  EXPECT_EQ(g.cursor, (CellPos{4, 0}));
  EXPECT_EQ(ev.Count("sound cursor_move"), 4);
  // Held: once at once, then every 15 steps.
  g.heldArrow = DIR_RIGHT;
  g.repeatCount = 0;
  // One step short of the repeat, so the cursor has to stay where it is.
  for (int i = 0; i < 14; ++i) Update(g, ev);
  EXPECT_EQ(g.cursor, (CellPos{4, 0}));
}

TEST(Driver, LoseAndWinCommands) {
  for (int code : {COMMAND_LOSE, COMMAND_WIN}) {
    ResReset();
    const HeadlessSetup setup = FixtureSetup("puzzle.ini", GAME_PUZZLE);
    GameState g;
    RecordingEvents ev;
    BeginLevel(g, ev, setup, 1, 3);
    // The defeat has to come although there are brooms left.
    g.brooms = 5;
    RunUntilReady(g, ev);
    EXPECT_TRUE(GameCommand(g, code));
    for (int i = 0; i < 100 && !g.levelEnded; ++i) Update(g, ev);
    EXPECT_TRUE(g.levelEnded);
    EXPECT_EQ(g.outcome, code == COMMAND_LOSE ? OUTCOME_DEFEAT : OUTCOME_WIN);
  }
  GameState g;
  EXPECT_TRUE(GameCommand(g, COMMAND_BROOMS));
  EXPECT_EQ(g.brooms, 777);
  EXPECT_FALSE(GameCommand(g, COMMAND_REBUILD)) << "rebuilding is the game screen's business";
}

TEST(Driver, TutorialWaitsForTheFirstKey) {
  ResReset();
  HeadlessSetup setup = FixtureSetup("arcade.ini", GAME_ARCADE);
  setup.tutorial = true;
  GameState g;
  RecordingEvents ev;
  BeginLevel(g, ev, setup, 1, 8);
  EXPECT_EQ(g.board.CellAt(7, 3).piece, g.board.levelPieces[0]);
  for (int i = 0; i < 200; ++i) Update(g, ev);
  EXPECT_TRUE(g.PlayBegun());
  EXPECT_EQ(g.levelCounter, g.levelLimit) << "the counter waits";
  OnKeyDown(g, ev, kKeyRight);
  EXPECT_TRUE(g.tutorialPassed);
  // 100 steps of 25 are two and a half time units, so a running counter must have dropped.
  for (int i = 0; i < 100; ++i) Update(g, ev);
  EXPECT_LT(g.levelCounter, g.levelLimit);
}

TEST(Driver, GoldenReplay) {
  ResReset();
  // Keep in step with tests/game/regen-golden.
  const HeadlessSetup setup = FixtureSetup("arcade.ini", GAME_ARCADE);
  std::vector<TraceInput> inputs;
  for (const char* text :
       {"swap 1,10,right", "swap 8,10,right", "swap 3,9,down", "swap 6,6,up", "cmd 4", "broom 6,5",
        "wait 10", "swap 4,8,right", "swap 6,8,right", "swap 9,7,right"}) {
    TraceInput in;
    std::string error;
    ASSERT_TRUE(ParseTraceInput(text, in, error)) << error;
    inputs.push_back(in);
  }
  TraceOptions options;
  options.changesOnly = true;
  const std::string out = std::string(TEAHOUSE_BINARY_DIR) + "/rules_golden.trace";
  std::FILE* f = std::fopen(out.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  RunTrace(setup, 2, 20261218, inputs, options, f);
  // The output file is closed before it is read back; until then its tail may still be in the
  // stream's buffer.
  std::fclose(f);
  const std::string expected = ReadAll("tests/game/golden/replay.trace");
  ASSERT_FALSE(expected.empty()) << "run tests/game/regen-golden";
  // Comparing with == makes a mismatch print the two paths, not both whole traces.
  EXPECT_TRUE(ReadAll(out) == expected)
      << "the rules changed: compare " << out << " with tests/game/golden/replay.trace";
}

TEST(Driver, TraceInputsAreCheckedBeforePlay) {
  TraceInput in;
  std::string error;
  EXPECT_TRUE(ParseTraceInput("swap 0,10,u", in, error));
  EXPECT_EQ(in.c, DIR_UP);
  // Each text is wrong in its own way: 13 is one past the last column, broom 1 lacks its row, and
  // the last is empty.
  for (const char* bad :
       {"swap 13,0,left", "swap 1,1,sideways", "broom 1", "cmd x", "wait -3", "jump 1,1", ""}) {
    EXPECT_FALSE(ParseTraceInput(bad, in, error)) << bad;
    EXPECT_FALSE(error.empty());
  }
}

TEST(Driver, TipAfterTheTipTimerLivesOneHundredFrames) {
  GameState g;
  StartPlay(g, {"AABA", "CDEC"});
  g.config.tipTimer = 250;
  RecordingEvents ev;
  // With 25 a step, nine steps make 225 and the tenth reaches the 250 of tipTimer.
  for (int i = 0; i < 9; ++i) Update(g, ev);
  EXPECT_FALSE(g.tipShowing);
  Update(g, ev);
  EXPECT_TRUE(g.tipShowing);
  // Swapping columns 2 and 3 of row 0 completes AAA; the tip may name either of the two first.
  EXPECT_TRUE(g.tipCells.first == (CellPos{2, 0}) || g.tipCells.first == (CellPos{3, 0}));
  // The tip ages by frames drawn, not by steps: 99 leave it up and the hundredth takes it down.
  for (int i = 0; i < 99; ++i) DrawnFrame(g);
  EXPECT_TRUE(g.tipShowing);
  DrawnFrame(g);
  EXPECT_FALSE(g.tipShowing);
  g.tipClock = 100;
  OnKeyDown(g, ev, kKeyDown);
  EXPECT_EQ(g.tipClock, 0) << "any key starts the wait over";
}

TEST(Driver, PressingTheSelectedPieceKeepsItSelected) {
  GameState g;
  StartPlay(g, {"AABA", "CDEC"});
  RecordingEvents ev;
  RunUntilReady(g, ev);
  ASSERT_FALSE(g.levelEnded);
  const Point p = CellPoint(g, 1, 1);
  OnMouseMove(g, ev, p.x - 4, p.y);
  OnKeyDown(g, ev, kKeyLeftButton, p.x, p.y);
  OnKeyUp(g, kKeyLeftButton);
  ASSERT_TRUE(g.hasSelection);
  // Pressing the same piece again selects it anew, with its sound, and neither clears the
  // selection nor starts a swap.
  OnKeyDown(g, ev, kKeyLeftButton, p.x, p.y);
  EXPECT_TRUE(g.hasSelection);
  EXPECT_EQ(g.selected, (CellPos{1, 1}));
  EXPECT_EQ(ev.Count("sound elem_select"), 2);
  EXPECT_FALSE(g.board.swapping);
  // Escape during a swap still reaches the screen's own handling.
  OnKeyDown(g, ev, kKeyRight);
  ASSERT_TRUE(g.board.swapping);
  EXPECT_TRUE(OnKeyDown(g, ev, kKeyEscape));
}

TEST(Driver, TheBoardFadesInFromOneCell) {
  ResReset();
  const HeadlessSetup setup = FixtureSetup("arcade.ini", GAME_ARCADE);
  GameState g;
  RecordingEvents ev;
  BeginLevel(g, ev, setup, 1, 12);
  EXPECT_EQ(g.revealLeft, g.revealRight);
  EXPECT_EQ(g.revealTop, g.revealBottom);
  for (uint16_t a : g.board.cellAlpha) EXPECT_EQ(a, 0);
  int steps = 0;
  while (!g.boardReady && steps < 1000) {
    Update(g, ev);
    ++steps;
  }
  EXPECT_TRUE(g.boardReady);
  EXPECT_TRUE(g.introDone) << "the bar filled and the go panel opened meanwhile";
  EXPECT_GT(ev.barChanges, 30) << "the bar grows 3 pixels a step";
  EXPECT_EQ(ev.lastBarShown, g.levelBar.height);
  for (uint16_t a : g.board.cellAlpha) EXPECT_EQ(a, 255);
  EXPECT_EQ(g.rng.draws > 0, true);
}

TEST(Driver, TheGoPanelHoldsPlayBack) {
  ResReset();
  HeadlessSetup setup = FixtureSetup("arcade.ini", GAME_ARCADE);
  std::FILE* sink = std::fopen("/dev/null", "wb");
  ASSERT_NE(sink, nullptr);
  // Only the returned count matters here, so the trace itself goes to the null device.
  const uint64_t at_once = RunTrace(setup, 1, 9, {}, TraceOptions{}, sink);
  setup.goPanelSteps = 40;
  const uint64_t later = RunTrace(setup, 1, 9, {}, TraceOptions{}, sink);
  std::fclose(sink);
  EXPECT_GE(later, at_once + 20) << "the board waits for the panel before anything falls";
}

// The removal pause holds the board for 14 steps in which only the clock and the counter
// run: no refill, no gravity, and Update tells the screen not to update its children.
TEST(Driver, TheRemovalPauseHoldsTheBoardButNotTheClock) {
  GameState g;
  StartPlay(g, {"SSS", "BCD", "AAA"});
  RecordingEvents ev;
  EXPECT_EQ(Update(g, ev), 1);
  ASSERT_TRUE(g.removing) << "the line goes in the first step";
  EXPECT_EQ(g.board.CellAt(0, 2).kind, CELL_BROKEN);
  g.board.animClock = 975;  // the next step completes a time unit
  const int counter = g.levelCounter;
  for (int step = 0; step < 14; ++step) {
    EXPECT_EQ(Update(g, ev), 0) << "pause step " << step;
    EXPECT_EQ(g.board.CellAt(1, 1).piece, PIECE_SAKURA) << "nothing falls during the pause";
    EXPECT_EQ(g.board.CellAt(1, 0).piece, 0) << "no refill during the pause";
  }
  EXPECT_FALSE(g.removing);
  // Exactly one unit: the first pause step brings the clock from 975 to 1000, and the 13 left add
  // only 325.
  EXPECT_EQ(g.levelCounter, counter - 1) << "the counter runs on during the pause";
  EXPECT_EQ(Update(g, ev), 1);
  EXPECT_NE(g.board.CellAt(1, 0).piece, 0) << "the spawn cells refill after the pause";
  EXPECT_EQ(g.board.CellAt(1, 2).piece, PIECE_SAKURA) << "and the pieces fall";
  EXPECT_TRUE(g.falling);
}

TEST(Driver, ANewLevelStartsFromFreshLevelStateAndKeepsTheRun) {
  GameState g;
  // What lives for the run.
  g.brooms = 3;
  g.recentCount = 2;
  g.slideToggle = true;
  g.tutorialPassed = false;
  g.repeatCount = 7;
  g.seasonMode = SEASON_WINTER;
  // What lives for a level, some of it outside the list a level reset once named.
  g.levelScore = 900;
  g.levelBar.blinkOn = true;
  g.levelBar.blinkPeriod = 100;
  g.tipShowing = true;
  g.mouseDrag = true;
  g.board.CellAt(3, 3).piece = PIECE_FAN;
  g.quakePeriod = 1;
  ResetGameState(g);
  EXPECT_EQ(g.brooms, 3);
  EXPECT_EQ(g.recentCount, 2);
  EXPECT_TRUE(g.slideToggle);
  EXPECT_FALSE(g.tutorialPassed);
  EXPECT_EQ(g.repeatCount, 7);
  EXPECT_EQ(g.seasonMode, SEASON_WINTER);
  EXPECT_EQ(g.levelScore, 0);
  EXPECT_FALSE(g.levelBar.blinkOn) << "a new level's bar does not blink on";
  EXPECT_EQ(g.levelBar.blinkPeriod, 0);
  EXPECT_FALSE(g.tipShowing);
  EXPECT_FALSE(g.mouseDrag);
  EXPECT_EQ(g.board.CellAt(3, 3).piece, 0);
  // Fresh means the starting value and not zero.
  EXPECT_EQ(g.quakePeriod, 5);
  EXPECT_TRUE(g.falling) << "a level starts with pieces falling in";
}

// The simulator's inputs wait for a board at rest: nothing falls, nothing would fall or
// refill, no line is pending. Neither the end of a removal pause nor of a broom erase is
// such a moment (the removed or erased cells are still empty then).
TEST(Driver, ReadyOnlyOnABoardAtRest) {
  ResReset();
  const HeadlessSetup setup = FixtureSetup("arcade.ini", GAME_ARCADE);
  GameState g;
  RecordingEvents ev;
  BeginLevel(g, ev, setup, 2, 20261218);
  g.brooms = 3;
  int readyChecks = 0, removals = 0, erases = 0;
  for (int input = 0; input < 12 && !g.levelEnded; ++input) {
    RunUntilReady(g, ev);
    if (g.levelEnded) break;
    ASSERT_TRUE(ReadyForInput(g));
    // The checks below change the state they look at, so they work on a copy and leave the real
    // game as it is.
    GameState probe = g;
    RefillSpawnCells(probe);
    EXPECT_FALSE(ApplyGravity(probe)) << "input " << input << ": pieces would still fall";
    probe.board.ClearMarks();
    DetectMatches(probe, 3, false);
    EXPECT_FALSE(probe.board.AnyMarked()) << "input " << input << ": a line is pending";
    ++readyChecks;
    // Inputs 3, 7 and 11 are broom strokes, one for each broom given above; the rest are swaps.
    if (input % 4 == 3) {
      const CellPos at = g.board.FirstPlayableCell();
      InputBroom(g, ev, at.column, at.row);
      erases += g.broomErasing;
      continue;
    }
    SwapPair moves[kMaxMoves];
    if (ListMoves(g.board, moves) == 0) break;
    // A higher score afterwards means that lines went. The wait below ends right after the removal
    // pause, with the gaps still open, so the next RunUntilReady starts from a board that is not
    // at rest.
    const int before = g.levelScore;
    InputMove(g, ev, moves[0]);
    while (g.board.swapping || g.removing) Update(g, ev);
    removals += g.levelScore > before;
  }
  // The lower bounds keep the test from passing on a game that ended after a few inputs.
  EXPECT_GE(readyChecks, 8);
  EXPECT_GE(removals, 4) << "the swaps removed lines, so removal pauses were passed";
  EXPECT_GE(erases, 1);
}

namespace {

// What a writer to a FILE* wrote.
template <typename Write>
std::string Captured(Write write) {
  char* text = nullptr;
  size_t size = 0;
  std::FILE* f = open_memstream(&text, &size);
  if (!f) return {};
  write(f);
  // The memory stream's text and size are final only after the close, so the string is built after
  // it. The buffer then belongs to this function, which frees it.
  std::fclose(f);
  std::string out(text, size);
  std::free(text);
  return out;
}

}  // namespace

// Every layer of a cell has its character: kind, lock, piece (upper case away from its
// cell), bonus; an empty hole is blank and the row ends at its last cell.
TEST(BoardGrid, ShowsEveryLayerOfACell) {
  GameState g;
  StartPlay(g, {"S2-ABCDEFGHI.", "JKa"});
  Board& b = g.board;
  b.CellAt(0, 0).piece = PIECE_PITCHER;  // a spawn cell with its next piece
  b.CellAt(1, 0).lock = 2;
  b.CellAt(3, 0).lock = 1;
  const int bonuses[] = {BONUS_X2,         BONUS_X3,        BONUS_BOMB,
                         BONUS_MULTICOLOR, BONUS_TRASH,     BONUS_RANDOM,
                         BONUS_QUAKE,      BONUS_TIME_MOVE, 42};
  // Columns 3 to 11 hold the pieces A to I, one for each bonus; 42 is no known bonus and prints as
  // a question mark.
  for (int i = 0; i < 9; ++i) b.CellAt(3 + i, 0).bonus = bonuses[i];
  // Twenty pixels off its home, this piece prints as B and not b.
  b.CellAt(4, 0).y -= 20;     // falling into its cell
  b.CellAt(0, 1).piece = 12;  // no such kind
  b.CellAt(1, 1).kind = 9;    // nor such a cell
  const std::string grid = Captured([&](std::FILE* f) { WriteBoardGrid(b, f); });
  std::istringstream lines(grid);
  std::string header, row0, row1, row2;
  std::getline(lines, header);
  std::getline(lines, row0);
  std::getline(lines, row1);
  std::getline(lines, row2);
  EXPECT_EQ(header, "board");
  // The entry 11ax reads as kind 1, lock 1, piece a and the bonus x for BONUS_X2. The hole in
  // column 12 leaves no blanks at the end.
  EXPECT_EQ(row0, " 0 S.k. 22.. 0... 11ax 1.BX 1.cb 1.dm 1.et 1.fr 1.gq 1.hT 1.i?");
  EXPECT_EQ(row1, " 1 1.?. ?.k. 0.a.");
  EXPECT_EQ(row2, " 2");
}

// A trace with --board shows the board as built: the fixture's locks, double and broken
// cells before the first piece falls in.
TEST(BoardGrid, ATraceShowsTheBoardAsAGrid) {
  ResReset();
  const HeadlessSetup setup = FixtureSetup("arcade.ini", GAME_ARCADE);
  TraceOptions options;
  options.grid = true;
  options.maxSteps = 1;
  const std::string trace = Captured([&](std::FILE* f) { RunTrace(setup, 2, 4, {}, options, f); });
  // Cuts the trace before step 1, so that later changes to the board cannot satisfy the searches.
  const std::string step0 = trace.substr(0, trace.find("\nstep 1 "));
  // Column 0 is a hole: four blanks for the cell and one on each side make the six before the
  // first S.
  EXPECT_NE(step0.find("\nboard\n 0      S... S... S... S... S... S... S... S... S... S... S...\n"),
            std::string::npos)
      << step0;
  // In 12k. the cell has kind 1, a lock of 2 and the piece k; locked cells hold a piece from the
  // start.
  EXPECT_NE(step0.find("\n 3      1... 11f. 11k. 1... 1... 1... 1... 1... 12k. 12i. 1...\n"),
            std::string::npos)
      << step0;
  EXPECT_NE(step0.find("\n 5      1... 1... 1... 1...           1... 1... 1... 1... 1...\n"),
            std::string::npos)
      << step0;
  EXPECT_EQ(step0.find("\ncell "), std::string::npos) << "the grid replaces the cell lines";
}
