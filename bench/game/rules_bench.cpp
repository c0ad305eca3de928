// Play steps of the headless driver and whole simulated levels. Compare each against
// BM_CopyState, a plain copy of the whole game state, in the same run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "game/driver.h"
#include "tools/sim/headless.h"

namespace {

// A small level set written to a temporary folder once per run.
struct BenchLevels {
  std::string dir;
  HeadlessSetup arcade, puzzle;

  BenchLevels() {
    char pattern[] = "/tmp/teahouse-bench-XXXXXX";
    const char* made = mkdtemp(pattern);
    dir = made ? made : ".";
    std::string map;
    map += "0000000000000\n00sssssssss00\n";
    for (int r = 2; r < 11; ++r) map += r == 6 ? "0011z111Z1100\n" : "0011111111100\n";
    Write("open.map", map);
    const std::string level =
        "[default]\nscores+=10\nbomb_boom_radius=1\nscores_for_x2=100\nscores_for_x3=300\n"
        "scores_for_bomb=200\nscores_for_multicolor=300\nscores_for_random=150\n"
        "scores_for_quake=500\nscores_for_time_move=200\nbonus_timer=12000\nbroom_timer=6000\n"
        "comb_4_broom=6\ntip_timer=8000\n[1]\nMAP=open.map\nSEASON=WINTER\ne1=LAMP\ne2=FAN\n"
        "e3=SAKURA\ne4=HAT\ne5=PEARL\nb1=X2\nb2=BOMB\nb3=QUAKE\nb4=MULTICOLOR\n";
    Write("arcade.ini", level + "END=120\n");
    Write("puzzle.ini", level + "END=35\n");
    Setup(arcade, "arcade.ini", GAME_ARCADE);
    Setup(puzzle, "puzzle.ini", GAME_PUZZLE);
  }
  void Write(const char* name, const std::string& text) {
    std::FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
    if (!f) return;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  void Setup(HeadlessSetup& s, const char* ini, int type) {
    std::snprintf(s.set.iniPath, sizeof s.set.iniPath, "%s/%s", dir.c_str(), ini);
    std::snprintf(s.set.mapDir, sizeof s.set.mapDir, "%s/", dir.c_str());
    LoadGameConfig(s.config, s.set.iniPath);
    s.area = BoardArea{400, 56, 10, 414, 56};
    s.gameType = type;
  }
};

BenchLevels& Levels() {
  static BenchLevels levels;
  return levels;
}

struct NoEvents : GameEvents {};

std::unique_ptr<GameState> BuiltLevel(uint32_t seed) {
  auto g = std::make_unique<GameState>();
  NoEvents ev;
  BeginLevel(*g, ev, Levels().arcade, 1, seed);
  return g;
}

void BM_CopyState(benchmark::State& state) {
  auto a = BuiltLevel(1);
  auto b = std::make_unique<GameState>();
  for (auto _ : state) {
    *b = *a;
    benchmark::DoNotOptimize(b->board.Cells()[0]);
  }
}
BENCHMARK(BM_CopyState);

// The board at rest, waiting for the player: the commonest step of a timed level.
void BM_IdleStep(benchmark::State& state) {
  auto g = BuiltLevel(2);
  NoEvents ev;
  while (!ReadyForInput(*g)) Update(*g, ev);
  const auto ready = std::make_unique<GameState>(*g);
  for (auto _ : state) {
    Update(*g, ev);
    if (g->levelEnded) *g = *ready;  // the time ran out: start the wait again
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IdleStep);

// The same wait as the simulator plays it: nobody draws the season particles, so they keep
// only what decides their draws. Compare with BM_IdleStep.
void BM_IdleStepUnseen(benchmark::State& state) {
  auto g = BuiltLevel(2);
  g->effects.season.pictures = false;
  NoEvents ev;
  while (!ReadyForInput(*g)) Update(*g, ev);
  const auto ready = std::make_unique<GameState>(*g);
  for (auto _ : state) {
    Update(*g, ev);
    if (g->levelEnded) *g = *ready;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IdleStepUnseen);

// Pieces falling in, cascades and removals: the level start replayed over and over.
void BM_BusyStep(benchmark::State& state) {
  auto start = BuiltLevel(3);
  NoEvents ev;
  while (!start->PlayBegun()) Update(*start, ev);
  auto g = std::make_unique<GameState>(*start);
  for (auto _ : state) {
    Update(*g, ev);
    if (ReadyForInput(*g) || g->levelEnded) *g = *start;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BusyStep);

void BM_WholeLevel(benchmark::State& state) {
  const HeadlessSetup& setup = state.range(0) == 0 ? Levels().arcade : Levels().puzzle;
  BotOptions bot;
  uint32_t seed = 1;
  uint64_t steps = 0;
  for (auto _ : state) {
    const RunResult r = PlayLevelWithBot(setup, 1, seed++, bot);
    steps += r.steps;
    benchmark::DoNotOptimize(r.levelScore);
  }
  state.counters["steps_per_level"] =
      benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_WholeLevel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
