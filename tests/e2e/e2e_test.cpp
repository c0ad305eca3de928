// Runs the built game with scripts, headless, in a window on SDL's dummy drivers (which the
// game allows only with the tests' own variable), or in a real window on a virtual X
// display, each run in a fresh working directory of its own with its own runtime directory
// (so runs in parallel never meet).
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/instance.h"
#include "platform/platform.h"
#include "tests/e2e/x_window.h"
#include "tests/support/files.h"
#include "tests/support/png_read.h"
#include "tests/support/xvfb.h"

extern char** environ;

namespace {

const std::string kGame = std::string(TEAHOUSE_BINARY_DIR) + "/teahouse";
const std::string kData = std::string(TEAHOUSE_BINARY_DIR) + "/data";

using test_files::Exists;
using test_files::ReadFile;
using test_files::WriteFile;
std::set<std::string> Listing(const std::string& dir) {
  std::set<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      if (n != "." && n != "..") names.insert(n);
    }
    closedir(d);
  }
  return names;
}

// The keys of section "main" in file order, with their values.
std::vector<std::pair<std::string, std::string>> Keys(const std::string& ini) {
  std::vector<std::pair<std::string, std::string>> out;
  std::istringstream in(ini);
  for (std::string line; std::getline(in, line);) {
    const size_t eq = line.find('=');
    if (!line.empty() && line.back() == '\r') line.pop_back();  // the writer ends lines CR LF
    if (eq != std::string::npos) out.emplace_back(line.substr(0, eq), line.substr(eq + 1));
  }
  return out;
}

// The 24 progress keys of a player's section as a first save writes them, from
// ARCADE_HARD... down to PUZZLE_EASY...; `records` gives the brooms, score, highest and
// current level of the named ones ("ARCADE_MEDIUM"), the others are a fresh record.
struct Record {
  int brooms = 0, scores = 0, topMap = 1, map = 1;
};
std::string ProgressLines(const std::map<std::string, Record>& records) {
  std::string out;
  for (const char* type : {"ARCADE", "PUZZLE"}) {
    for (const char* d : {"HARD", "MEDIUM", "EASY"}) {
      const std::string prefix = std::string(type) + "_" + d;
      const auto it = records.find(prefix);
      const Record r = it == records.end() ? Record{} : it->second;
      out += prefix + "BROOMCOUNT=" + std::to_string(r.brooms) + "\r\n" + prefix +
             "SCORES=" + std::to_string(r.scores) + "\r\n" + prefix +
             "TOPMAP=" + std::to_string(r.topMap) + "\r\n" + prefix +
             "MAP=" + std::to_string(r.map) + "\r\n";
    }
  }
  return out;
}

class E2E : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Exists(kGame)) << kGame;
    char tmpl[] = "/tmp/th-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    base_ = tmpl;
    runtime_ = base_ + "/rt";
    ASSERT_EQ(mkdir(runtime_.c_str(), 0700), 0);
  }
  void TearDown() override {
    if (xvfb_ > 0) {
      // Ended as it expects, so that it removes its lock and socket.
      kill(xvfb_, SIGTERM);
      waitpid(xvfb_, nullptr, 0);
      running_.erase(xvfb_);
    }
    for (pid_t pid : running_) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    std::string cmd = "rm -rf '" + base_ + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
  }

  // A working directory with the given game.ini and the data tree.
  std::string MakeWorkDir(const std::string& name, const std::string& gameIni) {
    const std::string dir = base_ + "/" + name;
    EXPECT_EQ(mkdir(dir.c_str(), 0755), 0);
    WriteFile(dir + "/game.ini", gameIni);
    if (Exists(kData)) {
      EXPECT_EQ(symlink(kData.c_str(), (dir + "/data").c_str()), 0);
    }
    return dir;
  }

  // Starts the game headless (or windowed) in `dir` with `script`; its output goes beside
  // the directory.
  pid_t Start(const std::string& dir, const std::string& script,
              const std::vector<std::string>& extra = {}, bool windowed = false) {
    const std::string scriptPath = dir + ".script";
    WriteFile(scriptPath, script);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, (dir + ".out").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, (dir + ".err").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    std::vector<std::string> env = {"XDG_RUNTIME_DIR=" + runtime_};
    std::set<std::string> dropped = {"XDG_RUNTIME_DIR"};
    if (windowed && env_.empty()) {
      // A window without a display: SDL's dummy video and audio, allowed for tests only.
      env_ = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
              std::string(plat::kAllowHiddenDisplayVariable) + "=1"};
    }
    for (const std::string& var : env_) {
      const size_t eq = var.find('=');
      dropped.insert(var.substr(0, eq));
      if (eq != std::string::npos) env.push_back(var);  // a bare name is only dropped
    }
    for (char** e = environ; *e; ++e) {
      const std::string var = *e;
      if (dropped.count(var.substr(0, var.find('=')))) continue;
      env.push_back(var);
    }
    std::vector<char*> envp;
    for (std::string& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = {kGame, "--script", scriptPath};
    if (!windowed) args.insert(args.begin() + 1, "--headless");
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (std::string& s : args) argv.push_back(s.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, kGame.c_str(), &actions, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    running_.insert(pid);
    return pid;
  }

  // The exit status, or -1 when the game has not ended within a generous bound (a hang).
  int Wait(pid_t pid, int seconds = 120) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > until) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    running_.erase(pid);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  int Run(const std::string& dir, const std::string& script,
          const std::vector<std::string>& extra = {}, bool windowed = false) {
    return Wait(Start(dir, script, extra, windowed));
  }

  // A virtual X display for real windows: its number, or empty when Xvfb cannot start, with
  // the reason in `whyNot`.
  std::string StartXvfb(std::string& whyNot) {
    pid_t pid = -1;
    const std::string number = testsupport::StartXvfb(pid, whyNot);
    if (pid > 0) {
      running_.insert(pid);
      xvfb_ = pid;
    }
    return number;
  }

  // The environment of a real window on the virtual display `number`. The desktop's own
  // libraries (D-Bus) keep memory to the end of such a run, so a sanitizer build does not
  // count leaks there; every headless run and unit test still does.
  void UseXDisplay(const std::string& number) {
    env_ = {"DISPLAY=:" + number,
            "SDL_VIDEODRIVER=x11",
            "SDL_AUDIODRIVER=dummy",
            "WAYLAND_DISPLAY",
            plat::kAllowHiddenDisplayVariable,
            "ASAN_OPTIONS=detect_leaks=0"};
  }

  bool WaitFor(const std::function<bool()>& done, int seconds = 60) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }

  std::string base_, runtime_;
  std::set<pid_t> running_;
  pid_t xvfb_ = -1;
  // Environment of the next windowed runs: NAME=VALUE set, a bare NAME removed. Empty:
  // SDL's dummy drivers.
  std::vector<std::string> env_;
};

const char kDefaultIni[] =
    "[main]\nname=TeahouseE2E\nx=-1\ny=-1\nxs=640\nys=480\nAlwaysActive=0\nMinimize=0\n"
    "FullScreen=0\n";

TEST_F(E2E, ScriptedRunOfHundredsOfFramesEndsCleanly) {
  const std::string dir = MakeWorkDir("w", kDefaultIni);
  // About 300 frames of 16 ms, with input of every kind along the way.
  EXPECT_EQ(Run(dir,
                "move 10 10\nwait 1000\nclick 320 240\ntype hello\nkey tap 37\n"
                "click 5 5 right\nkey down 16\nwait 3000\nkey up 16\nwait 800\n"),
            0)
      << ReadFile(dir + ".err");
  // The centred window on the headless 1920 x 1080 screen; everything else as read, but
  // for the screen mode: a fresh player plays full screen.
  const std::vector<std::pair<std::string, std::string>> want = {
      {"name", "TeahouseE2E"}, {"x", "640"},          {"y", "300"},      {"xs", "640"},
      {"ys", "480"},           {"AlwaysActive", "0"}, {"Minimize", "0"}, {"FullScreen", "1"}};
  EXPECT_EQ(Keys(ReadFile(dir + "/game.ini")), want);
}

TEST_F(E2E, AFirstRunQuitBeforeANameLeavesMainWithAnEmptyLastPlayer) {
  const std::string dir = MakeWorkDir("w", kDefaultIni);
  EXPECT_EQ(Run(dir, "wait 100\nquit\n", {"--window"}), 0) << ReadFile(dir + ".err");
  EXPECT_EQ(ReadFile(dir + "/profiles.ini"), "[MAIN]\r\nMAIN_PLAYER=\r\nmain_name=MAIN\r\n");
  // --window kept the run windowed and is not remembered.
  EXPECT_EQ(Keys(ReadFile(dir + "/game.ini")).back(),
            std::make_pair(std::string("FullScreen"), std::string("0")));
}

TEST_F(E2E, ThePlayersSettingsAreAppliedAtStartAndSavedAtTheEnd) {
  const std::string dir = MakeWorkDir("w", kDefaultIni);
  const std::string profiles =
      "[MAIN]\r\nMAIN_PLAYER=Ann\r\nmain_name=MAIN\r\n[Ann]\r\nMAIN_SCREENMODE=0\r\n"
      "main_name=Ann\r\n";
  WriteFile(dir + "/profiles.ini", profiles);
  EXPECT_EQ(Run(dir, "wait 100\nquit\n"), 0) << ReadFile(dir + ".err");
  // Windowed as the player chose; the shutdown save filled in the rest of the record.
  EXPECT_EQ(Keys(ReadFile(dir + "/game.ini")).back(),
            std::make_pair(std::string("FullScreen"), std::string("0")));
  const std::string after = ReadFile(dir + "/profiles.ini");
  EXPECT_NE(after.find("MAIN_BUBBLES=1\r\n"), std::string::npos) << after;
  EXPECT_NE(after.find("MAIN_SCREENMODE=0\r\n"), std::string::npos) << after;
  EXPECT_NE(after.find("ARCADE_HARDBROOMCOUNT=0\r\n"), std::string::npos) << after;
}

