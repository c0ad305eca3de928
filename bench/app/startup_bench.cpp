// Start-up in a window: the game, from its start to its first frame with everything loaded,
// against a bare SDL program that opens a window and presents once (bare_window). Both are
// started as processes of their own, again and again, their repetitions interleaved in one
// run; each start is timed from the spawn to the line the program writes once its frame is
// presented (the game writes it when TEAHOUSE_FIRST_FRAME_MARK=1, then closes).
//
// It needs an X display: DISPLAY's, or, when DISPLAY is unset, a virtual one (Xvfb) that
// the benchmark starts and ends itself. Both programs use SDL's X11 driver; the game's
// sound goes to SDL's dummy device, so that probing a machine without sound servers is not
// counted as the game's start-up.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/ratio.h"
#include "tests/support/xvfb.h"

extern char** environ;

namespace {

const std::string kGame = std::string(TEAHOUSE_BINARY_DIR) + "/teahouse";
const std::string kData = std::string(TEAHOUSE_BINARY_DIR) + "/data";
const std::string kBare = std::string(TEAHOUSE_BENCH_DIR) + "/bare_window";
constexpr int kMarkTimeoutMs = 20000;

// A virtual X display started for this run, ended when the program ends.
struct VirtualDisplay {
  pid_t pid = -1;
  std::string number, whyNot;

  bool Start() {
    number = testsupport::StartXvfb(pid, whyNot);
    return !number.empty();
  }
  ~VirtualDisplay() {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
};

struct Setup {
  VirtualDisplay xvfb;
  std::string work;  // the game's working folder: game.ini and a link to the data tree
  std::vector<std::string> env;
  std::string error;

  Setup() {
    const char* display = std::getenv("DISPLAY");
    std::string shown = display && *display ? display : "";
    if (shown.empty()) {
      if (!xvfb.Start()) {
        error = "no DISPLAY, and " + xvfb.whyNot + " (scripts/setup installs it)";
        return;
      }
      shown = ":" + xvfb.number;
    }
    char tmpl[] = "/tmp/th-startup-XXXXXX";
    if (!mkdtemp(tmpl)) {
      error = "no scratch folder";
      return;
    }
    work = tmpl;
    if (symlink(kData.c_str(), (work + "/data").c_str()) != 0 ||
        mkdir((work + "/rt").c_str(), 0700) != 0) {
      error = "the scratch folder could not be made";
      return;
    }
    // A name of its own, so that a game running elsewhere is not raised instead.
    std::ofstream(work + "/game.ini")
        << "[main]\nname=Teahouse start-up " << getpid()
        << "\nx=-1\ny=-1\nxs=640\nys=480\nAlwaysActive=1\nMinimize=0\nFullScreen=0\n";
    for (char** e = environ; *e; ++e) {
      const std::string var = *e;
      const std::string key = var.substr(0, var.find('='));
      if (key == "DISPLAY" || key == "WAYLAND_DISPLAY" || key == "SDL_VIDEODRIVER" ||
          key == "SDL_AUDIODRIVER" || key == "XDG_RUNTIME_DIR")
        continue;
      env.push_back(var);
    }
    env.push_back("DISPLAY=" + shown);
    env.push_back("SDL_VIDEODRIVER=x11");
    env.push_back("SDL_AUDIODRIVER=dummy");
    env.push_back("XDG_RUNTIME_DIR=" + work + "/rt");
    env.push_back("TEAHOUSE_FIRST_FRAME_MARK=1");
  }
  ~Setup() {
    if (work.empty()) return;
    const std::string cmd = "rm -rf '" + work + "'";
    if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", work.c_str());
  }
};

Setup& TheSetup() {
  static Setup setup;
  return setup;
}

// Seconds from the spawn of `args` to its "first frame" line, or a negative value with
// `error` set.
double TimeToFirstFrame(const std::vector<std::string>& args, std::string& error) {
  Setup& s = TheSetup();
  int out[2];
  if (pipe(out) != 0) {
    error = "no pipe";
    return -1;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, out[1]);
  posix_spawn_file_actions_addopen(&actions, 2, (s.work + "/stderr").c_str(),
                                   O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_addchdir_np(&actions, s.work.c_str());
  std::vector<std::string> argStore = args, envStore = s.env;
  std::vector<char*> argv, envp;
  for (std::string& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = -1;
  const auto start = std::chrono::steady_clock::now();
  const int rc =
      posix_spawn(&pid, argStore[0].c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    error = "could not start " + args[0];
    return -1;
  }
  std::string text;
  double seconds = -1;
  for (;;) {
    pollfd p{out[0], POLLIN, 0};
    if (poll(&p, 1, kMarkTimeoutMs) <= 0) break;
    char buffer[256];
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, size_t(n));
    if (text.find("first frame") != std::string::npos && text.find('\n') != std::string::npos) {
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      break;
    }
  }
  close(out[0]);
  if (seconds < 0) {
    kill(pid, SIGKILL);
    error = args[0] + " showed no first frame (its messages: " + s.work + "/stderr)";
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (seconds >= 0 && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
    error = args[0] + " did not end cleanly after its first frame";
    seconds = -1;
  }
  return seconds;
}

void Run(benchmark::State& state, const std::vector<std::string>& args) {
  if (!TheSetup().error.empty()) {
    state.SkipWithError(TheSetup().error.c_str());
    return;
  }
  for (auto _ : state) {
    std::string error;
    const double seconds = TimeToFirstFrame(args, error);
    if (seconds < 0) {
      state.SkipWithError(error.c_str());
      return;
    }
    state.SetIterationTime(seconds);
  }
}

void BM_BareWindow(benchmark::State& state) {
  Run(state, {kBare});
}
void BM_Game(benchmark::State& state) {
  Run(state, {kGame, "--window", "--scale", "1"});
}

BENCHMARK(BM_BareWindow)
    ->Name("Startup/BareWindow")
    ->UseManualTime()
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Game)
    ->Name("Startup/Game")
    ->UseManualTime()
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The two programs' repetitions take turns, so that a change in the machine's load falls
  // on both.
  std::vector<char*> args(argv, argv + argc);
  static std::string interleave = "--benchmark_enable_random_interleaving=true";
  args.push_back(interleave.data());
  int n = int(args.size());
  benchsupport::InitializeWithMedians(n, args.data());
  benchsupport::RatioReporter reporter(benchsupport::Clock::Real);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n");
  benchsupport::PrintRatio(reporter, "Start-up to the first frame", "Startup/Game",
                           "Startup/BareWindow", "at most 1.15");
  benchmark::Shutdown();
  return 0;
}
