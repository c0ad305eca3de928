// The layer order of the source tree: every #include of the repository, and the rules
// themselves on a small tree with one case of each.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/layers/include_rules.h"

namespace fs = std::filesystem;

namespace {

// Splits the comma-separated TEAHOUSE_RULES_SOURCES text into file names and skips empty pieces,
// so "a.cpp,,b.cpp" gives two names and an empty text gives an empty vector.
std::vector<std::string> RulesSources() {
  std::vector<std::string> out;
  std::stringstream list(TEAHOUSE_RULES_SOURCES);
  for (std::string s; std::getline(list, s, ',');) {
    if (!s.empty()) out.push_back(s);
  }
  return out;
}

TEST(Layers, EveryIncludeKeepsToTheLayerOrder) {
  const fs::path root = TEAHOUSE_SOURCE_DIR;
  const std::vector<std::string> sources = RulesSources();
  // With no rules sources CheckIncludes would have no starting point for the rules library, and
  // the loop below would pass without checking a name, so the test stops here.
  ASSERT_FALSE(sources.empty()) << "the build passed no sources of teahouse_rules";
  for (const std::string& s : sources) {
    // The names are relative to game/. One that no longer matches a file on disk is reported here
    // by name.
    EXPECT_TRUE(fs::is_regular_file(root / "game" / s)) << "no rules source game/" << s;
  }
  // ADD_FAILURE does not end the test, so a single run lists every problem CheckIncludes returned.
  for (const std::string& problem : layers::CheckIncludes(root, sources)) {
    ADD_FAILURE() << problem;
  }
}

// One file of a small tree, and the report it must give ("" when it keeps to the rules).
struct Case {
  // Path below the temporary root. It must be unique in the table, since a second case with the
  // same path would overwrite the first one's file.
  const char* path;
  const char* text;
  // Only the start of the expected line: the test compares this many characters and leaves the
  // wording after them free.
  const char* report;
};

const Case kCases[] = {
    {"platform/platform.h", "#include \"base/codes.h\"\n", ""},
    {"platform/bad.cpp", "#include \"base/log.h\"\n",
     "platform/bad.cpp:1: includes \"base/log.h\": platform/ includes only"},
    {"base/log.cpp", "#include \"platform/platform.h\"\n", ""},
    {"res/ok.cpp", "#include \"base/log.h\"\n  #  include \"platform/platform.h\"\n", ""},
    {"res/up.cpp", "// first\n#include \"gfx/sprite.h\"\n",
     "res/up.cpp:2: includes \"gfx/sprite.h\": res/ may include only"},
    {"gfx/side.cpp", "#include \"snd/sound.h\"\n",
     "gfx/side.cpp:1: includes \"snd/sound.h\": gfx/ may include only"},
    {"ui/down.cpp", "#include \"gfx/draw.h\"\n#include \"snd/sound.h\"\n#include \"wnd.h\"\n", ""},
    {"game/board.cpp", "#include \"game/board.h\"\n#include \"res/ini.h\"\n", ""},
    // A header the rules include is a rules file, however it is reached.
    {"game/board.h", "#include \"base/rng.h\"\n#include \"ui/wnd.h\"\n",
     "game/board.h:2: includes \"ui/wnd.h\": the rules library includes only"},
    {"game/level.cpp", "#include <SDL.h>\n",
     "game/level.cpp:1: includes <SDL.h>: only platform/ includes SDL headers"},
    {"game/screen.cpp", "#include \"ui/wnd.h\"\n#include \"game/board.h\"\n", ""},
    // The game screen stands above content/, the rules below it.
    {"game/draw.cpp", "#include \"content/resources.h\"\n", ""},
    {"game/menu_up.cpp", "#include \"menus/profile.h\"\n",
     "game/menu_up.cpp:1: includes \"menus/profile.h\": game/ may include only"},
    {"content/hud.cpp", "#include \"game/board.h\"\n", ""},
    {"content/panel.cpp", "#include \"game/screen.h\"\n",
     "content/panel.cpp:1: includes \"game/screen.h\": content/ includes only the rules files"},
    {"tests/game/screen_test.cpp", "#include \"content/resources.h\"\n", ""},
    {"tools/sim/main.cpp", "#include \"game/screen.h\"\n",
     "tools/sim/main.cpp:1: includes \"game/screen.h\": the rules library includes only the "
     "rules files of game/"},
    {"tools/assetc/main.cpp", "#include \"gfx/sprite.h\"\n#include \"tools/assetc/x.h\"\n", ""},
    {"tests/ui/wnd_test.cpp", "#include \"ui/wnd.h\"\n#include \"content/resources.h\"\n",
     "tests/ui/wnd_test.cpp:2: includes \"content/resources.h\": tests/ui/ may include only"},
    {"tests/app/shell_test.cpp", "#include \"app/shell.h\"\n", ""},
    {"tests/e2e/e2e_test.cpp", "#include \"platform/platform.h\"\n#include \"app/shell.h\"\n",
     "tests/e2e/e2e_test.cpp:2: includes \"app/shell.h\": only app/ and its tests"},
    {"tests/platform/sdl_test.cpp", "#include <SDL.h>\n#include \"tests/support/x.h\"\n", ""},
    {"bench/app/bare_window.cpp", "#include <SDL.h>\n", ""},
    {"bench/app/startup_bench.cpp", "#include <SDL.h>\n",
     "bench/app/startup_bench.cpp:1: includes <SDL.h>: only platform/ includes SDL headers"},
    {"tests/layers/probe.cpp", "#include <SDL.h>\n", ""},
};

TEST(Layers, EachRuleIsReportedWithFileAndLine) {
  // The process id keeps runs that go on at the same time in separate folders. remove_all then
  // clears what an earlier process with the same id may have left.
  const fs::path root = fs::temp_directory_path() / ("teahouse_layers_" + std::to_string(getpid()));
  fs::remove_all(root);
  for (const Case& c : kCases) {
    // An ofstream does not create folders, so the parents must exist first. Folders that already
    // exist are left as they are.
    fs::create_directories((root / c.path).parent_path());
    // The temporary stream closes at the end of the statement, so each file is complete on disk
    // before the check reads it.
    std::ofstream(root / c.path, std::ios::binary) << c.text;
  }
  // These two names make game/board.cpp and game/level.cpp the rules sources. Other files of
  // game/, such as screen.cpp, are held to the looser rules of the game screen.
  const std::vector<std::string> got = layers::CheckIncludes(root, {"board.cpp", "level.cpp"});
  // The tree goes before any assertion runs, because a failing ASSERT below returns at once and
  // would leave the folder behind.
  fs::remove_all(root);

  for (const Case& c : kCases) {
    // The colon ends the path, so a report for a file whose longer name merely begins with this
    // path is not counted as this case's.
    const std::string file = std::string(c.path) + ":";
    std::vector<std::string> mine;
    for (const std::string& line : got) {
      if (line.compare(0, file.size(), file) == 0) mine.push_back(line);
    }
    if (*c.report == '\0') {
      // gtest evaluates the streamed text only on failure, and then mine has an element, so
      // front() is valid here.
      EXPECT_TRUE(mine.empty()) << c.path << " keeps to the rules, yet: " << mine.front();
    } else {
      // Must be an ASSERT: the next line reads mine[0]. It also catches a file that gives a
      // second, unexpected report.
      ASSERT_EQ(mine.size(), 1u) << c.path << " should give one report: " << c.report;
      EXPECT_EQ(mine[0].compare(0, std::strlen(c.report), c.report), 0)
          << "got: " << mine[0] << "\nwant: " << c.report << "...";
    }
  }
}

}  // namespace