TEST_F(E2E, QuitWritesTheWindowSettingsBackInOrder) {
  const std::string dir = MakeWorkDir("w", "[main]\nname=TeahouseE2E\n");
  EXPECT_EQ(Run(dir, "wait 100\nquit\nwait 100000\n"), 0) << ReadFile(dir + ".err");
  // Missing keys read as 0: a window at 0, 0 (on screen, so not centred) of size 0 x 0.
  // Written in the order FullScreen, x, y, xs, ys, each new key going to the top of the
  // section, so they read back in the reverse order. A fresh player plays full screen.
  const std::vector<std::pair<std::string, std::string>> want = {
      {"ys", "0"}, {"xs", "0"},         {"y", "0"},
      {"x", "0"},  {"FullScreen", "1"}, {"name", "TeahouseE2E"}};
  EXPECT_EQ(Keys(ReadFile(dir + "/game.ini")), want);
}

TEST_F(E2E, CommandLineScreenModeHoldsForThatRunOnly) {
  const std::string dir = MakeWorkDir("w", kDefaultIni);
  EXPECT_EQ(Run(dir, "wait 100\n", {"--fullscreen"}), 0) << ReadFile(dir + ".err");
  // Still windowed in game.ini; the place kept is the one read, since a full-screen
  // window's place is not the window's.
  std::vector<std::pair<std::string, std::string>> keys = Keys(ReadFile(dir + "/game.ini"));
  const std::vector<std::pair<std::string, std::string>> want = {
      {"name", "TeahouseE2E"}, {"x", "640"},          {"y", "300"},      {"xs", "640"},
      {"ys", "480"},           {"AlwaysActive", "0"}, {"Minimize", "0"}, {"FullScreen", "0"}};
  EXPECT_EQ(keys, want);
  EXPECT_EQ(Run(dir, "", {"--scale", "0"}), 2);
}

TEST_F(E2E, WithoutANameTheGameStartsAndWritesOnlyTheProfiles) {
  const std::string ini = "[main]\nx=5\ny=6\nFullScreen=1\n";
  const std::string dir = MakeWorkDir("w", ini);
  std::set<std::string> before = Listing(dir);
  before.insert("profiles.ini");  // start-up still loads the profiles, which makes the file
  EXPECT_EQ(Run(dir, "wait 1000\n"), 0) << ReadFile(dir + ".err");
  EXPECT_EQ(ReadFile(dir + "/game.ini"), ini);
  std::set<std::string> after = Listing(dir);
  // Without the generated data the missing fonts are noted in the log; with it, nothing.
  if (!Exists(kData + "/menu_font_n.tga")) after.erase("gerr.log");
  EXPECT_EQ(after, before);
}

TEST_F(E2E, MissingGameIniIsLikeNoName) {
  const std::string dir = base_ + "/w";
  ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
  ASSERT_EQ(symlink(kData.c_str(), (dir + "/data").c_str()), 0);
  EXPECT_EQ(Run(dir, ""), 0) << ReadFile(dir + ".err");
  EXPECT_FALSE(Exists(dir + "/game.ini"));
}

// The start-up benchmark's mark: once the first frame with everything loaded is shown, the
// game says so on standard output and closes as a player's close would (the script would
// keep it running for ten minutes).
TEST_F(E2E, FirstFrameMarkIsWrittenAndTheGameCloses) {
  for (const bool windowed : {false, true}) {
    SCOPED_TRACE(windowed ? "windowed" : "headless");
    const std::string dir = MakeWorkDir(windowed ? "win" : "headless", kDefaultIni);
    env_ = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
            std::string(plat::kAllowHiddenDisplayVariable) + "=1", "TEAHOUSE_FIRST_FRAME_MARK=1"};
    EXPECT_EQ(Run(dir, "wait 600000\n", {}, windowed), 0) << ReadFile(dir + ".err");
    const std::string out = ReadFile(dir + ".out");
    EXPECT_EQ(out.rfind("first frame after ", 0), 0u) << out;
    EXPECT_NE(out.find(" ms\n"), std::string::npos) << out;
    EXPECT_NE(ReadFile(dir + "/game.ini"), kDefaultIni) << "closed as a close does: written back";
  }
  // Without the variable nothing is written there.
  const std::string dir = MakeWorkDir("plain", kDefaultIni);
  env_.clear();
  EXPECT_EQ(Run(dir, "wait 100\n"), 0) << ReadFile(dir + ".err");
  EXPECT_EQ(ReadFile(dir + ".out"), "");
}

