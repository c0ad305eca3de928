#include <cstdlib>
#include <cstring>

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
         "  --help           show this text\n";
}

bool ParseCommandLine(int argc, const char* const* argv, ShellOptions& out, std::string& error) {
  out = ShellOptions{};
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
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
      if (*v == '\0' || *end != '\0' || n < 1 || n > 8) {
        error = std::string("--scale wants a whole number from 1 to 8, not '") + v + "'";
        return false;
      }
      out.platform.scale = static_cast<int>(n);
    } else if (!std::strcmp(a, "--no-vsync")) {
      out.platform.vsync = false;
    } else if (!std::strcmp(a, "--fps")) {
      out.fps = true;
    } else if (!std::strcmp(a, "--help") || !std::strcmp(a, "-h")) {
      out.help = true;
    } else {
      error = std::string("unknown option '") + a + "'";
      return false;
    }
  }
  return true;
}
