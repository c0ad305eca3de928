/*
 * Turns the manifest text into Entry records, one for each line that is neither blank nor a
 * comment, and stops at the first line it cannot accept. ParseMode picks the mode, which decides
 * how many fixed fields come before the key=value ones. Two sets live through the whole parse: one
 * refuses a repeated output, the other finds the first entry to name an alpha file. Line order
 * therefore matters where alpha files are shared.
 */
#include "tools/assetc/manifest.h"

#include <set>
#include <sstream>

namespace assetc {

std::string AlphaNameFor(const std::string& image) {
  size_t slash = image.find_last_of("/\\");
  std::string dir = slash == std::string::npos ? "" : image.substr(0, slash);
  std::string file = slash == std::string::npos ? image : image.substr(slash + 1);
  // Only the last extension is replaced: a.b.jpg becomes _a.b.tga.
  size_t dot = file.rfind('.');
  if (dot == std::string::npos) {
    file += ".tga";
  } else {
    file = file.substr(0, dot) + ".tga";
  }
  return dir + "/_" + file;
}

bool ModeHasAlphaFile(Mode m) {
  return m == Mode::kAlphaFile || m == Mode::kAdditiveAlpha || m == Mode::kJpegAlpha ||
         m == Mode::kFont;
}

// The reverse of the kModes table in ParseMode; a new mode needs a line in both.
const char* ModeName(Mode m) {
  switch (m) {
    case Mode::kOpaque:
      return "rgb";
    case Mode::kOwnAlpha:
      return "rgba";
    case Mode::kAlphaFile:
      return "rgb+a";
    case Mode::kAdditive:
      return "add";
    case Mode::kAdditiveAlpha:
      return "add+a";
    case Mode::kJpeg:
      return "jpg";
    case Mode::kJpegAlpha:
      return "jpg+a";
    case Mode::kFont:
      return "font";
  }
  return "?";
}

namespace {

bool ParseMode(const std::string& s, Mode& m) {
  static const std::pair<const char*, Mode> kModes[] = {
      {"rgb", Mode::kOpaque},          {"rgba", Mode::kOwnAlpha},
      {"rgb+a", Mode::kAlphaFile},     {"add", Mode::kAdditive},
      {"add+a", Mode::kAdditiveAlpha}, {"jpg", Mode::kJpeg},
      {"jpg+a", Mode::kJpegAlpha},     {"font", Mode::kFont}};
  for (auto& [name, mode] : kModes) {
    if (s == name) {
      m = mode;
      return true;
    }
  }
  return false;
}

}  // namespace

// Line forms (fields separated by blanks, '#' starts a comment line):
//   <out> <mode> <w>x<h> <frames> <period> <art source> [alpha=<file>] [key=value ...]
//   <out> font <face file> [size=.. rows=.. style=.. alpha=..]
bool ParseManifest(const std::string& text, std::vector<Entry>& out, std::string* error) {
  std::istringstream in(text);
  std::string line;
  int number = 0;
  std::set<std::string> alphas, outs;
  // Returns false so that callers can write return fail(...). Entries from earlier lines are still
  // in out by then.
  auto fail = [&](const std::string& why) {
    if (error) *error = "manifest line " + std::to_string(number) + ": " + why;
    return false;
  };
  while (std::getline(in, line)) {
    ++number;
    size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') continue;
    std::istringstream fields(line);
    std::vector<std::string> f;
    for (std::string w; fields >> w;) f.push_back(w);
    Entry e;
    e.line = number;
    // Kept as written, so even a change of spacing alters the stamp and rebuilds the entry.
    e.text = line;
    if (f.size() < 3) return fail("too few fields");
    e.out = f[0];
    if (!ParseMode(f[1], e.mode)) return fail("unknown mode " + f[1]);
    size_t next = 0;
    if (e.mode == Mode::kFont) {
      e.source = f[2];
      next = 3;
    } else {
      if (f.size() < 6) return fail("too few fields");
      if (std::sscanf(f[2].c_str(), "%dx%d", &e.width, &e.height) != 2 || e.width <= 0 ||
          e.height <= 0 || e.width > 4096 || e.height > 4096)
        return fail("bad size " + f[2]);
      e.frames = std::atoi(f[3].c_str());
      e.period = std::atoi(f[4].c_str());
      // A frame count that is not a number reads as 0 and is refused here.
      if (e.frames < 1 || e.frames > 64 || e.period < 0) return fail("bad frames or period");
      e.source = f[5];
      next = 6;
    }
    for (size_t i = next; i < f.size(); ++i) {
      // Splits at the first '=', so a=b=c gives the key a and the value b=c. When a key is
      // repeated the last value wins.
      size_t eq = f[i].find('=');
      if (eq == std::string::npos || eq == 0) return fail("expected key=value: " + f[i]);
      e.params[f[i].substr(0, eq)] = f[i].substr(eq + 1);
    }
    if (!outs.insert(e.out).second) return fail("second line for " + e.out);
    if (ModeHasAlphaFile(e.mode)) {
      auto it = e.params.find("alpha");
      e.alpha = it != e.params.end() ? it->second : AlphaNameFor(e.out);
      // insert reports true only for a name not seen before, so later entries with the same alpha
      // file get false.
      e.writesAlpha = alphas.insert(e.alpha).second;
    }
    out.push_back(std::move(e));
  }
  return true;
}

}  // namespace assetc
