/*
 * Scans the source tree as plain text and reports the #include lines that break the layer order.
 * CheckIncludes first collects the rules files of game/, because that set decides how a game/ file
 * ranks, both as includer and as target. It then walks the sorted source files, extracts their
 * includes line by line, and asks Refusal for a verdict on those that name a project folder.
 * Nothing is kept between calls except the constant folder tables. File system errors surface as
 * exceptions, since the throwing std::filesystem overloads are used.
 */
#include "tests/layers/include_rules.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <set>

namespace layers {
namespace fs = std::filesystem;

namespace {

// Only the order of the numbers matters. gfx and snd share 3, and because includes must go to a
// strictly lower rank, neither may include the other. The keys also serve as the list of layer
// folders to scan.
const std::map<std::string, int>& Ranks() {
  static const std::map<std::string, int> ranks = {
      {"platform", 0}, {"base", 1}, {"res", 2},     {"gfx", 3},   {"snd", 3},
      {"ui", 4},       {"game", 5}, {"content", 6}, {"menus", 7}, {"app", 8},
  };
  return ranks;
}
// Project folders without a rank. A folder in neither table is not scanned, and includes that
// point into it are skipped.
const std::set<std::string> kOther = {"tools", "tests", "bench", "fuzz"};

bool IsLayer(const std::string& folder) {
  return Ranks().count(folder) != 0;
}
int Rank(const std::string& folder) {
  // Throws std::out_of_range for a folder that is not a layer, so callers check IsLayer first.
  return Ranks().at(folder);
}
bool StartsWith(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}
std::string TopFolder(const std::string& path) {
  // A path without '/' comes back whole, because substr clamps the npos count.
  return path.substr(0, path.find('/'));
}

// Ranks doubled, so that the game screen can sit between two layers: it shares game/ with
// the rules but draws the HUD and opens the panels of content/, so it stands above content/
// and below menus/, while the rules stand below content/.
int FileRank(const std::string& file, const std::set<std::string>& rules) {
  const std::string top = TopFolder(file);
  // With the ranks above, rules files get 10, content/ 12, the game screen 13 and menus/ 14.
  if (top == "game" && !rules.count(file)) return 2 * Rank("content") + 1;
  return 2 * Rank(top);
}

struct Include {
  int line;
  bool system;  // <...> rather than "..."
  std::string target;
};

// There is no preprocessing: an include inside a block comment or an inactive #if still counts,
// while one behind // does not, as '#' must be the first non-blank character. A file that cannot
// be opened yields an empty list.
std::vector<Include> IncludesOf(const fs::path& file) {
  std::vector<Include> out;
  std::ifstream in(file, std::ios::binary);
  std::string text;
  for (int number = 1; std::getline(in, text); ++number) {
    size_t i = text.find_first_not_of(" \t");
    if (i == std::string::npos || text[i] != '#') continue;
    i = text.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || text.compare(i, 7, "include") != 0) continue;
    i = text.find_first_not_of(" \t", i + 7);
    // Skips includes named by a macro, and words that merely begin with "include".
    if (i == std::string::npos || (text[i] != '<' && text[i] != '"')) continue;
    const char close = text[i] == '<' ? '>' : '"';
    const size_t end = text.find(close, i + 1);
    if (end == std::string::npos) continue;
    out.push_back({number, text[i] == '<', text.substr(i + 1, end - i - 1)});
  }
  return out;
}

std::vector<std::string> SourceFiles(const fs::path& root) {
  std::vector<std::string> files;
  std::vector<std::string> tops;
  for (const auto& [folder, rank] : Ranks()) tops.push_back(folder);
  tops.insert(tops.end(), kOther.begin(), kOther.end());
  for (const std::string& top : tops) {
    // The directory iterator would throw on a missing folder.
    if (!fs::is_directory(root / top)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp" && ext != ".c")) continue;
      // The prefix tests and TopFolder rely on '/' separators and paths relative to root.
      files.push_back(fs::relative(entry.path(), root).generic_string());
    }
  }
  // Directory iteration order is unspecified; sorting keeps the report stable.
  std::sort(files.begin(), files.end());
  return files;
}

// The game/ files of the rules library: its sources and every game/ file they reach.
std::set<std::string> RulesFiles(const fs::path& root, const std::vector<std::string>& sources) {
  std::set<std::string> seen;
  std::vector<std::string> pending;
  for (const std::string& s : sources) pending.push_back("game/" + s);
  while (!pending.empty()) {
    const std::string path = pending.back();
    pending.pop_back();
    // The seen check also ends include cycles. Names with no file behind them never join the set.
    if (seen.count(path) || !fs::is_regular_file(root / path)) continue;
    seen.insert(path);
    for (const Include& inc : IncludesOf(root / path)) {
      if (!inc.system && StartsWith(inc.target, "game/")) pending.push_back(inc.target);
    }
  }
  return seen;
}

// Empty when `path` may include the project header `target`, else the reason.
std::optional<std::string> Refusal(const std::string& path, const std::string& target,
                                   const std::set<std::string>& rules) {
  const std::string top = TopFolder(path);
  const std::string to = TopFolder(target);
  // The order of these branches matters: tests/platform/ must be caught before the general tests/
  // rule.
  if (top == "platform" || StartsWith(path, "tests/platform/")) {
    if (to == "platform" || target == "base/codes.h" || (top == "tests" && to == "tests")) {
      return std::nullopt;
    }
    return "platform/ includes only its own headers and base/codes.h";
  }
  // Must precede the layer check, where rank alone (10 against 8 or 6) would let a rules file
  // include ui/ or gfx/.
  if (rules.count(path) || StartsWith(path, "tools/sim/")) {
    if (to == "base" || to == "res" || rules.count(target) || (top == "tools" && to == "tools")) {
      return std::nullopt;
    }
    if (to == "game") {
      return "the rules library includes only the rules files of game/ (" + target + " is not one)";
    }
    return "the rules library includes only base/, res/ and the rules files of game/";
  }
  if (IsLayer(top)) {
    if (to == top || (IsLayer(to) && FileRank(target, rules) < FileRank(path, rules))) {
      return std::nullopt;
    }
    if (top == "content" && to == "game") {
      return "content/ includes only the rules files of game/, not the game screen";
    }
    return top + "/ may include only its own folder and the layers below it";
  }
  // tests/, tools/, bench/, fuzz/
  const size_t second = path.find('/', top.size() + 1);
  // For "tests/gfx/sprite_test.cpp", top.size() is 5 and second is 9, giving 3 characters from
  // index 6: "gfx". For a file directly in tests/, sub is the file name, which the npos test below
  // keeps from passing as a layer.
  const std::string sub = path.substr(top.size() + 1, second - top.size() - 1);
  if (top == "tests" && second != std::string::npos && IsLayer(sub)) {
    if (to == "tests" || to == "tools") return std::nullopt;
    // tests/game/ tests the game screen as well as the rules.
    const int rank = sub == "game" ? 2 * Rank("content") + 1 : 2 * Rank(sub);
    // So tests/gfx/ (rank 6) may include res/ (4) but not snd/ (6).
    if (to == sub || (IsLayer(to) && FileRank(target, rules) < rank)) return std::nullopt;
    return "tests/" + sub + "/ may include only " + sub + "/ and the layers below it";
  }
  if (to == "app") return "only app/ and its tests include app/";
  return std::nullopt;
}

}  // namespace

