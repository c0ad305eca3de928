// The two level sets as shipped in data/levels: every level section, its map file and the
// game-wide tuning section. Runs in the source tree, so it checks exactly what is committed.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "res/ini.h"
#include "tests/levels/map_checks.h"

namespace {

// Each set must end exactly here: one test asks for level 40 to exist and level 41 to be absent.
constexpr int kLevels = 40;
const char* const kSets[] = {"data/levels/arcade.ini", "data/levels/puzzle.ini"};

const std::set<std::string> kPieces = {"LAMP", "FAN",     "SAKURA", "HAT",       "PEARL",  "SCROLL",
                                       "TEA",  "LAMPRED", "FISH",   "PEARLBLUE", "PITCHER"};
// The last level must allow as many kinds as this list holds, so a name added here must also turn
// up in both level files.
const std::vector<std::string> kBonuses = {"X2",     "X3",    "BOMB",     "MULTICOLOR",
                                           "RANDOM", "QUAKE", "TIME_MOVE"};
const std::set<std::string> kSeasons = {"SPRING", "SUMMER", "AUTUMN", "WINTER", "BONUS_EVENING"};

// The backgrounds the artwork provides in data/bkgr.
std::set<std::string> Backgrounds() {
  // Builds the names without looking at the disk: four seasons with four pictures each and three
  // evenings, 19 in total, from spring1.jpg to evening3.jpg.
  std::set<std::string> names;
  for (const char* season : {"spring", "summer", "autumn", "winter"})
    for (int i = 1; i <= 4; ++i) names.insert(std::string(season) + std::to_string(i) + ".jpg");
  for (int i = 1; i <= 3; ++i) names.insert("evening" + std::to_string(i) + ".jpg");
  return names;
}

// The section name is the level number in decimal, such as "7". The tests take an empty result to
// mean that the key has no value.
std::string Get(const char* file, int level, const std::string& key) {
  return IniGetStdString(file, std::to_string(level).c_str(), key.c_str());
}

// A map file as the map reader sees it: the map characters in order, everything else skipped.
std::string MapCharacters(const std::string& path) {
  // Binary mode hands over line ends unchanged; the filter below drops them together with spaces.
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string cells;
  // Case matters, as z and Z are different locks. Any of these characters counts wherever it
  // stands, even inside a word, so stray text in a map shows up as a wrong cell count.
  std::copy_if(bytes.begin(), bytes.end(), std::back_inserter(cells), [](char ch) {
    return std::string_view("012bszZt").find(ch) != std::string_view::npos;
  });
  // The buffer iterators leave the stream state alone, so a file that opened is still good here.
  // One that did not open gives an empty string, which the callers' check for 143 cells rejects.
  return in.good() || in.eof() ? cells : std::string();
}

// Turns the map characters into cells row by row: character i is column i % 13 of row i / 13, so
// character 30 is column 4 of row 2. Text that is too short leaves holes at the end and extra
// characters are ignored, so callers check the length first.
levelcheck::Shape ShapeOf(const std::string& cells) {
  levelcheck::Shape s{};
  for (size_t i = 0; i < s.size() && i < cells.size(); ++i) {
    switch (cells[i]) {
      case '1':
      // A trash cell has the shape of a plain one. Its limit of ten is checked on the characters,
      // since the difference is lost here.
      case 't':
        s[i] = {levelcheck::kNormal, 0};
        break;
      case '2':
        s[i] = {levelcheck::kDouble, 0};
        break;
      case 'b':
        s[i] = {levelcheck::kBroken, 0};
        break;
      case 's':
        s[i] = {levelcheck::kSpawn, 0};
        break;
      // Both locked cells are normal cells underneath, so they count as cells to clear. The lock
      // is 1 for z and 2 for Z.
      case 'z':
        s[i] = {levelcheck::kNormal, 1};
        break;
      case 'Z':
        s[i] = {levelcheck::kNormal, 2};
        break;
      default:
        s[i] = {levelcheck::kHole, 0};
        break;
    }
  }
  return s;
}

// Returns the slots b1 to b7 in order and keeps unused ones as empty strings, which callers have
// to skip.
std::vector<std::string> Bonuses(const char* file, int level) {
  std::vector<std::string> list;
  for (int i = 1; i <= 7; ++i) list.push_back(Get(file, level, "b" + std::to_string(i)));
  return list;
}

struct LevelParam {
  const char* file;
  int level;
};

// One entry per level of each file, 80 in total: the arcade levels 1 to 40 and then the puzzle
// levels.
std::vector<LevelParam> AllLevels() {
  std::vector<LevelParam> all;
  for (const char* file : kSets)
    for (int n = 1; n <= kLevels; ++n) all.push_back({file, n});
  return all;
}

// Gives names such as arcade7. gtest accepts only letters, digits and underscores here and wants
// each name unique within the suite, so the file path itself cannot serve.
std::string ParamName(const testing::TestParamInfo<LevelParam>& info) {
  const std::string file = info.param.file;
  return (file.find("arcade") != std::string::npos ? "arcade" : "puzzle") +
         std::to_string(info.param.level);
}

class LevelFile : public testing::TestWithParam<LevelParam> {};

TEST_P(LevelFile, MapHas143CellsAndEveryCellIsReachedAndBreakable) {
  const auto [file, level] = GetParam();
  const std::string map = Get(file, level, "MAP");
  // Without a map name the path below would be just the folder.
  ASSERT_FALSE(map.empty());
  const std::string cells = MapCharacters("data/levels/" + map);
  // Stops before the shape check, because a map one character short or long shifts the cells after
  // that point and would bury the cause under false problems.
  ASSERT_EQ(cells.size(), 143u) << map;
  const auto problems = levelcheck::CheckShape(ShapeOf(cells));
  std::string all;
  for (const auto& p : problems) all += p + "\n";
  EXPECT_TRUE(problems.empty()) << map << ":\n" << all;
  EXPECT_LE(std::count(cells.begin(), cells.end(), 't'), 10) << "only ten trash cells are placed";
}

TEST_P(LevelFile, KeysNameKnownThings) {
  const auto [file, level] = GetParam();
  const bool bonus = Get(file, level, "BONUS") == "1";
  // Accepts exactly "0" or "1"; a missing key fails too.
  EXPECT_TRUE(Get(file, level, "BONUS") == "0" || bonus);
  EXPECT_GT(IniGetInt(file, std::to_string(level).c_str(), "END"), 0);
  const std::string season = Get(file, level, "SEASON");
  EXPECT_TRUE(kSeasons.count(season)) << season;
  // Checks both directions: a bonus level must use BONUS_EVENING, and no other level may.
  EXPECT_EQ(bonus, season == "BONUS_EVENING") << "bonus levels are the evening ones";
  const std::string back = Get(file, level, "BACK");
  EXPECT_TRUE(Backgrounds().count(back)) << back;
  std::set<std::string> pieces;
  for (int i = 1; i <= 5; ++i) {
    const std::string p = Get(file, level, "e" + std::to_string(i));
    // Only the fifth slot may be empty. An empty e1 to e4 goes on to the lookup and fails there.
    if (p.empty() && i == 5) continue;  // the first levels play with four kinds
    EXPECT_TRUE(kPieces.count(p)) << "e" << i << "=" << p;
    pieces.insert(p);
  }
  EXPECT_GE(pieces.size(), 4u) << "four or five different piece kinds";
  // The set drops repeats, so its size shows them: five filled slots with one repeat give 4 where
  // 5 is wanted. With e5 empty the wanted size is 5 - 1 = 4.
  EXPECT_EQ(pieces.size(), 5u - (Get(file, level, "e5").empty() ? 1 : 0)) << "no kind twice";
  for (const std::string& b : Bonuses(file, level)) {
    EXPECT_TRUE(b.empty() || std::count(kBonuses.begin(), kBonuses.end(), b)) << b;
  }
}

INSTANTIATE_TEST_SUITE_P(Sets, LevelFile, testing::ValuesIn(AllLevels()), ParamName);

class LevelSet : public testing::TestWithParam<const char*> {};

TEST_P(LevelSet, HasFortyLevelsAndNoMore) {
  for (int n = 1; n <= kLevels; ++n) EXPECT_FALSE(Get(GetParam(), n, "MAP").empty()) << n;
  // The section after the last level must have no map.
  EXPECT_TRUE(Get(GetParam(), kLevels + 1, "MAP").empty());
}

TEST_P(LevelSet, DefaultSectionHasEveryTuningKey) {
  const char* keys[] = {"scores+",           "bomb_boom_radius", "scores_for_x2",
                        "scores_for_x3",     "scores_for_bomb",  "scores_for_multicolor",
                        "scores_for_random", "scores_for_quake", "scores_for_time_move",
                        "bonus_timer",       "broom_timer",      "comb_4_broom",
                        "tip_timer",         "easy_mode_%",      "hard_mode_%"};
  for (const char* key : keys) {
    EXPECT_GT(IniGetInt(GetParam(), "default", key), 0) << key;
  }
  // Together with the loop above this holds the value between 1 and 99. easy_mode_% has no upper
  // limit here.
  EXPECT_LT(IniGetInt(GetParam(), "default", "hard_mode_%"), 100);
  // Hints wait for a real pause, not for a breath between two moves.
  EXPECT_GE(IniGetInt(GetParam(), "default", "tip_timer"), 3000);
}

// The first level is the tutorial: its fixed opening move needs plain cells.
TEST_P(LevelSet, FirstLevelHoldsTheTutorialMove) {
  const std::string cells = MapCharacters("data/levels/" + Get(GetParam(), 1, "MAP"));
  ASSERT_EQ(cells.size(), 143u);
  // Pairs of column and row. (7, 4) is character 4 * 13 + 7 = 59. Only '1' will do: a 't' fails
  // here although ShapeOf treats it as a normal cell.
  for (auto [c, r] : {std::pair{5, 4}, {6, 4}, {7, 3}, {7, 4}}) {
    EXPECT_EQ(cells[r * 13 + c], '1') << "(" << c << ", " << r << ")";
  }
}

// A bonus kind once allowed stays allowed, and each level adds at most one, so the win panel's
// "next bonus" names every kind exactly once over the set.
TEST_P(LevelSet, BonusKindsArriveOneAtATime) {
  // Holds the kinds of the previous level, not of all earlier ones.
  std::set<std::string> seen;
  for (int n = 1; n <= kLevels; ++n) {
    std::set<std::string> now;
    for (const std::string& b : Bonuses(GetParam(), n))
      if (!b.empty()) now.insert(b);
    // This line and the next work together: with every old kind still present, a size of at most
    // one more means at most one new kind.
    for (const std::string& b : seen) EXPECT_TRUE(now.count(b)) << b << " dropped at level " << n;
    EXPECT_LE(now.size(), seen.size() + 1) << "level " << n;
    // Replacing the set instead of adding to it means a dropped kind is reported at the level
    // where it goes, and counts as new if it returns.
    seen = now;
  }
  EXPECT_EQ(seen.size(), kBonuses.size());
}

INSTANTIATE_TEST_SUITE_P(Sets, LevelSet, testing::ValuesIn(kSets), [](const auto& info) {
  return std::string(info.param).find("arcade") != std::string::npos ? "arcade" : "puzzle";
});

}  // namespace
