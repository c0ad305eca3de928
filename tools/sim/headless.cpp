/*
 * Plays levels without a window by giving the game the mouse and key events a player would cause
 * and stepping it by hand. PlayLevelWithBot chooses its own moves and returns the result; RunTrace
 * follows a list of inputs and prints the state after every step. Both start through BeginLevel,
 * act on the board only when ReadyForInput allows it, and advance with Update followed by
 * DrawnFrame. The bot draws from a generator of its own, so its choices leave the game's random
 * sequence alone.
 */
#include "tools/sim/headless.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "res/ini.h"

const char* GameTypeName(int type) {
  return type == GAME_PUZZLE ? "puzzle" : "arcade";
}

const char* DifficultyName(int difficulty) {
  switch (difficulty) {
    case DIFFICULTY_EASY:
      return "easy";
    case DIFFICULTY_HARD:
      return "hard";
    default:
      return "normal";
  }
}

const char* OutcomeName(int outcome) {
  switch (outcome) {
    case OUTCOME_WIN:
      return "win";
    case OUTCOME_DEFEAT:
      return "defeat";
    default:
      return "none";
  }
}

// Puts the setup into the state, resets it and starts the level; false when the level cannot be
// loaded. It takes no lock itself: callers that may run on several threads hold LoadLock around
// it.
bool BeginLevel(GameState& g, GameEvents& ev, const HeadlessSetup& setup, int level,
                uint32_t seed) {
  g.config = setup.config;
  g.gameType = setup.gameType;
  g.difficulty = setup.difficulty;
  g.record.currentLevel = level;
  g.record.highestLevel = level;
  g.brooms = setup.startBrooms;
  g.tutorialPassed = !setup.tutorial;
  g.decorations = setup.decorations;
  ResetGameState(g);
  return StartLevel(g, ev, setup.set, setup.area, seed);
}

// True only when play has begun and nothing on the board is moving, breaking, swapping or shaking.
// Swaps and brooms from both the bot and a trace wait for this.
bool ReadyForInput(const GameState& g) {
  return g.PlayBegun() && !g.levelEnded && g.settled && !g.falling && !g.removing &&
         !g.board.swapping && !g.broomErasing && !g.quakeActive;
}

namespace {

// Presses and releases the left button on a cell. The pointer is first moved to a spot 4 to the
// left, so the press comes with a change of position.
void Click(GameState& g, GameEvents& ev, int column, int row) {
  const Point p = CellPoint(g, column, row);
  OnMouseMove(g, ev, p.x - 4, p.y);
  OnKeyDown(g, ev, kKeyLeftButton, p.x, p.y);
  OnKeyUp(g, kKeyLeftButton);
}

}  // namespace

// Swaps by two clicks, the cell and then its neighbour. A selection left over would make the first
// click count as the second half of another swap, so it is dropped first. When the neighbour is
// off the board only the first click is made.
void InputSwap(GameState& g, GameEvents& ev, int column, int row, int direction) {
  const CellPos to = Step({column, row}, direction);
  if (g.hasSelection) OnKeyDown(g, ev, kKeyRightButton);  // start from a clean selection
  Click(g, ev, column, row);
  if (OnBoard(to.column, to.row)) Click(g, ev, to.column, to.row);
}

// Finds the direction from first to second cell: (3,2) to (3,1) is up. Left is what remains when
// no test holds.
void InputMove(GameState& g, GameEvents& ev, const SwapPair& move) {
  int direction = DIR_LEFT;
  if (move.second.column > move.first.column) direction = DIR_RIGHT;
  if (move.second.row < move.first.row) direction = DIR_UP;
  if (move.second.row > move.first.row) direction = DIR_DOWN;
  InputSwap(g, ev, move.first.column, move.first.row, direction);
}

void InputBroom(GameState& g, GameEvents& ev, int column, int row) {
  if (!g.broomArmed) {
    OnKeyDown(g, ev, kKeyBroom);
    OnKeyUp(g, kKeyBroom);
  }
  // Tested again because the key may not have armed the broom; a click would then select a piece
  // instead.
  if (g.broomArmed) Click(g, ev, column, row);
}