// Problems within one file follow line order. An empty result means no breach was found, which is
// also what a root holding none of the known folders gives.
std::vector<std::string> CheckIncludes(const fs::path& root,
                                       const std::vector<std::string>& rulesSources) {
  const std::set<std::string> rules = RulesFiles(root, rulesSources);
  std::vector<std::string> problems;
  for (const std::string& path : SourceFiles(root)) {
    if (StartsWith(path, "tests/layers/")) continue;  // its probe breaks the rules on purpose
    const std::string top = TopFolder(path);
    for (const Include& inc : IncludesOf(root / path)) {
      const std::string where = path + ":" + std::to_string(inc.line) + ": includes ";
      if (inc.system) {
        // The start-up benchmark's reference is a bare SDL program of its own.
        if (StartsWith(inc.target, "SDL") && top != "platform" &&
            !StartsWith(path, "tests/platform/") && path != "bench/app/bare_window.cpp") {
          problems.push_back(where + "<" + inc.target + ">: only platform/ includes SDL headers");
        }
        // Angle-bracket includes are never held to the folder rules, whatever path they name.
        continue;
      }
      const std::string to = TopFolder(inc.target);
      // A header beside the file, or one outside the project's folders.
      if (inc.target.find('/') == std::string::npos || (!IsLayer(to) && !kOther.count(to))) {
        continue;
      }
      if (auto why = Refusal(path, inc.target, rules)) {
        problems.push_back(where + "\"" + inc.target + "\": " + *why);
      }
    }
  }
  return problems;
}

}  // namespace layers