TEST_F(E2E, ShotWritesThePresentedFrameAsPng) {
  const std::string dir = MakeWorkDir("w", kDefaultIni);
  EXPECT_EQ(Run(dir, "wait 200\nshot frame.png\n"), 0) << ReadFile(dir + ".err");
  const std::string png = ReadFile(dir + "/frame.png");
  ASSERT_GE(png.size(), 33u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  auto be32 = [&](size_t at) {
    return (uint32_t(uint8_t(png[at])) << 24) | (uint32_t(uint8_t(png[at + 1])) << 16) |
           (uint32_t(uint8_t(png[at + 2])) << 8) | uint8_t(png[at + 3]);
  };
  EXPECT_EQ(png.substr(12, 4), "IHDR");
  EXPECT_EQ(be32(16), 640u);
  EXPECT_EQ(be32(20), 480u);
}

TEST_F(E2E, BadScriptIsRefusedNamingTheLineAndNothingRuns) {
  const std::string dir = MakeWorkDir("w", kDefaultIni);
  EXPECT_EQ(Run(dir, "wait 10\nclick here\n"), 2);
  EXPECT_NE(ReadFile(dir + ".err").find("line 2"), std::string::npos) << ReadFile(dir + ".err");
  EXPECT_EQ(ReadFile(dir + "/game.ini"), kDefaultIni);
}

TEST_F(E2E, TypedDebugWordWritesTheSoundDumpAfterTheLogsHeaders) {
  const std::string dir = MakeWorkDir("w", kDefaultIni);
  EXPECT_EQ(Run(dir, "wait 50\ntype xWAVTRACER\nwait 50\n"), 0) << ReadFile(dir + ".err");
  const std::string log = ReadFile(dir + "/gerr.log");
  std::istringstream lines(log);
  std::string build, run, dump;
  std::getline(lines, build);
  std::getline(lines, run);
  std::getline(lines, dump);
  EXPECT_EQ(build.rfind("------------------- Compilation data: ", 0), 0u) << log;
  EXPECT_EQ(run.rfind("------------------- Run data: ", 0), 0u) << log;
  EXPECT_NE(dump.find("sndDBGOut"), std::string::npos) << log;
}

// game.ini is outside input: junk and extreme numbers read as the reader says, the game
// runs, and the five keys are written back.
TEST_F(E2E, MangledGameIniRunsAndIsWrittenBack) {
  const char ini[] =
      "[main]\nname=Tea\x01\xffhouse/../x\nx=99999999999\ny=-2147483648\nxs=-5\n"
      "ys=-2147483648\nMinimize=7\nAlwaysActive=abc\nFullScreen=3\n\x00\x7f[\n=\n";
  const std::string dir = MakeWorkDir("w", std::string(ini, sizeof ini - 1));
  EXPECT_EQ(Run(dir, "wait 100\nfocus out\nwait 200\nfocus in\nwait 100\n"), 0)
      << ReadFile(dir + ".err");
  std::map<std::string, std::string> keys;
  for (const auto& [k, v] : Keys(ReadFile(dir + "/game.ini"))) keys[k] = v;
  EXPECT_EQ(keys["x"], "962");           // off the screen: (1920 - (-5)) / 2
  EXPECT_EQ(keys["y"], "1073742364");    // (1080 + 2^31) / 2, no overflow
  EXPECT_EQ(keys["ys"], "-2147483648");  // sizes are written back as read
  EXPECT_EQ(keys["FullScreen"], "3");
}

// A windowed second start brings the running game forward, says so and ends writing
// nothing; a headless run of the same name takes no part in the rule and runs its script.
TEST_F(E2E, SecondWindowedStartRaisesTheFirstWhileHeadlessRunsGoOn) {
  const std::string first = MakeWorkDir("first", kDefaultIni);
  const std::string second = MakeWorkDir("second", kDefaultIni);
  const std::string tool = MakeWorkDir("tool", kDefaultIni);
  // The first runs in its window until the test closes it; its screenshot says it runs.
  const pid_t pid = Start(first, "wait 100\nshot running.png\nwait 600000\n", {}, true);
  setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
  const std::string socket = plat::InstanceSocketPath("TeahouseE2E");
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!Exists(first + "/running.png") && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(Exists(first + "/running.png")) << ReadFile(first + ".err");
  ASSERT_TRUE(Exists(socket));

  const std::set<std::string> before = Listing(second);
  EXPECT_EQ(Run(second, "wait 1000\nshot second.png\n", {}, true), 0) << ReadFile(second + ".err");
  EXPECT_EQ(Listing(second), before);
  EXPECT_EQ(ReadFile(second + "/game.ini"), kDefaultIni);
  EXPECT_EQ(ReadFile(second + ".err"),
            "teahouse: \"TeahouseE2E\" is already running; it was brought forward\n");

  // The headless run starts, plays its script and writes its settings back.
  EXPECT_EQ(Run(tool, "wait 100\nshot tool.png\n"), 0) << ReadFile(tool + ".err");
  EXPECT_TRUE(Exists(tool + "/tool.png"));
  EXPECT_NE(ReadFile(tool + "/game.ini"), kDefaultIni);
  EXPECT_EQ(ReadFile(tool + ".err"), "");
  EXPECT_TRUE(Exists(socket)) << "the running game keeps its name";

  // Closed as by the system, the first ends normally and gives its name up.
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  EXPECT_EQ(Wait(pid), 0) << ReadFile(first + ".err");
  EXPECT_NE(ReadFile(first + "/game.ini"), kDefaultIni) << "the settings are written back";
  EXPECT_FALSE(Exists(socket));
}

// Without a display a windowed start would run unseen at a full core: it says there is no
// display and how to run headless, and ends with 1, having written nothing.
TEST_F(E2E, WithoutADisplayAWindowedStartRefusesToRunUnseen) {
  const std::vector<std::vector<std::string>> cases = {
      {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "SDL_AUDIODRIVER=dummy",
       plat::kAllowHiddenDisplayVariable},
      {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", plat::kAllowHiddenDisplayVariable},
      {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", plat::kAllowHiddenDisplayVariable},
      {"SDL_VIDEODRIVER=dummy", std::string(plat::kAllowHiddenDisplayVariable) + "=yes"},
  };
  int n = 0;
  for (const std::vector<std::string>& env : cases) {
    SCOPED_TRACE(env[0]);
    const std::string dir = MakeWorkDir("w" + std::to_string(n++), kDefaultIni);
    const std::set<std::string> before = Listing(dir);
    env_ = env;
    EXPECT_EQ(Run(dir, "wait 100\n", {}, true), 1);
    const std::string err = ReadFile(dir + ".err");
    EXPECT_NE(err.find("no display was found"), std::string::npos) << err;
    EXPECT_NE(err.find("teahouse --headless --script FILE"), std::string::npos) << err;
    EXPECT_EQ(Listing(dir), before);
    EXPECT_EQ(ReadFile(dir + "/game.ini"), kDefaultIni);
  }
}

// A data tree that is missing, or the hand-authored one without the built pictures, is one
// clear error: on stderr, in the log and in one message box (a headless run's boxes go to
// the log), naming the folder and the command that builds the data; the game ends with 1.
// Started in an empty folder, without even a game.ini, it says the same and adds no file
// but the log.
TEST_F(E2E, MissingDataIsOneClearErrorNamingFolderAndBuild) {
  int n = 0;
  for (const char* kind : {"empty folder", "none", "lists only", "one font missing"}) {
    SCOPED_TRACE(kind);
    const std::string dir = base_ + "/d" + std::to_string(n++);
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    const bool empty = std::string(kind) == "empty folder";
    if (!empty) WriteFile(dir + "/game.ini", kDefaultIni);
    if (!empty && std::string(kind) != "none") {
      ASSERT_EQ(mkdir((dir + "/data").c_str(), 0755), 0);
      for (const std::string& name : Listing(kData)) {
        const bool built = name.size() > 4 && (name.substr(name.size() - 4) == ".tga" ||
                                               name.substr(name.size() - 3) == ".fh");
        if (std::string(kind) == "lists only" && built) continue;
        if (std::string(kind) == "one font missing" && name == "combo.tga") continue;
        ASSERT_EQ(symlink((kData + "/" + name).c_str(), (dir + "/data/" + name).c_str()), 0);
      }
    }
    EXPECT_EQ(Run(dir, "wait 100\n"), 1);
    const std::string err = ReadFile(dir + ".err");
    EXPECT_NE(err.find("data was not found"), std::string::npos) << err;
    EXPECT_NE(err.find(" in " + dir + "."), std::string::npos) << err;
    EXPECT_NE(err.find("scripts/build release teahouse_data"), std::string::npos) << err;
    const std::string log = ReadFile(dir + "/gerr.log");
    size_t boxes = 0;
    for (size_t at = log.find("MessageBox:"); at != std::string::npos;
         at = log.find("MessageBox:", at + 1))
      ++boxes;
    EXPECT_EQ(boxes, 1u) << log;
    EXPECT_NE(log.find(dir), std::string::npos) << log;
    if (empty) {
      EXPECT_EQ(Listing(dir), std::set<std::string>{"gerr.log"});
    } else {
      EXPECT_EQ(ReadFile(dir + "/game.ini"), kDefaultIni);
    }
  }
}

// SIGTERM and SIGINT close the game as the system's close would: it shuts down normally and
// writes its settings back, also while it is busy running frames.
TEST_F(E2E, QuitSignalsCloseTheGameAndItsSettingsAreSaved) {
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig);
    const std::string dir = MakeWorkDir("s" + std::to_string(sig), kDefaultIni);
    const pid_t pid = Start(dir, "wait 100\nshot up.png\nwait 86400000\n");
    ASSERT_TRUE(WaitFor([&] { return Exists(dir + "/up.png"); })) << ReadFile(dir + ".err");
    ASSERT_EQ(kill(pid, sig), 0);
    EXPECT_EQ(Wait(pid, 60), 0) << ReadFile(dir + ".err");
    std::map<std::string, std::string> keys;
    for (const auto& [k, v] : Keys(ReadFile(dir + "/game.ini"))) keys[k] = v;
    EXPECT_EQ(keys["x"], "640") << "the centred place is written back";
    EXPECT_EQ(keys["y"], "300");
  }
}

// A real window on a virtual X display. Xvfb comes with scripts/setup, which ./check runs
// first, so a machine that checks has it: where it cannot start, these tests cannot show
// what they show, and they fail with one line saying they did not run and why.
class E2EWindow : public E2E {
 protected:
  void SetUp() override {
    E2E::SetUp();
    std::string whyNot;
    display_ = StartXvfb(whyNot);
    if (display_.empty()) {
      GTEST_FAIL() << "real-window test not run: " << whyNot
                   << " (scripts/setup installs Xvfb; without it no real window can be shown)";
    }
    UseXDisplay(display_);
  }
  std::string display_;
};

// A message box blocks the game until it is answered, but not a quit signal: the box goes
// and the game closes normally, saving what a close saves.
TEST_F(E2EWindow, QuitSignalTakesDownAShowingMessageBox) {
  const std::string dir = base_ + "/w";
  ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
  WriteFile(dir + "/game.ini", kDefaultIni);
  // A data tree with one cursor picture missing: its loader shows "file not found".
  ASSERT_EQ(mkdir((dir + "/data").c_str(), 0755), 0);
  for (const std::string& name : Listing(kData)) {
    if (name == "cursors") continue;
    ASSERT_EQ(symlink((kData + "/" + name).c_str(), (dir + "/data/" + name).c_str()), 0);
  }
  ASSERT_EQ(mkdir((dir + "/data/cursors").c_str(), 0755), 0);
  const std::set<std::string> cursors = Listing(kData + "/cursors");
  ASSERT_TRUE(cursors.count("cursor1.tga"));
  for (const std::string& name : cursors) {
    if (name == "cursor1.tga") continue;
    ASSERT_EQ(
        symlink((kData + "/cursors/" + name).c_str(), (dir + "/data/cursors/" + name).c_str()), 0);
  }
  const pid_t pid = Start(dir, "wait 600000\n", {"--scale", "1"}, true);
  ASSERT_TRUE(WaitFor([&] {
    return ReadFile(dir + "/gerr.log").find("MessageBox:") != std::string::npos;
  })) << ReadFile(dir + ".err");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), 0) << "the box waits for an answer";
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  EXPECT_EQ(Wait(pid, 60), 0) << ReadFile(dir + ".err");
  EXPECT_NE(ReadFile(dir + "/game.ini"), kDefaultIni) << "the settings are written back";
}

// game.ini keeps the window's place in desktop pixels whatever the scale, and a size and
// maximised state of the player's own come back as they were.
TEST_F(E2EWindow, WindowPlaceAndSizeComeBackWhateverTheScale) {
  struct Case {
    const char* scale;
    const char* extra;  // more keys of game.ini
    std::map<std::string, std::string> want;
  } cases[] = {
      {"1", "", {{"x", "100"}, {"y", "60"}}},
      {"2", "", {{"x", "100"}, {"y", "60"}}},
      {"2",
       "WindowWidth=800\nWindowHeight=600\n",
       {{"x", "100"},
        {"y", "60"},
        {"WindowWidth", "800"},
        {"WindowHeight", "600"},
        {"Maximized", "0"}}},
      {"1", "Maximized=1\n", {{"Maximized", "1"}, {"WindowWidth", "0"}}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scale) + " " + c.extra);
    const std::string ini =
        "[main]\nname=TeahouseE2E\nx=100\ny=60\nxs=640\nys=480\n"
        "AlwaysActive=1\nMinimize=0\nFullScreen=0\n" +
        std::string(c.extra);
    const std::string dir = MakeWorkDir("p" + std::to_string(n++), ini);
    EXPECT_EQ(Run(dir, "wait 300\nquit\n", {"--scale", c.scale}, true), 0)
        << ReadFile(dir + ".err");
    std::map<std::string, std::string> keys;
    for (const auto& [k, v] : Keys(ReadFile(dir + "/game.ini"))) keys[k] = v;
    for (const auto& [k, v] : c.want) EXPECT_EQ(keys[k], v) << k;
    if (std::string(c.extra).empty()) {
      EXPECT_EQ(keys.count("WindowWidth"), 0u) << "an unchanged window adds no keys";
    }
  }
}