// ---- The bot --------------------------------------------------------------------------

namespace {

// The bot's own generator: it must never draw from the game's Rng, or watching the board
// would change the board.
struct BotRandom {
  uint32_t state;
  int Range(int n) {
    state = state * 1664525u + 1013904223u;
    // Scales the top 24 bits to 0..n-1 without a division: half of their range with n = 8 gives 4.
    // For n of zero or less the result is 0, though the state has still advanced.
    return n > 0 ? static_cast<int>((static_cast<uint64_t>(state >> 8) * n) >> 24) : 0;
  }
};

// What a player sees a swap would do: the lines through the two swapped cells, counting
// the cells that still have to be broken (and locks) extra.
int JudgeMove(const Board& board, const SwapPair& move) {
  // Works on copies of the two cells, so the board itself is not touched.
  Cell cells[2] = {board.CellAt(move.first.column, move.first.row),
                   board.CellAt(move.second.column, move.second.row)};
  // Only the piece and its bonus trade places; the cell's kind and lock stay where they are.
  std::swap(cells[0].piece, cells[1].piece);
  std::swap(cells[0].bonus, cells[1].bonus);
  const CellPos at[2] = {move.first, move.second};
  // Shows the board as it would be after the swap: the copies at the two places, the real cells
  // elsewhere.
  auto pieceAt = [&](int c, int r, const Cell*& out) {
    for (int k = 0; k < 2; ++k)
      if (at[k].column == c && at[k].row == r) {
        out = &cells[k];
        return;
      }
    out = &board.CellAt(c, r);
  };
  // A multicolor piece fits a line of any kind; trash and empty cells end the line.
  auto matches = [](const Cell& cell, int kind) {
    return IsPlayable(cell) && cell.bonus != BONUS_TRASH && cell.piece != 0 &&
           (cell.piece == kind || cell.bonus == BONUS_MULTICOLOR);
  };
  int value = 0;
  for (int k = 0; k < 2; ++k) {
    const int kind = cells[k].piece;
    if (kind == 0) continue;
    for (int axis = 0; axis < 2; ++axis) {
      const int dc = axis == 0 ? 1 : 0, dr = axis == 0 ? 0 : 1;
      int lineValue = 0, length = 0;
      for (int sign = -1; sign <= 1; sign += 2) {
        // The backward pass starts one cell away and the forward pass at the cell itself, so the
        // centre is counted once.
        for (int n = sign == -1 ? 1 : 0;; ++n) {
          const int c = at[k].column + sign * dc * n, r = at[k].row + sign * dr * n;
          if (!OnBoard(c, r)) break;
          const Cell* cell;
          pieceAt(c, r, cell);
          if (!matches(*cell, kind)) break;
          ++length;
          lineValue += 1;
          // Each cell is worth 1, plus 4 if it still has to be broken and 2 if it is locked. A
          // line of three with one normal cell and one lock elsewhere gives 3 + 4 + 2 = 9.
          if (cell->kind == CELL_NORMAL || cell->kind == CELL_DOUBLE) lineValue += 4;
          if (cell->lock != 0) lineValue += 2;
        }
      }
      // Shorter lines would not break. Row and column are judged apart, so a piece that completes
      // both earns both.
      if (length >= 3) value += lineValue;
    }
  }
  return value;
}

// No window: the "go" panel is a count of steps.
struct NullEvents : GameEvents {
  int goPanelSteps = 0;
  int goPanelAge = 0;
  void OpenGoPanel() override { goPanelAge = 0; }
  // Counts the polls since the panel opened: with 3 steps the first three answers are false and
  // the fourth true; with 0 it is closed at once.
  bool GoPanelClosed() override { return goPanelAge++ >= goPanelSteps; }
};

}  // namespace

