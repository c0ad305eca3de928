/*
 * Turns the command line into a ShellOptions that starts from its defaults, and supplies the help
 * text. Arguments are read from left to right, and the first bad one ends the parsing with error
 * filled in. When an option is repeated, the later value replaces the earlier one. Nothing takes
 * effect here: main prints the error or the help, or hands the result to RunGame.
 */
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "app/shell.h"

const char* UsageText() {
  return "usage: teahouse [options]\n"
         "  --headless       no window, no sound device; a virtual clock (for scripted runs)\n"
         "  --script FILE    play the input script FILE (see docs/platform.md)\n"
         "  --fullscreen     start in full screen (this run only)\n"
         "  --window         start in a window (this run only)\n"
         "  --scale N        show the picture N times magnified (1-8; default: fit the desktop)\n"
         "  --no-vsync       present frames without waiting for the display\n"
         "  --fps            show the frame rate\n"
         "  --level N        start straight into level N (1-40) with a player that is never saved\n"
         "  --type T         with --level: arcade (default) or puzzle\n"
         "  --difficulty D   with --level: easy, normal (default) or hard\n"
         "  --data DIR       play the data tree in DIR, the folder that holds data/ (and\n"
         "                   game.ini's defaults), e.g. build/release\n"
         "  --help           show this text\n";
}

namespace {

// The index of `v` among the names, or -1.
int Choice(const char* v, std::initializer_list<const char*> names) {
  // The position in the list is the value that gets stored, so the order of a caller's names
  // matters: "puzzle" gives 1.
  int i = 0;
  for (const char* n : names) {
    if (!std::strcmp(v, n)) return i;
    ++i;
  }
  return -1;
}

}  // namespace

bool ParseCommandLine(int argc, const char* const* argv, ShellOptions& out, std::string& error) {
  out = ShellOptions{};
  bool typeGiven = false, difficultyGiven = false;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    // Takes the next argument by advancing i, so the loop does not read it again as an option. It
    // is taken whatever it looks like: "--script --fps" makes "--fps" the script's name.
    auto value = [&](const char* option) -> const char* {
      if (i + 1 >= argc) {
        error = std::string(option) + " needs a value";
        return nullptr;
      }
      return argv[++i];
    };
    if (!std::strcmp(a, "--headless")) {
      out.platform.backend = plat::Backend::Headless;
    } else if (!std::strcmp(a, "--script")) {
      const char* v = value(a);
      if (!v) return false;
      out.platform.script = v;
    } else if (!std::strcmp(a, "--fullscreen")) {
      // Stored twice, because RunGame merges fullScreen into the flag from game.ini while the
      // platform receives its own override. Of --fullscreen and --window, the last one given wins.
      out.fullScreen = 1;
      out.platform.fullscreenOverride = 1;
    } else if (!std::strcmp(a, "--window")) {
      out.fullScreen = 0;
      out.platform.fullscreenOverride = 0;
    } else if (!std::strcmp(a, "--scale")) {
      const char* v = value(a);
      if (!v) return false;
      char* end = nullptr;
      const long n = std::strtol(v, &end, 10);
      // strtol stops at the first character it cannot use, so a leftover as in "2x" is refused
      // through end. An empty value needs its own test, since end then points at the terminator
      // too. A number too large for a long comes back as the type's limit and fails the range.
      if (*v == '\0' || *end != '\0' || n < 1 || n > 8) {
        error = std::string("--scale wants a whole number from 1 to 8, not '") + v + "'";
        return false;
      }
      out.platform.scale = static_cast<int>(n);
    } else if (!std::strcmp(a, "--no-vsync")) {
      out.platform.vsync = false;
    } else if (!std::strcmp(a, "--fps")) {
      out.fps = true;
    } else if (!std::strcmp(a, "--level")) {
      const char* v = value(a);
      if (!v) return false;
      char* end = nullptr;
      const long n = std::strtol(v, &end, 10);
      // The lower bound also keeps 0 free to mean that no level was asked for, which the check
      // after the loop and main rely on.
      if (*v == '\0' || *end != '\0' || n < 1 || n > 40) {
        error = std::string("--level wants a level from 1 to 40, not '") + v + "'";
        return false;
      }
      out.level = static_cast<int>(n);
    } else if (!std::strcmp(a, "--type")) {
      const char* v = value(a);
      if (!v) return false;
      out.gameType = Choice(v, {"arcade", "puzzle"});
      // A refused name leaves -1 in out, so the caller may use out only after a true result.
      if (out.gameType < 0) {
        error = std::string("--type wants arcade or puzzle, not '") + v + "'";
        return false;
      }
      typeGiven = true;
    } else if (!std::strcmp(a, "--difficulty")) {
      const char* v = value(a);
      if (!v) return false;
      out.difficulty = Choice(v, {"easy", "normal", "hard"});
      if (out.difficulty < 0) {
        error = std::string("--difficulty wants easy, normal or hard, not '") + v + "'";
        return false;
      }
      difficultyGiven = true;
    } else if (!std::strcmp(a, "--data")) {
      const char* v = value(a);
      if (!v) return false;
      struct stat st;
      // stat follows links, so a link to a folder is accepted. What the folder contains is not
      // looked at here; MissingDataMessage does that at the start of the run.
      if (*v == '\0' || stat(v, &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = std::string("--data wants a folder (the one that holds data/), and '") + v +
                "' is none";
        return false;
      }
      out.dataFolder = v;
    } else if (!std::strcmp(a, "--help") || !std::strcmp(a, "-h")) {
      // Parsing goes on, so a bad argument after --help still makes the call fail.
      out.help = true;
    } else {
      error = std::string("unknown option '") + a + "'";
      return false;
    }
  }
  // Tested after the loop so that "--type puzzle --level 3" works in either order. The two flags
  // are needed because the stored values cannot tell a default from a choice.
  if ((typeGiven || difficultyGiven) && out.level == 0) {
    error = typeGiven ? "--type needs --level" : "--difficulty needs --level";
    return false;
  }
  return true;
}