// Full screen and back, with F11 or with Alt+Enter, brings the window back at its size (and
// centred), so that game.ini gains no size of the player's own: the desktop's size once came
// back as the window's, and the picture was fitted into a size the window no longer had.
TEST_F(E2EWindow, FullScreenAndBackLeavesTheWindowAsItWas) {
  struct Case {
    const char* what;
    const char* toggle;  // script lines that switch once
  } cases[] = {
      {"F11", "key tap 122\n"},
      {"Alt+Enter", "key down 18\nkey tap 13\nkey up 18\n"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir =
        MakeWorkDir("f" + std::to_string(n++),
                    // Centred, as on a first start: coming back centred, it does not move.
                    "[main]\nname=TeahouseE2E\nx=-1\ny=-1\nxs=640\nys=480\n"
                    "AlwaysActive=1\nMinimize=0\nFullScreen=0\n");
    const std::string script =
        std::string("wait 500\n") + c.toggle + "wait 800\n" + c.toggle + "wait 800\nquit\n";
    EXPECT_EQ(Run(dir, script, {"--scale", "1", "--window"}, true), 0) << ReadFile(dir + ".err");
    std::map<std::string, std::string> keys;
    for (const auto& [k, v] : Keys(ReadFile(dir + "/game.ini"))) keys[k] = v;
    EXPECT_EQ(keys["FullScreen"], "0");
    EXPECT_EQ(keys.count("WindowWidth"), 0u)
        << "the window came back " << keys["WindowWidth"] << " x " << keys["WindowHeight"];
  }
}

// ---- What the X server shows ------------------------------------------------------------

using Picture = xwindow::Picture;

// A screenshot of the game, or an empty picture when the file is not a whole PNG.
Picture ReadShot(const std::string& path) {
  Picture p;
  if (!testsupport::DecodePng(testsupport::ReadBytes(path), p.width, p.height, p.pixels)) {
    p = {};
  }
  return p;
}

// Empty when the two pictures are equal, else how they differ.
std::string Difference(const Picture& a, const Picture& b) {
  if (a.width != b.width || a.height != b.height) {
    return std::to_string(a.width) + "x" + std::to_string(a.height) + " against " +
           std::to_string(b.width) + "x" + std::to_string(b.height);
  }
  size_t count = 0, first = 0;
  for (size_t i = a.pixels.size(); i-- > 0;) {
    if (a.pixels[i] != b.pixels[i]) {
      ++count;
      first = i;
    }
  }
  if (count == 0) return "";
  const size_t w = static_cast<size_t>(a.width);
  char at[96];
  snprintf(at, sizeof at, "first at (%zu, %zu): %04x against %04x", first % w, first / w,
           a.pixels[first], b.pixels[first]);
  return std::to_string(count) + " pixels differ, " + at;
}

// `p` magnified `scale` times: every pixel a square of scale x scale.
Picture Magnified(const Picture& p, int scale) {
  Picture out;
  out.width = p.width * scale;
  out.height = p.height * scale;
  out.pixels.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      out.pixels[static_cast<size_t>(y * out.width + x)] =
          p.pixels[static_cast<size_t>((y / scale) * p.width + x / scale)];
    }
  }
  return out;
}

// Scripted runs in a real window on the virtual display, magnified 1:1 and placed at the
// screen's corner, away from the display's pointer (which rests at the screen's centre, so
// the game's cursor shows only where the script moves it, as in a headless run). The
// pictures are compared exactly: both sides are the game's RGB565 frame, and the X server's
// 8-bit channels keep its bits on top, which is how they are read back.
class XWindowRun : public E2EWindow {
 protected:
  static constexpr const char* kIni =
      "[main]\nname=TeahouseE2E\nx=0\ny=0\nxs=640\nys=480\nAlwaysActive=0\nMinimize=0\n"
      "FullScreen=0\n";
  static constexpr const char* kProfiles =
      "[MAIN]\r\nMAIN_PLAYER=Ann\r\nmain_name=MAIN\r\n[Ann]\r\nMAIN_SCREENMODE=0\r\n"
      "main_name=Ann\r\n";
  static constexpr int kHoldMs = 2500;
  static constexpr const char* kTitle = "TeahouseE2E";
  // The main menu stands still once faded in, 4.5 s after the start on the game's clock;
  // the rest is room for a slow machine, where the game's clock falls behind the wall's.
  static constexpr const char* kToTheMenu = "wait 7000\n";

  // Script lines that hold the picture at this moment: the game's screenshot NAME.png, a
  // second one that says the first is written whole, then a sleep in which no frame runs,
  // while the test reads the window from the X server. NAME-late.png marks the sleep's end.
  // The sleep runs the script's clock on; the wait after it gives that time back, so the
  // script goes on from there as it would have without the hold.
  static std::string Hold(const std::string& name) {
    const std::string ms = std::to_string(kHoldMs);
    return "shot " + name + ".png\nshot " + name + "-ready.png\nsleep " + ms + "\nshot " + name +
           "-late.png\nwait " + ms + "\n";
  }

  // The game's window as the X server holds it now.
  std::string GrabWindow(Picture& out) { return xwindow::Grab(":" + display_, kTitle, out); }

  // Waits until the X server shows `want` in the game's window: empty then, else how the
  // window last differed from it.
  std::string WaitForWindow(const Picture& want) {
    std::string last;
    Picture fromX;
    WaitFor(
        [&] {
          last = GrabWindow(fromX);
          if (last.empty()) last = Difference(fromX, want);
          return last.empty();
        },
        20);
    return last;
  }

  // The windows `watch` saw shown, with all it saw told in `all`.
  static std::vector<xwindow::TopLevelWatch::Seen> Shown(xwindow::TopLevelWatch& watch,
                                                         std::string& all) {
    std::vector<xwindow::TopLevelWatch::Seen> shown;
    all.clear();
    for (const xwindow::TopLevelWatch::Seen& w : watch.Windows()) {
      all += " [" + w.title + ": shown " + std::to_string(w.shown) +
             (w.destroyed ? ", destroyed]" : "]");
      if (w.shown > 0) shown.push_back(w);
    }
    return shown;
  }

  std::string MakeRunDir(const std::string& name) {
    const std::string dir = MakeWorkDir(name, kIni);
    WriteFile(dir + "/profiles.ini", kProfiles);
    return dir;
  }

  // The game's window as the X server holds it while the run in `dir` holds `name`, and the
  // game's own screenshot of that moment.
  void ReadHeld(const std::string& dir, const std::string& name, Picture& fromX, Picture& shot) {
    ASSERT_TRUE(WaitFor([&] { return Exists(dir + "/" + name + "-ready.png"); }))
        << name << ": the run did not come to it: " << ReadFile(dir + ".err");
    ASSERT_EQ(GrabWindow(fromX), "") << name;
    ASSERT_FALSE(Exists(dir + "/" + name + "-late.png"))
        << name << ": the window was read after the game went on (a longer hold is needed)";
    shot = ReadShot(dir + "/" + name + ".png");
    ASSERT_GT(shot.width, 0) << name << ".png";
  }
};

// What a player of a real window sees is the frame the game presented, pixel for pixel: on
// the main menu, which also stands exactly as a headless run of the same script draws it,
// and on level 1 in the middle of a swap. A level deals its board from the clock, which in a
// real window is the wall clock, so a headless run deals another board: the level is held
// against the game's own screenshot of that moment.
TEST_F(XWindowRun, TheWindowShowsExactlyTheFramesTheGamePresented) {
  const std::string script = kToTheMenu + Hold("menu") +                 // the main menu, at rest
                             "move 320 154\nclick 320 154\nwait 3000\n"  // Play: level 1
                             "key tap 39\nwait 1000\n"              // the tutorial note put away
                             "key tap 13\nkey tap 39\nwait 60\n" +  // a piece picked, swapped
                             Hold("swap") +
                             "quit\n";
  const std::string dir = MakeRunDir("window");
  const pid_t pid = Start(dir, script, {"--window", "--scale", "1"}, true);
  Picture xMenu, menu, xSwap, swap;
  ReadHeld(dir, "menu", xMenu, menu);
  ReadHeld(dir, "swap", xSwap, swap);
  EXPECT_EQ(Wait(pid), 0) << ReadFile(dir + ".err");
  EXPECT_EQ(Difference(xMenu, menu), "") << "the main menu in the window";
  EXPECT_EQ(Difference(xSwap, swap), "") << "the swap in the window";
  EXPECT_NE(Difference(swap, menu), "") << "Play should have started level 1";

  // The same script headless, on the virtual clock.
  const std::vector<std::string> window = env_;
  env_.clear();
  const std::string headless = MakeRunDir("headless");
  EXPECT_EQ(Run(headless, script, {"--window", "--scale", "1"}), 0) << ReadFile(headless + ".err");
  env_ = window;
  EXPECT_EQ(Difference(xMenu, ReadShot(headless + "/menu.png")), "")
      << "the main menu in the window against the headless run's";
}