// The INI reader keeps one cache and one result buffer for the process: runs on several
// threads load their level one at a time (the play itself shares nothing).
std::mutex& LoadLock() {
  // Created on first use, which C++ guarantees happens once even with several threads arriving
  // together.
  static std::mutex lock;
  return lock;
}

// Loads the level once as a trial and returns an empty string when that works, otherwise a message
// saying why not. The lock is held to the end because the message reads the INI file again.
std::string LevelLoadProblem(const HeadlessSetup& setup, int level) {
  GameState g;
  NullEvents ev;
  std::lock_guard<std::mutex> hold(LoadLock());
  if (BeginLevel(g, ev, setup, level, 1)) return {};
  // The background is never loaded here: the map (or its path) is what failed.
  char section[16];
  std::snprintf(section, sizeof section, "%d", g.levelNumber);
  const std::string map = IniGetStdString(setup.set.iniPath, section, "MAP");
  char path[kPathMax];
  if (!JoinPath(path, setup.set.mapDir, map.c_str()))
    return "its map path is too long: " + std::string(setup.set.mapDir) + map;
  return std::string("cannot read its map ") + path;
}

RunResult PlayLevelWithBot(const HeadlessSetup& setup, int level, uint32_t seed,
                           const BotOptions& options) {
  GameState g;
  NullEvents ev;
  ev.goPanelSteps = setup.goPanelSteps;
  RunResult result;
  {
    // The block ends the lock as soon as the level is loaded, so other threads can load while this
    // one plays.
    std::lock_guard<std::mutex> hold(LoadLock());
    result.loaded = BeginLevel(g, ev, setup, level, seed);
  }
  if (!result.loaded) return result;
  g.effects.season.pictures = false;  // nobody looks: only the particles' draws matter
  // Derived from the level's seed, so the same seed and options give the same run, yet scrambled
  // so that the two generators do not start alike.
  BotRandom random{seed * 2654435761u + 12345u};
  result.levelLimit = g.levelLimit;
  // -1 means no pause has been chosen for the coming move.
  int wait = -1;
  // The step limit ends runs in which the bot can do nothing more but the level does not finish.
  while (!g.levelEnded && g.steps < setup.maxSteps) {
    if (ReadyForInput(g)) {
      if (wait < 0) {
        // On timed levels the pause is drawn from the range with both ends included: 20 to 40
        // gives 20 + 0..20. If the maximum is not above the minimum, the minimum is used and
        // nothing is drawn.
        const int span = options.thinkMaxSteps - options.thinkMinSteps;
        wait = g.IsTimedLevel() ? options.thinkMinSteps + (span > 0 ? random.Range(span + 1) : 0)
                                : options.moveThinkSteps;
      }
      // Only steps that are ready for input count. A pause of 2 lets two of them go by and acts on
      // the third; 0 acts at once.
      if (wait-- <= 0) {
        wait = -1;
        // The board the end-of-level check last searched is usually the one waiting here.
        SwapPair moves[kMaxMoves];
        // The stored list may be used only while it belongs to exactly this board; otherwise the
        // moves are searched afresh.
        const bool searched = g.idle.Holds(g.board);
        const int n = searched ? g.idle.moves : ListMoves(g.board, moves);
        if (searched) std::copy(g.idle.moveList, g.idle.moveList + n, moves);
        // Out of moves or time with brooms left (the broom is armed for the player on a
        // move level): the bot sweeps instead of swapping on.
        const bool forcedBroom = g.brooms > 0 && (g.broomArmed || g.levelCounter == 0);
        if (n > 0 && !forcedBroom) {
          int pick = 0;
          // The share of careless moves: at 0 the best move is always taken, at 100 the choice is
          // pure chance.
          if (random.Range(100) < options.randomPercent) {
            pick = random.Range(n);
          } else {
            int best = -1;
            for (int i = 0; i < n; ++i) {
              // The added 0..7 only settles ties, since values one apart end up 8 apart: 9 becomes
              // 72..79 and 10 becomes 80..87.
              const int value = JudgeMove(g.board, moves[i]) * 8 + random.Range(8);
              if (value > best) best = value, pick = i;
            }
          }
          InputMove(g, ev, moves[pick]);
          // Counted only if the clicks really set a swap going.
          if (g.board.swapping) ++result.swaps;
        } else if (options.useBrooms && g.brooms > 0) {
          CellPos choices[kCells];
          int count = 0;
          for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kColumns; ++c) {
              // The broom is aimed only at cells that hold an ordinary, unlocked piece.
              const Cell& cell = g.board.CellAt(c, r);
              if (IsPlayable(cell) && cell.lock == 0 && cell.piece != 0 &&
                  cell.bonus != BONUS_TRASH)
                choices[count++] = {c, r};
            }
          }
          if (count > 0) {
            const CellPos at = choices[random.Range(count)];
            InputBroom(g, ev, at.column, at.row);
          }
        }
      }
    }
    // Brooms and the erasing flag are noted before the step. A broom counts as used in the step
    // where the erasing ends and the stock has gone down, so an earned broom or a sweep in
    // progress is not counted.
    const int broomsBefore = g.brooms;
    const bool erasing = g.broomErasing;
    Update(g, ev);
    DrawnFrame(g);
    if (erasing && !g.broomErasing && g.brooms < broomsBefore) ++result.broomsUsed;
  }
  result.outcome = g.outcome;
  result.noMoreMoves = g.noMoreMoves;
  result.unitsUsed = g.unitsUsed;
  result.levelScore = g.levelScore;
  result.barPercent = g.levelBar.Percent();
  result.broomsEarned = g.broomsEarned;
  result.steps = g.steps;
  return result;
}

