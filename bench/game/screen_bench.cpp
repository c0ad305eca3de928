// One whole frame of the game screen — an update step and the drawing — on a busy board:
// breakups, lock breaks and sparkles in flight, 32 rising points and two combo texts, winter
// particles. Compared with a plain copy of the frame's bytes in the same run (at most 8 x).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <vector>

#include "bench/support/ratio.h"
#include "content/resources.h"
#include "game/driver.h"
#include "game/game.h"
#include "game/session.h"
#include "gfx/display.h"
#include "gfx/font.h"
#include "ui/wnd.h"

namespace {

constexpr int kFrameBytes = 640 * 480 * 2;

struct Screen {
  std::unique_ptr<UIWnd> root;
  FontRef font;
  bool ready = false;

  Screen() {
    // The build tree holds the generated data/.
    if (chdir(TEAHOUSE_BINARY_DIR) != 0) return;
    grInit(640, 480, 16, 0, nullptr);
    LoadGameResources();
    font = LoadFont("data/menu_font_n.tga");
    UISetMenuFont(font.get());
    Session().seed = 20261218;
    PlayerRecord record;
    record.currentLevel = record.highestLevel = 31;  // winter: the most particles
    BeginGame(GAME_ARCADE, DIFFICULTY_NORMAL, record);
    root = std::make_unique<UIWnd>();
    root->AddChild(CreateGame());
    for (int i = 0; i < 2000 && !(State().PlayBegun() && State().settled); ++i) Frame();
    ready = CurrentGame() != nullptr;
  }
  static GameState& State() { return Session().state; }
  void Frame() {
    root->Update(kStepMs);
    root->Draw();
  }
  // Keeps everything in flight that a busy moment of play shows.
  void KeepBusy() {
    GameState& g = State();
    Game& game = *CurrentGame();
    BoardEffects& fx = g.effects;
    for (int i = fx.breakups.active; i < 24; ++i)
      fx.breakups.Spawn(100 + 30 * (i % 10), 100 + 30 * (i / 10), i % 2 == 0, g.rng);
    for (int i = fx.lockBreaks.active; i < 8; ++i) fx.lockBreaks.Spawn(120 + 34 * i, 200, i % 2);
    for (int i = 0; i < 3; ++i) fx.sparkles.Spawn(150 + 40 * i, 150, g.rng);
    for (int i = game.popups.ActiveCount(); i < kScorePopups; ++i)
      game.popups.Show(80 + 12 * i, 380, 10 * i);
    if (!game.combos.slots[0].active) game.combos.Show(200, 200, COMBO_X2);
    if (!game.combos.slots[1].active) game.combos.Show(260, 260, COMBO_SUPER);
    g.tipClock = 0;
  }
};

Screen& TheScreen() {
  static Screen screen;
  return screen;
}

void GameFrame(benchmark::State& state) {
  Screen& s = TheScreen();
  if (!s.ready) {
    state.SkipWithError("the game screen could not be built (is the data tree built?)");
    return;
  }
  for (auto _ : state) {
    s.KeepBusy();
    s.Frame();
    benchmark::ClobberMemory();
  }
}

void FrameCopy(benchmark::State& state) {
  std::vector<uint8_t> a(kFrameBytes, 1), b(kFrameBytes);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), kFrameBytes);
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchsupport::InitializeWithMedians(argc, argv);
  benchmark::RegisterBenchmark("Screen/GameFrame", GameFrame)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Screen/Memcpy", FrameCopy)->Unit(benchmark::kMicrosecond);
  benchsupport::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nRatios (medians of this run; above 1 = the first is slower):\n");
  benchsupport::PrintRatio(reporter, "Game frame / memcpy", "Screen/GameFrame", "Screen/Memcpy",
                           "goal <= 8");
  benchmark::Shutdown();
  return 0;
}