// The window appears once, with its first picture: it is made hidden, so that neither an
// empty window nor one that the renderer makes again flashes up before the picture.
TEST_F(XWindowRun, TheWindowIsShownOnceAndNeverMadeAgain) {
  xwindow::TopLevelWatch watch(":" + display_);
  ASSERT_EQ(watch.error(), "");
  const std::string dir = MakeRunDir("window");
  const pid_t pid =
      Start(dir, "wait 500\n" + Hold("up") + "quit\n", {"--window", "--scale", "1"}, true);
  Picture fromX, shot;
  ReadHeld(dir, "up", fromX, shot);
  EXPECT_EQ(Difference(fromX, shot), "");
  std::string all;
  const std::vector<xwindow::TopLevelWatch::Seen> shown = Shown(watch, all);
  ASSERT_EQ(shown.size(), 1u) << "windows made:" << all;
  EXPECT_EQ(shown[0].title, "TeahouseE2E") << all;
  EXPECT_EQ(shown[0].shown, 1) << all;
  EXPECT_FALSE(shown[0].destroyed) << all;
  EXPECT_EQ(Wait(pid), 0) << ReadFile(dir + ".err");
}

// --scale and the automatic scale never open a window larger than the screen (1920 x 1080,
// all of it usable without a window manager): 3 would be 1920 x 1440, so the fit, 2, is
// taken. Magnified, each pixel of the picture is a square of the scale's size, exactly.
TEST_F(XWindowRun, TheScaleFitsTheScreenAndMagnifiesEachPixelExactly) {
  struct Case {
    std::vector<std::string> args;
    int scale;  // the one the window must show
  } cases[] = {{{"--scale", "1"}, 1}, {{"--scale", "2"}, 2}, {{"--scale", "3"}, 2}, {{}, 2}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "automatic" : c.args[1]);
    const std::string dir = MakeRunDir("s" + std::to_string(n++));
    std::vector<std::string> args = c.args;
    args.push_back("--window");
    const pid_t pid = Start(dir, "wait 500\n" + Hold("up") + "quit\n", args, true);
    Picture fromX, shot;
    ReadHeld(dir, "up", fromX, shot);
    EXPECT_EQ(Wait(pid), 0) << ReadFile(dir + ".err");
    EXPECT_EQ(Difference(fromX, Magnified(shot, c.scale)), "");
  }
}

// One cursor: the game draws its own only while the player's pointer is over the picture. It
// is not there before the pointer came in, it follows the pointer in, and it goes when the
// pointer leaves the window.
TEST_F(XWindowRun, TheGamesCursorComesAndGoesWithThePointer) {
  const std::string dir = MakeRunDir("window");
  const pid_t pid =
      Start(dir, kToTheMenu + std::string("shot menu.png\nshot menu-ready.png\nwait 600000\n"),
            {"--window", "--scale", "1"}, true);
  ASSERT_TRUE(WaitFor([&] { return Exists(dir + "/menu-ready.png"); })) << ReadFile(dir + ".err");
  const Picture menu = ReadShot(dir + "/menu.png");
  Picture fromX;
  ASSERT_EQ(GrabWindow(fromX), "");
  EXPECT_EQ(Difference(fromX, menu), "") << "no cursor before the pointer came in";

  // In: the menu stands still, so what changes is the cursor, drawn where the pointer is.
  ASSERT_EQ(xwindow::MovePointer(":" + display_, 100, 420), "");
  EXPECT_TRUE(
      WaitFor([&] { return GrabWindow(fromX).empty() && !Difference(fromX, menu).empty(); }, 20))
      << "the game's cursor should show with the pointer in the window";
  int left = fromX.width, top = fromX.height, right = -1, bottom = -1;
  for (int y = 0; y < fromX.height; ++y) {
    for (int x = 0; x < fromX.width; ++x) {
      const size_t i = static_cast<size_t>(y * fromX.width + x);
      if (i < menu.pixels.size() && fromX.pixels[i] != menu.pixels[i]) {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x);
        bottom = std::max(bottom, y);
      }
    }
  }
  EXPECT_TRUE(left >= 100 - 32 && top >= 420 - 32 && right < 100 + 48 && bottom < 420 + 48)
      << "the picture changed in (" << left << ", " << top << ")-(" << right << ", " << bottom
      << "), not only at the pointer";

  // Out: the picture is the menu again.
  ASSERT_EQ(xwindow::MovePointer(":" + display_, 1200, 900), "");
  EXPECT_EQ(WaitForWindow(menu), "") << "the game's cursor should go with the pointer";
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  EXPECT_EQ(Wait(pid, 60), 0) << ReadFile(dir + ".err");
}

// Started in a real window from a folder without the data (the repository's own data/,
// a natural first try, holds no pictures), the game shows one box that says so and no
// window of its own; a quit signal takes the box down and the game ends with 1.
TEST_F(XWindowRun, MissingDataShowsOneBoxAndNoWindow) {
  xwindow::TopLevelWatch watch(":" + display_);
  ASSERT_EQ(watch.error(), "");
  const std::string dir = base_ + "/w";
  ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
  WriteFile(dir + "/game.ini", kIni);
  const std::string source = std::string(TEAHOUSE_SOURCE_DIR) + "/data";
  ASSERT_EQ(symlink(source.c_str(), (dir + "/data").c_str()), 0);
  const pid_t pid = Start(dir, "wait 600000\n", {"--window", "--scale", "1"}, true);
  std::string all;
  // The box is up once the X server has shown it (its notice is in the log before).
  ASSERT_TRUE(WaitFor([&] { return !Shown(watch, all).empty(); })) << ReadFile(dir + ".err");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // room for more to show
  const std::vector<xwindow::TopLevelWatch::Seen> shown = Shown(watch, all);
  ASSERT_EQ(shown.size(), 1u) << "windows shown:" << all;
  EXPECT_EQ(shown[0].title, "Teahouse: no game data");
  EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), 0) << "the box waits for an answer";
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  EXPECT_EQ(Wait(pid, 60), 1) << ReadFile(dir + ".err");
  EXPECT_EQ(ReadFile(dir + "/game.ini"), kIni);
}

// While the game is inactive its frames stop; a window dragged across it would leave its
// trail on a desktop that keeps no copy of covered windows, as this X server keeps none.
// The expose that follows shows the last frame again.
TEST_F(XWindowRun, AWindowTakenAwayFromTheInactiveGameLeavesNoTrail) {
  const std::string dir = MakeRunDir("window");
  const pid_t pid = Start(dir,
                          kToTheMenu + std::string("focus out\nwait 500\nshot inactive.png\n"
                                                   "shot inactive-ready.png\nwait 600000\n"),
                          {"--window", "--scale", "1"}, true);
  ASSERT_TRUE(WaitFor([&] { return Exists(dir + "/inactive-ready.png"); }))
      << ReadFile(dir + ".err");
  const Picture shot = ReadShot(dir + "/inactive.png");
  Picture fromX;
  ASSERT_EQ(GrabWindow(fromX), "");
  EXPECT_EQ(Difference(fromX, shot), "") << "before the cover";

  // With the game stopped, the trail stays: the picture is the game's to mend.
  ASSERT_EQ(kill(pid, SIGSTOP), 0);
  EXPECT_EQ(xwindow::Cover(":" + display_, 100, 100, 300, 200, 300), "");
  ASSERT_EQ(GrabWindow(fromX), "");
  EXPECT_NE(Difference(fromX, shot), "") << "the cover should have left its trail";
  ASSERT_EQ(kill(pid, SIGCONT), 0);

  // Going on, it shows the last frame again.
  EXPECT_EQ(WaitForWindow(shot), "") << "the last frame should show again";
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  EXPECT_EQ(Wait(pid, 60), 0) << ReadFile(dir + ".err");
}

// Through the real menus with the mouse: options (sound and music sliders, piece style,
// OK), two help pages, the score table, back to the main menu; the profile written at the
// end is compared byte for byte.
TEST_F(E2E, TheMenusChangeAndKeepThePlayersSettings) {
  const std::string dir = MakeWorkDir("w", kDefaultIni);
  WriteFile(dir + "/profiles.ini",
            "[MAIN]\r\nMAIN_PLAYER=Ann\r\nmain_name=MAIN\r\n[Ann]\r\nMAIN_BUBBLES=1\r\n"
            "MAIN_SCREENMODE=0\r\nmain_name=Ann\r\n");
  const char* script =
      "frame 25\n"
      "wait 4500\n"  // loading, gates, darkening, the main menu fades in
      "move 320 268\nclick 320 268\nwait 300\n"  // Options
      "move 328 274\nclick 328 274\nwait 100\n"  // sound at the slider's middle
      "move 378 334\nclick 378 334\nwait 100\n"  // music at three quarters
      "move 572 180\nclick 572 180\nwait 100\n"  // the other piece style
      "move 320 426\nclick 320 426\nwait 300\n"  // OK
      "move 320 344\nclick 320 344\nwait 300\n"  // How to play
      "move 438 30\nclick 438 30\nwait 300\n"    // the next page
      "shot help.png\n"
      "key tap 27\nwait 300\n"
      "move 320 306\nclick 320 306\nwait 300\n"  // Best scores
      "shot scores.png\n"
      "key tap 27\nwait 300\n"
      "shot main.png\n"
      "quit\n";
  EXPECT_EQ(Run(dir, script), 0) << ReadFile(dir + ".err");
  std::string want = "[MAIN]\r\nMAIN_PLAYER=Ann\r\nmain_name=MAIN\r\n[Ann]\r\n";
  want += ProgressLines({});
  want +=
      "MAIN_GAMETYPE=ARCADE\r\nMAIN_DIFFICULTY=NORMAL\r\nMAIN_SOUNDVOLUME=0.500000\r\n"
      "MAIN_MUSICVOLUME=0.750000\r\nMAIN_BESTSCORE=0\r\nMAIN_BUBBLES=2\r\n"
      "MAIN_SCREENMODE=0\r\nmain_name=Ann\r\n";
  EXPECT_EQ(ReadFile(dir + "/profiles.ini"), want);
  for (const char* shot : {"help.png", "scores.png", "main.png"})
    EXPECT_TRUE(Exists(dir + "/" + shot)) << shot;
}