// ---- Trace mode ----------------------------------------------------------------------

bool ParseTraceInput(const std::string& text, TraceInput& input, std::string& error) {
  // Each buffer has one byte more than the width in the scan below, for the closing zero.
  char word[16] = {};
  char rest[64] = {};
  // The second word may be missing; the command that needs it then fails with its own message. It
  // ends at a blank, so "swap 3, 4,left" is rejected, and text after it is ignored.
  if (std::sscanf(text.c_str(), " %15[a-z] %63s", word, rest) < 1) {
    error = "empty input";
    return false;
  }
  const std::string w = word;
  if (w == "swap") {
    int c, r;
    char dir[16] = {};
    if (std::sscanf(rest, "%d,%d,%15s", &c, &r, dir) != 3) {
      error = "swap needs COLUMN,ROW,DIRECTION: " + text;
      return false;
    }
    const std::string d = dir;
    int direction = -1;
    if (d == "left" || d == "l" || d == "0") direction = DIR_LEFT;
    if (d == "right" || d == "r" || d == "1") direction = DIR_RIGHT;
    if (d == "up" || d == "u" || d == "2") direction = DIR_UP;
    if (d == "down" || d == "d" || d == "3") direction = DIR_DOWN;
    // Only the starting cell has to be on the board; a direction that leads off it is accepted and
    // left to InputSwap.
    if (direction < 0 || !OnBoard(c, r)) {
      error = "bad swap: " + text;
      return false;
    }
    input = {TraceInput::SWAP, c, r, direction};
    return true;
  }
  if (w == "broom") {
    int c, r;
    if (std::sscanf(rest, "%d,%d", &c, &r) != 2 || !OnBoard(c, r)) {
      error = "broom needs COLUMN,ROW on the board: " + text;
      return false;
    }
    input = {TraceInput::BROOM, c, r, 0};
    return true;
  }
  if (w == "cmd" || w == "wait") {
    char* end = nullptr;
    const long n = std::strtol(rest, &end, 10);
    // Rejects a missing number, trailing characters such as "12x", and values out of range. The
    // upper bound also catches overflow, where strtol returns the largest long, and makes the cast
    // to int exact.
    if (end == rest || *end != 0 || n < 0 || n > 1000000) {
      error = "bad number: " + text;
      return false;
    }
    input = {w == "cmd" ? TraceInput::COMMAND : TraceInput::WAIT, static_cast<int>(n), 0, 0};
    return true;
  }
  error = "unknown input: " + text;
  return false;
}

