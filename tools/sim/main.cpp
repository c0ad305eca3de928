// teahouse-sim: plays levels with no window. Summary mode plays every chosen level many
// times with a bot and prints how it went; trace mode plays a given list of inputs and
// prints the board after every update step. See docs/rules.md.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "game/level.h"
#include "res/ini.h"
#include "tools/sim/headless.h"
#include "tools/sim/progress.h"

namespace {

// The text is a printf format, so a literal percent sign in it must be doubled, as in "bar%%". The
// legend goes in through the final %s, so percent signs inside it need no such care. Callers pass
// stdout for --help and stderr after a bad command line.
void Usage(std::FILE* out) {
  std::fprintf(out,
               "usage: teahouse-sim [options] LEVELSET.ini\n"
               "       teahouse-sim --trace --level N [options] LEVELSET.ini [INPUT...]\n"
               "options:\n"
               "  --root DIR          run in DIR (the folder that holds data/)\n"
               "  --interface FILE    board-area layout (default data/interface/interface.ini)\n"
               "  --type arcade|puzzle  game type (default: from the file name)\n"
               "  --difficulty easy|normal|hard|all  (default all; trace: normal)\n"
               "  --levels A-B | --level N   levels to play (default: every level)\n"
               "  --runs N            runs per level and difficulty, seeds 1..N (default 100)\n"
               "  --seed N            trace mode: the Rng seed (default 1)\n"
               "  --brooms N          brooms in stock at the level start (default 0)\n"
               "  --think A-B         bot think time on timed levels, in steps (default 40-80)\n"
               "  --random P          percent of random bot moves (default 25)\n"
               "  --no-brooms         the bot never uses brooms\n"
               "  --tutorial          level 1 is played as the tutorial\n"
               "  --max-steps N       stop a run after N steps\n"
               "  --jobs N            play the runs on N threads (default: the machine's cores)\n"
               "  --go-steps N        steps the \"go\" panel stays before play (default 0)\n"
               "  --fast              summary without season particles and glints: the same\n"
               "                      rules, other boards than the game's (for statistics)\n"
               "  --tsv               summary as tab-separated lines with a header\n"
               "  --progress S        summary: show progress on standard error once the run\n"
               "                      has lasted S seconds (default 3; 0 at once)\n"
               "  --no-progress       summary: no progress\n"
               "  --changes           trace: after step 0 only the cells that changed\n"
               "  --board             trace: each board as a grid instead of cell lines (with\n"
               "                      --changes only the boards where a cell changed)\n"
               "trace inputs: swap C,R,left|right|up|down  broom C,R  cmd 2|3|4  wait N\n"
               "\n"
               "summary columns (one line a level and difficulty; --tsv names in brackets):\n"
               "  level [level], type [type], diff [difficulty]; --tsv adds bonus (1 on a bonus\n"
               "         level, which the plain summary marks \"bonus\" at the end of its line)\n"
               "  limit  [limit] the level's time units (arcade) or moves (puzzle)\n"
               "         [runs] runs played\n"
               "  wins   [wins] runs won; rate [win_rate] the share of them\n"
               "  units  [median_units] median time units or moves used, over all runs\n"
               "  unitsW [median_units_won] the same over the runs won\n"
               "  score  [median_score] median level score\n"
               "  bar%%   [median_bar_left] median level bar left at the end, in percent\n"
               "  brUsed [brooms_used] mean brooms used a run; brEarn [brooms_earned] earned\n"
               "         [no_more_moves] defeats for want of a move; [unfinished] runs stopped\n"
               "         by --max-steps\n"
               "\n"
               "trace lines: \"step K\" with the counters after each update step, then the\n"
               "board: \"cell C R kind lock piece bonus x y\" lines or, with --board, a grid\n"
               "of four characters a cell:\n"
               "%s",
               kBoardLegend);
}

// Reads "A" or "A-B" into a and b: "7" gives 7 and 7, "3-9" gives 3 and 9, while "9-3", "3-" and
// "3-9x" fail. Both outputs may already be overwritten when it fails, so a caller must not use
// them then. A leading minus is read as a sign, so "-5" parses as the single number -5, and
// callers check the lower bound themselves.
bool ParseRange(const char* text, int& a, int& b) {
  char* end = nullptr;
  a = static_cast<int>(std::strtol(text, &end, 10));
  if (end == text) return false;
  if (*end == 0) {
    b = a;
    return true;
  }
  if (*end != '-') return false;
  const char* second = end + 1;
  b = static_cast<int>(std::strtol(second, &end, 10));
  return end != second && *end == 0 && a <= b;
}

// Succeeds only when the whole text is one number within low and high, both included, so "12x" and
// an empty text fail. The value is written even on failure. A number too large for a long is
// clamped by strtol to the largest long, so it fails whenever high is below that.
bool ParseInt(const char* text, long low, long high, long& value) {
  char* end = nullptr;
  value = std::strtol(text, &end, 10);
  return end != text && *end == 0 && value >= low && value <= high;
}

// One thread a core; the output is the same with any number.
long DefaultJobs() {
  const unsigned cores = std::thread::hardware_concurrency();
  // The library may report 0 cores when it cannot tell, and at least one worker is needed to play
  // anything. The cap of 256 is the same as the limit on --jobs.
  return cores == 0 ? 1 : std::min<long>(cores, 256);
}

// Takes a copy because it sorts. With an even count it returns the upper of the two middle values,
// not their mean: 1, 2, 3, 4 gives 3. The empty case arises for the units of won runs when no run
// was won, and the summary then shows 0.
int Median(std::vector<int> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

// Exit status: 2 for a command line that cannot be used, 1 for a folder, path or level that cannot
// be used, 0 otherwise. Trace mode returns from its own branch; what follows that branch is
// summary mode only.
int main(int argc, char** argv) {
  std::string root, interfaceFile = kInterfaceFile, levelSetPath;
  // Some defaults mean "not given": type -1 is settled later from the file path, and levelFirst 0
  // means no level was chosen. Difficulties run from 0 (easy) to 2 (hard), both ends included.
  int type = -1, diffFirst = 0, diffLast = 2, levelFirst = 0, levelLast = 0;
  // A maxSteps of 0 means the option was not given, and each mode then keeps the default of its
  // own struct: 200000 for the summary, 20000 for a trace.
  long runs = 100, seed = 1, brooms = 0, randomPercent = 25, maxSteps = 0, jobs = DefaultJobs(),
       goSteps = 0;
  int thinkA = 40, thinkB = 80;
  bool trace = false, fast = false, tsv = false, changes = false, noBrooms = false,
       tutorial = false, board = false;
  double progressDelay = 3;
  bool difficultyGiven = false;
  std::vector<std::string> inputs;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Fetches the argument after the current option and moves the loop's i onto it, so the loop
    // does not read it again as an option. Call it exactly once per option. The value is taken as
    // it stands, even if it starts with a dash.
    auto value = [&]() -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "teahouse-sim: %s needs a value\n", a.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    bool ok = true;
    if (a == "--root") {
      root = value();
    } else if (a == "--interface") {
      interfaceFile = value();
    } else if (a == "--type") {
      const std::string t = value();
      // An unknown name becomes -2, which the next line refuses.
      type = t == "arcade" ? GAME_ARCADE : t == "puzzle" ? GAME_PUZZLE : -2;
      ok = type >= 0;
    } else if (a == "--difficulty") {
      const std::string d = value();
      difficultyGiven = true;
      if (d == "all") {
        diffFirst = 0, diffLast = 2;
      } else {
        const int n = d == "easy" ? 0 : d == "normal" ? 1 : d == "hard" ? 2 : -1;
        ok = n >= 0;
        diffFirst = diffLast = n;
      }
    } else if (a == "--levels" || a == "--level") {
      // Requiring at least 1 keeps 0 free to mean that no level was given.
      ok = ParseRange(value(), levelFirst, levelLast) && levelFirst >= 1;
    } else if (a == "--runs") {
      ok = ParseInt(value(), 1, 1000000, runs);
    } else if (a == "--seed") {
      // The upper bound is the largest 32-bit value, so the later cast to uint32_t loses nothing.
      ok = ParseInt(value(), 0, 0xffffffffL, seed);
    } else if (a == "--brooms") {
      ok = ParseInt(value(), 0, 1000000, brooms);
    } else if (a == "--think") {
      ok = ParseRange(value(), thinkA, thinkB) && thinkA >= 0;
    } else if (a == "--random") {
      ok = ParseInt(value(), 0, 100, randomPercent);
    } else if (a == "--max-steps") {
      ok = ParseInt(value(), 1, 1000000000L, maxSteps);
    } else if (a == "--jobs") {
      ok = ParseInt(value(), 1, 256, jobs);
    } else if (a == "--go-steps") {
      ok = ParseInt(value(), 0, 100000, goSteps);
    } else if (a == "--fast") {
      fast = true;
    } else if (a == "--no-brooms") {
      noBrooms = true;
    } else if (a == "--tutorial") {
      tutorial = true;
    } else if (a == "--trace") {
      trace = true;
    } else if (a == "--tsv") {
      tsv = true;
    } else if (a == "--changes") {
      changes = true;
    } else if (a == "--board") {
      board = true;
    } else if (a == "--progress") {
      long seconds = 0;
      ok = ParseInt(value(), 0, 1000000, seconds);
      progressDelay = static_cast<double>(seconds);
    } else if (a == "--no-progress") {
      progressDelay = -1;
    } else if (a == "--help" || a == "-h") {
      Usage(stdout);
      return 0;
    } else if (!a.empty() && a[0] == '-' && a.size() > 1) {
      // A lone "-" does not get here; it counts as a plain argument like those below.
      ok = false;
    } else if (levelSetPath.empty()) {
      // The first plain argument is the level set and the later ones are trace inputs, in the
      // order given. Options may stand anywhere between them.
      levelSetPath = a;
    } else {
      inputs.push_back(a);
    }
    // The name printed is the option's, not the value that was refused, since a still holds the
    // option.
    if (!ok) {
      std::fprintf(stderr, "teahouse-sim: bad option %s\n", a.c_str());
      Usage(stderr);
      return 2;
    }
  }
  if (levelSetPath.empty()) {
    Usage(stderr);
    return 2;
  }
  // This must come before any file is opened, because the level set and interface paths are then
  // looked up from the new folder.
  if (!root.empty() && chdir(root.c_str()) != 0) {
    std::fprintf(stderr, "teahouse-sim: cannot enter %s\n", root.c_str());
    return 1;
  }

  HeadlessSetup setup;
  const std::string::size_type slash = levelSetPath.find_last_of('/');
  // The folder keeps its final slash: "data/levels/a.ini" gives "data/levels/", and a bare file
  // name gives an empty string.
  const std::string dir = slash == std::string::npos ? "" : levelSetPath.substr(0, slash + 1);
  // The comparison is >= because each buffer also needs room for the closing zero. Without this
  // check snprintf would silently cut the path short.
  if (levelSetPath.size() >= sizeof setup.set.iniPath || dir.size() >= sizeof setup.set.mapDir) {
    std::fprintf(stderr, "teahouse-sim: path too long: %s\n", levelSetPath.c_str());
    return 1;
  }
  std::snprintf(setup.set.iniPath, sizeof setup.set.iniPath, "%s", levelSetPath.c_str());
  std::snprintf(setup.set.mapDir, sizeof setup.set.mapDir, "%s", dir.c_str());
  // The word is searched for in the whole path, so a folder name containing "puzzle" also selects
  // the puzzle type. An explicit --type takes precedence.
  if (type < 0) type = levelSetPath.find("puzzle") != std::string::npos ? GAME_PUZZLE : GAME_ARCADE;
  setup.gameType = type;
  setup.startBrooms = static_cast<int>(brooms);
  setup.goPanelSteps = static_cast<int>(goSteps);
  setup.tutorial = tutorial;
  LoadGameConfig(setup.config, setup.set.iniPath);
  setup.area = LoadBoardArea(interfaceFile.c_str());
  // Section "1" must name a map even when --levels asks only for other levels.
  if (IniGetString(setup.set.iniPath, "1", "MAP")[0] == 0) {
    std::fprintf(stderr, "teahouse-sim: %s has no level 1\n", setup.set.iniPath);
    return 1;
  }

  if (trace) {
    // A trace plays a single level: given a range such as 3-5, it uses only level 3.
    if (levelFirst == 0) {
      std::fprintf(stderr, "teahouse-sim: --trace needs --level N\n");
      return 2;
    }
    // Every input is parsed before the run starts, so a bad one ends the program before any trace
    // is printed.
    std::vector<TraceInput> parsed;
    for (const std::string& text : inputs) {
      TraceInput in;
      std::string error;
      if (!ParseTraceInput(text, in, error)) {
        std::fprintf(stderr, "teahouse-sim: %s\n", error.c_str());
        return 2;
      }
      parsed.push_back(in);
    }
    // The flag is needed because diffFirst starts at 0, which is easy, while a trace without
    // --difficulty should play normal. When several difficulties are chosen, the trace takes the
    // first.
    setup.difficulty = difficultyGiven ? diffFirst : DIFFICULTY_NORMAL;
    const std::string problem = LevelLoadProblem(setup, levelFirst);
    if (!problem.empty()) {
      std::fprintf(stderr, "teahouse-sim: %s level %d: %s\n", setup.set.iniPath, levelFirst,
                   problem.c_str());
      return 1;
    }
    TraceOptions options;
    options.changesOnly = changes;
    options.grid = board;
    if (maxSteps > 0) options.maxSteps = static_cast<uint64_t>(maxSteps);
    RunTrace(setup, levelFirst, static_cast<uint32_t>(seed), parsed, options, stdout);
    return 0;
  }
  if (!inputs.empty()) {
    std::fprintf(stderr, "teahouse-sim: inputs are for --trace\n");
    return 2;
  }
  // With no level chosen, count upwards until the first section without a map. A gap in the
  // numbering therefore ends the list, and 999 is the highest level found this way.
  if (levelFirst == 0) {
    levelFirst = 1;
    levelLast = 0;
    char section[16];
    for (int n = 1; n < 1000; ++n) {
      std::snprintf(section, sizeof section, "%d", n);
      if (IniGetString(setup.set.iniPath, section, "MAP")[0] == 0) break;
      levelLast = n;
    }
  }
  if (maxSteps > 0) setup.maxSteps = static_cast<uint64_t>(maxSteps);
  // Set only on the summary path, so --fast does not affect a trace.
  setup.decorations = !fast;
  BotOptions bot;
  bot.thinkMinSteps = thinkA;
  bot.thinkMaxSteps = thinkB;
  bot.randomPercent = static_cast<int>(randomPercent);
  bot.useBrooms = !noBrooms;

  if (tsv)
    std::printf(
        "level\ttype\tdifficulty\tbonus\tlimit\truns\twins\twin_rate\tmedian_units\t"
        "median_units_won\tmedian_score\tmedian_bar_left\tbrooms_used\tbrooms_earned\t"
        "no_more_moves\tunfinished\n");
  else
    std::printf("%-5s %-6s %-6s %5s %5s %6s %6s %7s %7s %5s %6s %6s\n", "level", "type", "diff",
                "limit", "wins", "rate", "units", "unitsW", "score", "bar%", "brUsed", "brEarn");
  // Progress is counted in single runs: 100 runs at 3 difficulties make 300 a level, and 3000 over
  // ten levels.
  const long runsPerLevel = runs * (diffLast - diffFirst + 1);
  Progress progress(runsPerLevel * (levelLast - levelFirst + 1), progressDelay, stderr);
  // A level that cannot be read is an error, never a result: it is named, left out of the
  // summary, and the run ends with a failure status.
  int status = 0;
  for (int level = levelFirst; level <= levelLast; ++level) {
    progress.SetLevel(level);
    const std::string problem = LevelLoadProblem(setup, level);
    if (!problem.empty()) {
      // The skipped level's runs are counted as done, otherwise the count would never reach the
      // total.
      progress.RunsDone(runsPerLevel);
      // Sends out the rows printed so far first, so that the message appears after them when both
      // streams go to the same place.
      std::fflush(stdout);
      std::fprintf(stderr, "teahouse-sim: %s level %d: %s\n", setup.set.iniPath, level,
                   problem.c_str());
      status = 1;
      continue;
    }
    char section[16];
    std::snprintf(section, sizeof section, "%d", level);
    const bool bonus = IniGetInt(setup.set.iniPath, section, "BONUS") == 1;
    for (int d = diffFirst; d <= diffLast; ++d) {
      // The workers read setup by reference, so it may change only here, while none of them is
      // running.
      setup.difficulty = d;
      std::vector<int> units, unitsWon, scores, bars;
      long wins = 0, used = 0, earned = 0, noMoves = 0, unfinished = 0;
      int limit = 0;
      // Sized in full before the threads start: each run writes only its own element, so no lock
      // is needed and the vector never moves. Results end up in seed order whatever order the runs
      // finish in.
      std::vector<RunResult> results(static_cast<size_t>(runs));
      {
        std::vector<std::thread> workers;
        // The seeds are dealt out in strides: with 4 jobs and 10 runs, worker 1 plays seeds 2, 6
        // and 10. Workers beyond the number of runs find nothing to do and end. The index j is
        // captured by value because the loop goes on changing it.
        for (long j = 0; j < jobs; ++j)
          workers.emplace_back([&, j] {
            for (long s = 1 + j; s <= runs; s += jobs) {
              results[static_cast<size_t>(s - 1)] =
                  PlayLevelWithBot(setup, level, static_cast<uint32_t>(s), bot);
              // Called from several workers at once, so RunsDone has to allow that.
              progress.RunsDone(1);
            }
          });
        // All workers must be joined before results is read, and before the vector goes away,
        // since destroying a thread that is still joinable ends the program.
        for (std::thread& w : workers) w.join();
      }
      for (const RunResult& r : results) {
        limit = r.levelLimit;
        units.push_back(r.unitsUsed);
        scores.push_back(r.levelScore);
        bars.push_back(r.barPercent);
        if (r.outcome == OUTCOME_WIN) {
          ++wins;
          unitsWon.push_back(r.unitsUsed);
        }
        // Unfinished runs still count in the medians and means, and in the number of runs the win
        // rate is divided by.
        if (r.outcome == OUTCOME_NONE) ++unfinished;
        if (r.noMoreMoves) ++noMoves;
        used += r.broomsUsed;
        earned += r.broomsEarned;
      }
      // runs is at least 1, as the option parser enforces, so the divisions are sound. With 37
      // wins in 100 runs the rate is 0.37, shown as 0.370 in the tab-separated form and 37% in the
      // table.
      const double rate = static_cast<double>(wins) / static_cast<double>(runs);
      const double meanUsed = static_cast<double>(used) / static_cast<double>(runs);
      const double meanEarned = static_cast<double>(earned) / static_cast<double>(runs);
      // The order of values in both forms must match the headers printed before the loop.
      if (tsv)
        std::printf("%d\t%s\t%s\t%d\t%d\t%ld\t%ld\t%.3f\t%d\t%d\t%d\t%d\t%.2f\t%.2f\t%ld\t%ld\n",
                    level, GameTypeName(type), DifficultyName(d), bonus ? 1 : 0, limit, runs, wins,
                    rate, Median(units), Median(unitsWon), Median(scores), Median(bars), meanUsed,
                    meanEarned, noMoves, unfinished);
      else
        std::printf("%-5d %-6s %-6s %5d %5ld %5.0f%% %6d %7d %7d %5d %6.2f %6.2f%s\n", level,
                    GameTypeName(type), DifficultyName(d), limit, wins, rate * 100.0, Median(units),
                    Median(unitsWon), Median(scores), Median(bars), meanUsed, meanEarned,
                    bonus ? "  bonus" : "");
      // Output to a pipe or file is normally held back in a buffer; flushing shows each row as
      // soon as its runs are done.
      std::fflush(stdout);
    }
  }
  progress.Finish();
  // The status is 1 if even one level was left out, although the others were played and printed.
  return status;
}