// F11 and Alt+Enter switch the screen mode, and it is the player's: saved with the profile
// and written to game.ini. An open options screen's choice follows, so that its OK keeps the
// mode switched to instead of putting back the one the screen opened with.
TEST_F(E2E, F11AndAltEnterAreThePlayersScreenModeAndTheOptionsScreenFollows) {
  struct Case {
    const char* what;
    const char* script;
    const char* mode;  // MAIN_SCREENMODE and FullScreen at the end
  } cases[] = {
      {"F11 in the main menu", "key tap 122\nwait 100\n", "1"},
      {"F11 twice in the main menu", "key tap 122\nwait 100\nkey tap 122\nwait 100\n", "0"},
      {"Alt+Enter in the options screen, then OK",
       "move 320 268\nclick 320 268\nwait 300\n"  // Options
       "key down 18\nkey tap 13\nkey up 18\nwait 100\n"
       "move 320 426\nclick 320 426\nwait 300\n",  // OK
       "1"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = MakeWorkDir("f" + std::to_string(n++), kDefaultIni);
    WriteFile(dir + "/profiles.ini",
              "[MAIN]\r\nMAIN_PLAYER=Ann\r\nmain_name=MAIN\r\n[Ann]\r\nMAIN_SCREENMODE=0\r\n"
              "main_name=Ann\r\n");
    EXPECT_EQ(Run(dir, "frame 25\nwait 4500\n" + std::string(c.script) + "quit\n"), 0)
        << ReadFile(dir + ".err");
    const std::string profiles = ReadFile(dir + "/profiles.ini");
    EXPECT_NE(profiles.find("MAIN_SCREENMODE=" + std::string(c.mode) + "\r\n"), std::string::npos)
        << profiles;
    EXPECT_EQ(Keys(ReadFile(dir + "/game.ini")).back(),
              std::make_pair(std::string("FullScreen"), std::string(c.mode)));
  }
}

// A first start: the name panel over the fading-in main menu, a name typed, then Escape,
// "yes" in the quit confirmation and the closing screen, which ends the program by itself.
TEST_F(E2E, AFirstStartAsksANameAndLeavesThroughTheClosingScreen) {
  const std::string dir = MakeWorkDir("w", kDefaultIni);
  const char* script =
      "frame 25\nwait 5200\nshot name.png\n"
      "type Mei\nkey tap 13\nwait 1500\n"
      "key tap 27\nwait 1500\nshot confirm.png\n"
      "key tap 37\nkey tap 13\n"  // from "no" to "yes"
      "wait 6000\nshot after.png\n";
  EXPECT_EQ(Run(dir, script, {"--window"}), 0) << ReadFile(dir + ".err");
  EXPECT_TRUE(Exists(dir + "/name.png"));
  EXPECT_TRUE(Exists(dir + "/confirm.png"));
  EXPECT_FALSE(Exists(dir + "/after.png")) << "the closing screen should have ended the run";
  std::string want = "[MAIN]\r\nMAIN_PLAYER=Mei\r\nmain_name=MAIN\r\n[Mei]\r\n";
  want += ProgressLines({});
  want +=
      "MAIN_GAMETYPE=ARCADE\r\nMAIN_DIFFICULTY=NORMAL\r\nMAIN_SOUNDVOLUME=1.000000\r\n"
      "MAIN_MUSICVOLUME=0.700000\r\nMAIN_SCREENMODE=1\r\nMAIN_BESTSCORE=0\r\nMAIN_BUBBLES=2\r\n"
      "main_name=Mei\r\n";
  EXPECT_EQ(ReadFile(dir + "/profiles.ini"), want);
}

// ---- Levels played through the real program (--level) -----------------------------------

// A screenshot against tests/e2e/golden/<name>.png; TEAHOUSE_UPDATE_GOLDEN=1 writes it there
// instead (tests/e2e/regen-golden). Runs are played on the virtual clock, so every frame is
// the same from run to run.
void ExpectShotMatches(const std::string& shot, const std::string& name) {
  const std::string golden =
      std::string(TEAHOUSE_SOURCE_DIR) + "/tests/e2e/golden/" + name + ".png";
  const char* update = std::getenv("TEAHOUSE_UPDATE_GOLDEN");
  if (update && *update && std::string(update) != "0") {
    WriteFile(golden, ReadFile(shot));
    return;
  }
  int w = 0, h = 0, gw = 0, gh = 0;
  std::vector<uint16_t> got, want;
  ASSERT_TRUE(testsupport::DecodePng(testsupport::ReadBytes(shot), w, h, got)) << shot;
  ASSERT_TRUE(testsupport::DecodePng(testsupport::ReadBytes(golden), gw, gh, want))
      << golden << " is missing: write it with tests/e2e/regen-golden and look at it";
  EXPECT_TRUE(w == gw && h == gh && got == want)
      << shot << " differs from " << golden << "; if the change is meant, regenerate and look";
}

class LevelRun : public E2E {
 protected:
  // Plays `script` in a fresh folder `name`, straight into a level; returns the folder.
  std::string Play(const std::string& script, const std::vector<std::string>& level,
                   const std::string& name = "w") {
    const std::string dir = MakeWorkDir(name, kDefaultIni);
    EXPECT_EQ(Run(dir, "frame 25\n" + script, level), 0) << ReadFile(dir + ".err");
    // The player of such a run is never saved.
    EXPECT_FALSE(Exists(dir + "/profiles.ini"));
    return dir;
  }
};

// Each run ends with the screenshots it names, every one against its golden picture.
TEST_F(LevelRun, ScriptedLevelsLookAsTheyShould) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string script;
    std::vector<std::string> shots;        // shot files NAME.png, golden pictures of the same name
    std::vector<std::string> absent = {};  // shots the run must have ended before
  };
  const Case cases[] = {
      {"the first level opens with the tutorial note, and a key puts it away",
       {"--level", "1"},
       "wait 1000\nshot tutorial_note.png\nkey tap 39\nwait 500\nshot tutorial_passed.png\n",
       {"tutorial_note", "tutorial_passed"}},
      {"a typed win opens the win panel, and its button the next level",
       {"--level", "3"},
       "wait 5000\ntype qzgem\nwait 3000\nshot win_panel.png\nkey tap 13\nwait 1000\n"
       "shot win_next_level.png\n",
       {"win_panel", "win_next_level"}},
      // A run started straight into a level has no menus to go back to: it ends there.
      {"a typed loss on a resting board opens the defeat panel, and its button ends the run",
       {"--level", "3", "--type", "puzzle", "--difficulty", "hard"},
       "wait 9000\ntype qzlosing\nwait 3000\nshot defeat_panel.png\nkey tap 13\nwait 500\n"
       "shot defeat_left.png\n",
       {"defeat_panel"},
       {"defeat_left"}},
      {"a broom from the typed command, armed on its icon, sweeps the clicked piece",
       {"--level", "3"},
       "wait 9000\ntype qzsweep\nwait 100\nclick 530 340\nmove 250 330\nwait 100\n"
       "shot broom_armed.png\nclick 250 330\nwait 300\nshot broom_sweep.png\n",
       {"broom_armed", "broom_sweep"}},
      // Level 3 has a band of holes across the middle: held down in the third column, the
      // cursor jumps it (rows 0, 1, 2, 3, 6 after four moves), then wraps from the bottom
      // row to the top (7, 8, 9, 0, 1 after five more, one every 375 ms).
      {"a held arrow jumps the holes and wraps",
       {"--level", "3"},
       "wait 9000\nkey tap 39\nkey tap 39\nkey down 40\nwait 1200\nshot arrow_past_holes.png\n"
       "wait 1900\nkey up 40\nshot arrow_wrap.png\n",
       {"arrow_past_holes", "arrow_wrap"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = Play(c.script, c.args);
    for (const std::string& shot : c.shots) ExpectShotMatches(dir + "/" + shot + ".png", shot);
    for (const std::string& shot : c.absent) {
      EXPECT_FALSE(Exists(dir + "/" + shot + ".png")) << shot << ": the run should have ended";
    }
    std::string cmd = "rm -rf '" + dir + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
}

// Each run is played twice, once with the keys and once with the controller alone (the
// script's `pad` lines), and every picture the two take is the same: the cross and the
// stick are the arrows (a held direction repeating as a held arrow does), A is Enter, a
// shoulder button is the broom key. (Escape ends a run started straight into a level: Start
// and B are shown through the menus below.)
TEST_F(LevelRun, TheControllerPlaysAsTheKeys) {
  struct Case {
    const char* what;
    std::string keys, pad;
    std::vector<std::string> shots;  // taken by both runs
    std::vector<std::string> golden = {};
  };
  const Case cases[] = {
      // Level 3, third column: down past the band of holes; then to the ninth column, two
      // rows down, and a swap up that lines three bowls up in a row (score 70 to 100).
      {"the frame moves, a held direction repeats, A picks and the cross swaps",
       "wait 9000\nkey tap 39\nkey tap 39\nkey down 40\nwait 1200\nshot held.png\nkey up 40\n"
       "key tap 39\nkey tap 39\nkey tap 39\nkey tap 39\nkey tap 39\nkey tap 39\n"
       "key tap 39\nkey tap 40\nkey tap 40\nkey tap 13\nkey tap 38\n"
       "wait 150\nshot swapping.png\nwait 2500\nshot pad_swapped.png\n",
       "pad plug\nwait 9000\npad tap right\npad stick 32767 0\npad stick 0 0\n"
       "pad stick 0 25000\nwait 1200\nshot held.png\npad stick 2000 -3000\n"
       "pad tap right\npad tap right\npad tap right\npad tap right\npad tap right\n"
       "pad tap right\npad tap right\npad tap down\npad tap down\npad tap a\npad tap up\n"
       "wait 150\nshot swapping.png\nwait 2500\nshot pad_swapped.png\n",
       {"held", "swapping", "pad_swapped"},
       {"pad_swapped"}},
      {"a shoulder button arms the broom",
       "wait 9000\ntype qzsweep\nwait 100\nkey tap 65\nwait 100\nshot broom.png\n",
       "pad plug\nwait 9000\ntype qzsweep\nwait 100\npad tap rb\nwait 100\nshot broom.png\n",
       {"broom"}},
      {"pulled out while a direction is held, the frame stops with it",
       "wait 9000\nkey down 40\nwait 400\nkey up 40\nwait 1500\nshot stopped.png\n",
       "pad plug\nwait 9000\npad down down\nwait 400\npad unplug\nwait 1500\n"
       "shot stopped.png\n",
       {"stopped"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string byKeys = Play(c.keys, {"--level", "3"}, "keys");
    const std::string byPad = Play(c.pad, {"--level", "3"}, "pad");
    for (const std::string& shot : c.shots) {
      const std::string keys = ReadFile(byKeys + "/" + shot + ".png");
      ASSERT_FALSE(keys.empty()) << shot << ": not taken";
      EXPECT_TRUE(keys == ReadFile(byPad + "/" + shot + ".png"))
          << shot << ": the controller's run differs from the keys' run";
    }
    for (const std::string& shot : c.golden) ExpectShotMatches(byPad + "/" + shot + ".png", shot);
    for (const std::string& dir : {byKeys, byPad}) {
      std::string cmd = "rm -rf '" + dir + "'";
      ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
  }
}

TEST_F(LevelRun, BadLevelOptionsAreRefused) {
  const std::string dir = MakeWorkDir("w", kDefaultIni);
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--level", "0"},
                                               {"--level", "41"},
                                               {"--level", "x"},
                                               {"--level", "2", "--type", "chess"},
                                               {"--level", "2", "--difficulty", "easier"},
                                               {"--type", "puzzle"}}) {
    EXPECT_EQ(Run(dir, "wait 10\n", args), 2) << args[0] << " " << args[1];
  }
}

// ---- The whole game through its menus ---------------------------------------------------

// Each run plays from the loading screen on, on the virtual clock, and ends with the
// profile file compared byte for byte and its key pictures against tests/e2e/golden/.
class FlowRun : public E2E {
 protected:
  struct Shot {
    std::string file;    // written by the script as FILE.png
    bool golden = true;  // compared with tests/e2e/golden/FILE.png; otherwise only present
  };
  // Plays `script` in a fresh folder, with `profiles` as the profile file when not empty;
  // returns the folder.
  std::string Play(const std::string& script, const std::string& profiles,
                   const std::vector<Shot>& shots, const std::string& name = "w") {
    const std::string dir = MakeWorkDir(name, kDefaultIni);
    if (!profiles.empty()) WriteFile(dir + "/profiles.ini", profiles);
    EXPECT_EQ(Run(dir, "frame 25\n" + script), 0) << ReadFile(dir + ".err");
    for (const Shot& shot : shots) {
      const std::string path = dir + "/" + shot.file + ".png";
      if (shot.golden) {
        ExpectShotMatches(path, shot.file);
      } else {
        EXPECT_TRUE(Exists(path)) << shot.file << ": the run ended before it";
      }
    }
    return dir;
  }
};

// The section of player Ann, windowed, with the given progress and game.
std::string AnnsProfile(const std::map<std::string, Record>& records, const char* gameType,
                        const char* difficulty) {
  return "[MAIN]\r\nMAIN_PLAYER=Ann\r\nmain_name=MAIN\r\n[Ann]\r\n" + ProgressLines(records) +
         "MAIN_GAMETYPE=" + gameType + "\r\nMAIN_DIFFICULTY=" + difficulty +
         "\r\nMAIN_SOUNDVOLUME=1.000000\r\nMAIN_MUSICVOLUME=0.700000\r\nMAIN_SCREENMODE=0\r\n"
         "MAIN_BESTSCORE=0\r\nMAIN_BUBBLES=2\r\nmain_name=Ann\r\n";
}

// A first start played through: the name, level 1 with its tutorial won by the typed
// command, the next level, the pause menu's options changed and cancelled, then changed
// and kept, the level given up, the score table, two help pages, and the way out through
// the confirmation and the closing screen.
TEST_F(FlowRun, AFirstStartPlaysThroughTheWholeGameAndKeepsWhatThePlayerDid) {
  const char* script =
      "wait 5200\nshot flow_name.png\n"  // loading, gates, fade-in: the name panel
      "type Mei\nkey tap 13\nwait 1500\n"
      "move 320 154\nclick 320 154\nwait 1500\n"  // Play: level 1, a fresh record
      "shot flow_tutorial.png\n"
      "key tap 39\nwait 3000\n"  // the tutorial note put away
      "type qzgem\nwait 8000\n"  // won; the time bonus counted up to its end
      "shot flow_win_panel.png\n"
      "key tap 13\nwait 3000\n"  // Next level
      "shot flow_level2.png\n"
      "key tap 27\nwait 500\nshot flow_pause.png\n"
      "move 320 234\nclick 320 234\nwait 300\n"  // Options
      "move 328 274\nclick 328 274\nwait 100\n"  // sound at the slider's middle
      "move 378 334\nclick 378 334\nwait 100\n"  // music at three quarters
      "move 572 180\nclick 572 180\nwait 100\n"  // the other piece style
      "move 440 128\nclick 440 128\nwait 300\n"  // in a window
      "shot flow_options_changed.png\n"
      "key tap 27\nwait 300\n"                   // cancelled
      "move 320 234\nclick 320 234\nwait 300\n"  // Options again: all as before
      "shot flow_options_reopened.png\n"
      "move 278 274\nclick 278 274\nwait 100\n"   // sound at a quarter
      "move 572 180\nclick 572 180\nwait 100\n"   // the other piece style
      "move 440 128\nclick 440 128\nwait 100\n"   // in a window
      "move 320 426\nclick 320 426\nwait 300\n"   // OK
      "move 320 190\nclick 320 190\nwait 1500\n"  // End this game
      "shot flow_abort_question.png\n"
      "key tap 37\nkey tap 13\nwait 1500\n"  // from "no" to "yes"
      "shot flow_main_again.png\n"
      "move 320 306\nclick 320 306\nwait 300\nshot flow_scores.png\n"
      "key tap 27\nwait 300\n"
      "move 320 344\nclick 320 344\nwait 300\n"  // How to play
      "move 438 30\nclick 438 30\nwait 300\nshot flow_help_page2.png\n"
      "key tap 27\nwait 300\n"
      "move 320 382\nclick 320 382\nwait 1500\n"  // Leave
      "key tap 37\nkey tap 13\nwait 500\nshot flow_closing.png\n"
      "wait 6000\nshot flow_after_closing.png\n";
  const std::string dir = Play(script, "",
                               {{"flow_name"},
                                {"flow_tutorial", false},
                                {"flow_win_panel"},
                                {"flow_level2", false},
                                {"flow_pause"},
                                {"flow_options_changed"},
                                {"flow_options_reopened"},
                                {"flow_abort_question"},
                                {"flow_main_again", false},
                                {"flow_scores", false},
                                {"flow_help_page2", false},
                                {"flow_closing"}});
  EXPECT_FALSE(Exists(dir + "/flow_after_closing.png"))
      << "the closing screen should have ended the run";
  // The first save of Mei writes every key, newest first; later saves change values in
  // place. Level 1 of arcade, normal, won: levels 2 and 2, the win panel's total (no points
  // on the board, the whole time bonus), no brooms. Sound at a quarter and a window, as
  // kept with OK; music as it was (its change was cancelled); the other piece style (the
  // cancel put the first one back, so the second change chose the other again). No best
  // total: only the last level offers one.
  const std::string want = "[MAIN]\r\nMAIN_PLAYER=Mei\r\nmain_name=MAIN\r\n[Mei]\r\n" +
                           ProgressLines({{"ARCADE_MEDIUM", {0, 590, 2, 2}}}) +
                           "MAIN_GAMETYPE=ARCADE\r\nMAIN_DIFFICULTY=NORMAL\r\n"
                           "MAIN_SOUNDVOLUME=0.250000\r\nMAIN_MUSICVOLUME=0.700000\r\n"
                           "MAIN_SCREENMODE=0\r\nMAIN_BESTSCORE=0\r\nMAIN_BUBBLES=1\r\n"
                           "main_name=Mei\r\n";
  EXPECT_EQ(ReadFile(dir + "/profiles.ini"), want);
  // The window the player chose is the shell's too.
  EXPECT_EQ(Keys(ReadFile(dir + "/game.ini")).back(),
            std::make_pair(std::string("FullScreen"), std::string("0")));
}

// Runs from a player's record above level 1: the resume screen, "continue" into the level
// reached, and the two ways back to the main menu that keep nothing of the level played —
// giving up from the pause menu, and the defeat panel's button. The record is as it was.
TEST_F(FlowRun, AResumedLevelLeftWithoutAWinKeepsTheRecordAsItWas) {
  struct Case {
    const char* what;
    std::string profiles;
    std::string script;
    std::vector<Shot> shots;
  };
  const Case cases[] = {
      {"continue at level 3 of arcade, normal, then give the level up",
       AnnsProfile({{"ARCADE_MEDIUM", {1, 1200, 3, 3}}}, "ARCADE", "NORMAL"),
       "wait 4500\nmove 320 154\nclick 320 154\nwait 500\nshot flow_resume.png\n"
       "move 320 134\nclick 320 134\nwait 9000\n"  // continue: level 3, score 1200, a broom
       "shot flow_resumed_level3.png\n"
       "key tap 27\nwait 500\nmove 320 190\nclick 320 190\nwait 1500\n"
       "key tap 37\nkey tap 13\nwait 1500\nshot flow_resume_main.png\n",
       {{"flow_resume"}, {"flow_resumed_level3"}, {"flow_resume_main", false}}},
      {"continue at level 3 of puzzle, hard, lose it and go back through the defeat panel",
       AnnsProfile({{"PUZZLE_HARD", {0, 300, 3, 3}}}, "PUZZLE", "HARD"),
       "wait 4500\nmove 320 154\nclick 320 154\nwait 500\n"
       "move 320 134\nclick 320 134\nwait 9000\n"
       "type qzlosing\nwait 3000\nshot flow_defeat_panel.png\n"
       "key tap 13\nwait 1500\nshot flow_defeat_main.png\n",
       {{"flow_defeat_panel"}, {"flow_defeat_main"}}},
      {"continue at level 3, then answer no to leaving and to giving up: the level goes on",
       AnnsProfile({{"ARCADE_MEDIUM", {1, 1200, 3, 3}}}, "ARCADE", "NORMAL"),
       "wait 4500\nmove 320 154\nclick 320 154\nwait 500\n"
       "move 320 134\nclick 320 134\nwait 9000\n"
       "key tap 27\nwait 500\nmove 320 366\nclick 320 366\nwait 1500\n"  // Leave
       "key tap 13\nwait 1500\n"                                         // no
       "key tap 27\nwait 1000\nshot flow_not_left.png\n"  // Escape: back in the level
       "key tap 27\nwait 500\nmove 320 190\nclick 320 190\nwait 1500\n"  // End this game
       "key tap 13\nwait 1500\nshot flow_not_given_up.png\n",            // no
       {{"flow_not_left"}, {"flow_not_given_up"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = Play(c.script + "quit\n", c.profiles, c.shots);
    EXPECT_EQ(ReadFile(dir + "/profiles.ini"), c.profiles);
    std::string cmd = "rm -rf '" + dir + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
}

// The same way with the keys alone: Enter on the focused "Play", Escape for the pause menu,
// Down and Enter to give up, Escape in the main menu to leave.
TEST_F(FlowRun, TheKeysAloneLeadFromTheNameToALevelAndOut) {
  const char* script =
      "wait 5200\ntype Mei\nkey tap 13\nwait 1500\n"
      "key tap 13\nwait 1500\nshot keys_level1.png\n"
      "key tap 27\nwait 500\nkey tap 40\nkey tap 13\nwait 1500\n"  // End this game
      "key tap 37\nkey tap 13\nwait 1500\nshot keys_main.png\n"    // yes
      "key tap 27\nwait 1500\nkey tap 37\nkey tap 13\n"            // leave, yes
      "wait 6000\nshot keys_after_closing.png\n";
  const std::string dir = Play(script, "", {{"keys_level1", false}, {"keys_main", false}});
  EXPECT_FALSE(Exists(dir + "/keys_after_closing.png"))
      << "the closing screen should have ended the run";
  // A level given up keeps nothing: Mei's first save as it was.
  EXPECT_EQ(ReadFile(dir + "/profiles.ini"),
            "[MAIN]\r\nMAIN_PLAYER=Mei\r\nmain_name=MAIN\r\n[Mei]\r\n" + ProgressLines({}) +
                "MAIN_GAMETYPE=ARCADE\r\nMAIN_DIFFICULTY=NORMAL\r\nMAIN_SOUNDVOLUME=1.000000\r\n"
                "MAIN_MUSICVOLUME=0.700000\r\nMAIN_SCREENMODE=1\r\nMAIN_BESTSCORE=0\r\n"
                "MAIN_BUBBLES=2\r\nmain_name=Mei\r\n");
}

// The controller alone leads a player from the main menu into a level and out of the
// game, exactly as the keys do: A on "Play", Start for the pause menu and B back to the
// level, Start again, the cross down and A to give up, the stick left and A for "yes", B in
// the main menu to leave.
TEST_F(FlowRun, TheControllerAloneLeadsFromTheMainMenuToALevelAndOut) {
  const std::string profiles = AnnsProfile({}, "ARCADE", "NORMAL");
  const char* keys =
      "wait 4500\nkey tap 13\nwait 1500\nshot ctl_level1.png\n"
      "key tap 27\nwait 500\nshot ctl_pause.png\nkey tap 27\nwait 500\nshot ctl_back.png\n"
      "key tap 27\nwait 500\nkey tap 40\nkey tap 13\nwait 1500\n"
      "key tap 37\nkey tap 13\nwait 1500\nshot ctl_main.png\n"
      "key tap 27\nwait 1500\nkey tap 37\nkey tap 13\nwait 500\nshot ctl_closing.png\n"
      "wait 6000\nshot ctl_after_closing.png\n";
  const char* pad =
      "pad plug\nwait 4500\npad tap a\nwait 1500\nshot ctl_level1.png\n"
      "pad tap start\nwait 500\nshot ctl_pause.png\npad tap b\nwait 500\nshot ctl_back.png\n"
      "pad tap start\nwait 500\npad tap down\npad tap a\nwait 1500\n"
      "pad stick -32768 0\npad stick 0 0\npad tap a\nwait 1500\nshot ctl_main.png\n"
      "pad tap b\nwait 1500\npad tap left\npad tap a\nwait 500\nshot ctl_closing.png\n"
      "wait 6000\nshot ctl_after_closing.png\n";
  const std::vector<Shot> shots = {{"ctl_level1", false},
                                   {"ctl_pause", false},
                                   {"ctl_back", false},
                                   {"ctl_main", false},
                                   {"ctl_closing", false}};
  const std::string byKeys = Play(keys, profiles, shots, "keys");
  const std::string byPad = Play(pad, profiles, shots, "pad");
  for (const Shot& shot : shots) {
    EXPECT_TRUE(ReadFile(byKeys + "/" + shot.file + ".png") ==
                ReadFile(byPad + "/" + shot.file + ".png"))
        << shot.file << ": the controller's run differs from the keys' run";
  }
  for (const std::string& dir : {byKeys, byPad}) {
    EXPECT_FALSE(Exists(dir + "/ctl_after_closing.png"))
        << "the closing screen should have ended the run";
    // A level given up keeps nothing.
    EXPECT_EQ(ReadFile(dir + "/profiles.ini"), profiles);
  }
}

// The last level won: the panel's button opens the score table with the player on top, its
// "back" a new main menu; the best total is kept with the record.
TEST_F(FlowRun, WinningTheLastLevelRanksThePlayerAndKeepsTheBestTotal) {
  const std::string before =
      AnnsProfile({{"ARCADE_MEDIUM", {1, 60000, 40, 40}}}, "ARCADE", "NORMAL");
  const char* script =
      "wait 4500\nmove 320 154\nclick 320 154\nwait 500\n"
      "move 320 134\nclick 320 134\nwait 9000\n"  // continue at level 40
      "type qzgem\nwait 12000\nshot flow_last_win.png\n"
      "key tap 13\nwait 1500\nshot flow_last_scores.png\n"
      "move 320 436\nclick 320 436\nwait 1500\nshot flow_last_main.png\nquit\n";
  const std::string dir =
      Play(script, before, {{"flow_last_win"}, {"flow_last_scores"}, {"flow_last_main", false}});
  // Level 40 stays the current and highest level; the score grows by the panel's level
  // score (770: the points on the board and the whole time bonus), which is also the best
  // total; the broom is kept.
  std::string want = AnnsProfile({{"ARCADE_MEDIUM", {1, 60770, 40, 40}}}, "ARCADE", "NORMAL");
  const std::string best = "MAIN_BESTSCORE=";
  want.replace(want.find(best), best.size() + 1, best + "60770");
  EXPECT_EQ(ReadFile(dir + "/profiles.ini"), want);
}

}  // namespace