namespace {

// One line of counters per step. The number of random draws is included because two runs that part
// ways in their use of the generator show it here, perhaps before the board differs.
void WriteState(const GameState& g, std::FILE* out) {
  std::fprintf(out,
               "step %llu levelCounter=%d levelScore=%d cellsToClear=%d brooms=%d falling=%d "
               "removing=%d end=%s draws=%llu\n",
               static_cast<unsigned long long>(g.steps), g.levelCounter, g.levelScore,
               g.board.cellsToClear, g.brooms, g.falling ? 1 : 0, g.removing ? 1 : 0,
               OutcomeName(g.outcome), static_cast<unsigned long long>(g.rng.draws));
}

void WriteCells(const Board& board, const Board* before, std::FILE* out) {
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      const Cell& cell = board.CellAt(c, r);
      // The bytes of the whole cell are compared, so a change in any field not printed also brings
      // the line out. Without an earlier board every cell is written.
      if (before && std::memcmp(&cell, &before->CellAt(c, r), sizeof cell) == 0) continue;
      std::fprintf(out, "cell %d %d %d %d %d %d %d %d\n", c, r, cell.kind, cell.lock, cell.piece,
                   cell.bonus, cell.x, cell.y);
    }
  }
}

}  // namespace

// Explains the letters of WriteBoardGrid; it has to change together with the tables and the piece
// letters there.
const char* const kBoardLegend =
    "  kind   # hole (blank when it holds nothing), S spawn, 2 double (two breaks to clear),\n"
    "         1 normal (one break to clear), 0 broken\n"
    "  lock   . none, 1 or 2 locks left\n"
    "  piece  . none; a lamp, b fan, c sakura, d hat, e pearl, f scroll, g tea, h red lamp,\n"
    "         i fish, j blue pearl, k pitcher; upper case while the piece is away from its\n"
    "         cell (falling, sliding or swapping)\n"
    "  bonus  . none, x X2, X X3, b bomb, m multicolor, t trash, r random, q quake,\n"
    "         T time or moves; ? a value outside these\n";

void WriteBoardGrid(const Board& board, std::FILE* out) {
  static const char kKinds[] = "#120S";        // CELL_HOLE .. CELL_SPAWN
  static const char kBonuses[] = ".xXbmtrqT";  // BONUS_NONE .. BONUS_TIME_MOVE
  // The size passed in must match the length of the table; values outside it become '?' instead of
  // reading past the string.
  auto code = [](const char* table, int size, int value) {
    return value >= 0 && value < size ? table[value] : '?';
  };
  std::fprintf(out, "board\n");
  for (int r = 0; r < kRows; ++r) {
    // Two digits of row number and five characters per column, with a few to spare.
    char line[8 + 5 * kColumns];
    int n = std::snprintf(line, sizeof line, "%2d", r);
    for (int c = 0; c < kColumns; ++c) {
      const Cell& cell = board.CellAt(c, r);
      char* at = line + n;
      // Moved on before the empty-hole case leaves the loop, so a blank cell keeps its width and
      // the columns stay aligned.
      n += 5;
      at[0] = ' ';
      if (cell.kind == CELL_HOLE && cell.lock == 0 && cell.piece == 0 && cell.bonus == 0) {
        std::memset(at + 1, ' ', 4);  // an empty hole: the board's shape stands out
        continue;
      }
      const Point home = board.HomePosition(c, r);
      char piece = '.';
      if (cell.piece != 0) {
        const bool away = cell.x != home.x || cell.y != home.y;
        // Pieces 1 to 11 become a to k: piece 3 is 'c' at rest and 'C' on the move.
        piece = cell.piece >= 1 && cell.piece <= 11
                    ? static_cast<char>((away ? 'A' : 'a') + cell.piece - 1)
                    : '?';
      }
      at[1] = code(kKinds, 5, cell.kind);
      at[2] = cell.lock == 0 ? '.' : code("012", 3, cell.lock);
      at[3] = piece;
      at[4] = code(kBonuses, 9, cell.bonus);
    }
    while (n > 0 && line[n - 1] == ' ') --n;
    // The line is filled without a closing zero, so its length must be given to the print.
    std::fprintf(out, "%.*s\n", n, line);
  }
}

uint64_t RunTrace(const HeadlessSetup& setup, int level, uint32_t seed,
                  const std::vector<TraceInput>& inputs, const TraceOptions& options,
                  std::FILE* out) {
  GameState g;
  NullEvents ev;
  ev.goPanelSteps = setup.goPanelSteps;
  BeginLevel(g, ev, setup, level, seed);
  std::fprintf(out, "trace 1\nlevel %d type %s difficulty %s seed %u limit %d\n", g.levelNumber,
               GameTypeName(g.gameType), DifficultyName(g.difficulty), seed, g.levelLimit);
  // The cells of a step: as cell lines (with --changes only those that changed), or as a
  // grid (with --changes only when a cell changed).
  auto writeBoard = [&](const Board* before) {
    if (!options.grid) {
      WriteCells(g.board, before, out);
      return;
    }
    // In grid form a single changed cell prints the whole board, and an unchanged board prints
    // nothing.
    if (before &&
        std::memcmp(before->Cells().data(), g.board.Cells().data(), sizeof(Cell) * kCells) == 0)
      return;
    WriteBoardGrid(g.board, out);
  };
  WriteState(g, out);
  // The starting board is always written in full, which gives later change lists something to
  // build on.
  writeBoard(nullptr);
  Board previous = g.board;
  size_t next = 0;
  int waiting = -1;
  while (g.steps < options.maxSteps && !g.levelEnded) {
    // Takes as many inputs as the present step allows: commands and finished waits pass straight
    // through, while a swap or broom holds up the rest until the board is ready.
    while (next < inputs.size()) {
      const TraceInput& in = inputs[next];
      if (in.kind == TraceInput::WAIT) {
        // A wait of 3 sets the counter to 3, and each step below takes one off. The fourth visit
        // finds 0, resets it to -1 for the next wait and goes on. A wait of 0 costs no step.
        if (waiting < 0) waiting = in.a;
        if (waiting > 0) break;
        waiting = -1;
        ++next;
        continue;
      }
      if (in.kind == TraceInput::COMMAND) {
        GameCommand(g, in.a);
        std::fprintf(out, "input cmd %d\n", in.a);
        ++next;
        continue;
      }
      if (!ReadyForInput(g)) break;
      if (in.kind == TraceInput::SWAP) {
        InputSwap(g, ev, in.a, in.b, in.c);
        // The flag is read right after the clicks, before Update can change it.
        std::fprintf(out, "input swap %d,%d,%d legal=%d\n", in.a, in.b, in.c,
                     g.legalSwapMade ? 1 : 0);
      } else {
        InputBroom(g, ev, in.a, in.b);
        std::fprintf(out, "input broom %d,%d armed=%d\n", in.a, in.b, g.broomArmed ? 1 : 0);
      }
      ++next;
    }
    // With the inputs used up, the trace still runs until falls and breaks have settled, so the
    // last input's effects are shown whole.
    if (next >= inputs.size() && ReadyForInput(g)) break;
    Update(g, ev);
    DrawnFrame(g);
    if (waiting > 0) --waiting;
    WriteState(g, out);
    writeBoard(options.changesOnly ? &previous : nullptr);
    // Copied only after writing, so the next step is compared with this one.
    previous = g.board;
  }
  std::fprintf(out, "end %s steps %llu levelScore %d unitsUsed %d\n", OutcomeName(g.outcome),
               static_cast<unsigned long long>(g.steps), g.levelScore, g.unitsUsed);
  return g.steps;
}
