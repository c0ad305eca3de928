/*
 * Maps, level ini sections and tuning values are turned into game state here, and the results are
 * compared cell by cell, limit by limit and, where a value is corrected, against the text of the
 * log. A test either writes a small file through Write and Scratch or points a LevelSet at the
 * fixture folder through Fixtures, then calls LoadMap, LoadGameConfig or LoadLevel. LoadGameConfig
 * has to run before LoadLevel wherever a difficulty percentage matters, because the limit is
 * adjusted while the level loads. Logged wraps the calls whose warnings are under test.
 */
#include "game/level.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "base/log.h"
#include "res/file.h"
#include "res/ini.h"
#include "tests/game/fixture.h"

// These tests run beside a link to the source tree's tests/ (the fixture level sets are read
// by relative paths, as the game reads data/levels/); files they write go to the build tree.
namespace {

// The name is appended to a fixed prefix with no separator of its own. Scratch("") therefore gives
// the bare prefix, which LevelLimitsStayPositive uses as its map directory so that "limit.map"
// joins to the same path as Scratch("limit.map").
std::string Scratch(const char* name) {
  return std::string(TEAHOUSE_BINARY_DIR) + "/rules_test_" + name;
}

// Binary mode keeps "\r\n" and the other bytes as given. The stream is a temporary, so it is
// flushed and closed at the end of the statement and the file is complete before a loader opens
// it.
void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The map directory keeps its trailing slash because directory and file name are joined without
// adding one. Both paths are relative, so a set from here works only while the working directory
// is the one the test started in, not inside Logged.
LevelSet Fixtures(const char* ini) {
  LevelSet set;
  std::snprintf(set.iniPath, sizeof set.iniPath, "tests/game/fixtures/%s", ini);
  std::snprintf(set.mapDir, sizeof set.mapDir, "tests/game/fixtures/");
  return set;
}

// The reset on both sides keeps resource state from passing between tests, which matters because
// several of them reuse names and paths.
class LevelTest : public ::testing::Test {
 protected:
  void SetUp() override { ResReset(); }
  void TearDown() override { ResReset(); }
};

// One map row of 13 characters: a hole at each end and 11 cells that count towards clearing the
// level.
const std::string kRow = "0111111111110";

// What `run` writes to the log. The log goes to the working directory: a private one is
// used, so that no other test process writing its own log at the same time can mix in.
std::string Logged(const std::function<void()>& run) {
  // The old directory is kept because `run` executes inside the private one. Relative paths used
  // in `run` would resolve there, so callers pass Scratch paths.
  const std::filesystem::path old = std::filesystem::current_path();
  const std::filesystem::path dir = Scratch(("log-" + std::to_string(::getpid())).c_str());
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  // The log is reset after the change of directory, so that what `run` logs goes into the private
  // one.
  LogReset();
  run();
  LogReset();
  std::ifstream in("gerr.log", std::ios::binary);
  // If nothing was logged and the file does not exist, the stream yields no characters and the
  // result is an empty string, which suits the tests that expect no warning.
  const std::string log(std::istreambuf_iterator<char>(in), {});
  in.close();
  // The working directory is restored before the private one is deleted, so the process is never
  // left standing in a removed directory.
  std::filesystem::current_path(old);
  std::filesystem::remove_all(dir);
  return log;
}

}  // namespace

// The same 143 cells are written once with "\r\n" after each row and once as a single line with
// blanks in front, and both must load to identical bytes. Row 5 holds the special characters: z
// and Z give one and two locks on a normal cell, 2 a double cell, b a broken one and t a trash
// position.
TEST_F(LevelTest, MapLinesMayEndInAnyWay) {
  std::string lines, flat;
  for (int r = 0; r < kRows; ++r) {
    std::string row = r == 0 ? "ssssssssssss0" : r == 5 ? "0z1Z12b1t1110" : kRow;
    lines += row + "\r\n";
    flat += row;
  }
  Write(Scratch("crlf.map"), lines);
  Write(Scratch("flat.map"), "  " + flat + "\n");
  GameState a, b;
  ASSERT_TRUE(LoadMap(a, Scratch("crlf.map").c_str()));
  ASSERT_TRUE(LoadMap(b, Scratch("flat.map").c_str()));
  EXPECT_EQ(std::memcmp(a.board.Cells().data(), b.board.Cells().data(), sizeof(Cell) * kCells), 0);
  EXPECT_EQ(a.board.cellsToClear, b.board.cellsToClear);
  const Board& m = a.board;
  EXPECT_EQ(m.CellAt(0, 0).kind, CELL_SPAWN);
  EXPECT_EQ(m.CellAt(1, 5).lock, 1);
  EXPECT_EQ(m.CellAt(3, 5).lock, 2);
  EXPECT_EQ(m.CellAt(3, 5).kind, CELL_NORMAL);
  EXPECT_EQ(m.CellAt(5, 5).kind, CELL_DOUBLE);
  EXPECT_EQ(m.CellAt(6, 5).kind, CELL_BROKEN);
  EXPECT_EQ(m.trashPositions[0], (CellPos{8, 5}));
  EXPECT_TRUE(a.levelHasTrash);
  // 10 rows of 11 counted cells, less the broken one.
  EXPECT_EQ(m.cellsToClear, 109);
}

// The eleven characters fill columns 0 to 10 of row 0. The list of positions is full before the
// last one, which must still become a normal, counted cell without being written past the end of
// the list.
TEST_F(LevelTest, ElevenTrashCharactersRecordTenPositions) {
  Write(Scratch("trash.map"), "ttttttttttt");
  GameState g;
  ASSERT_TRUE(LoadMap(g, Scratch("trash.map").c_str()));
  EXPECT_EQ(g.board.cellsToClear, 11);
  for (int i = 0; i < kTrashSlots; ++i) EXPECT_EQ(g.board.trashPositions[i], (CellPos{i, 0}));
  EXPECT_EQ(g.board.CellAt(10, 0).kind, CELL_NORMAL);
}

// The board has 13 * 11 = 143 cells. The surplus characters are chosen to leave traces if they
// were read: a Z would lock the last cell and a t would record a trash position.
TEST_F(LevelTest, CharactersBeyondTheBoardAreIgnored) {
  Write(Scratch("long.map"), std::string(143, '1') + std::string(500, 'Z') + "tt");
  GameState g;
  ASSERT_TRUE(LoadMap(g, Scratch("long.map").c_str()));
  EXPECT_EQ(g.board.cellsToClear, 143);
  EXPECT_EQ(g.board.CellAt(12, 10).lock, 0);
  EXPECT_FALSE(g.board.trashPositions[0].IsSet());
}

// 130 characters fill ten whole rows, so row 10 gets nothing. Cell (12, 10) is the very last one,
// index 142, and shows that the gap is filled to the end.
TEST_F(LevelTest, AShortMapLoadsWithAWarningAndHolesForTheRest) {
  Write(Scratch("short.map"), std::string(130, '1'));
  GameState g;
  bool loaded = false;
  const std::string log = Logged([&] { loaded = LoadMap(g, Scratch("short.map").c_str()); });

  ASSERT_TRUE(loaded);
  EXPECT_EQ(g.board.cellsToClear, 130);
  EXPECT_EQ(g.board.CellAt(12, 10).kind, CELL_HOLE);
  EXPECT_NE(log.find("130 of 143 cells given"), std::string::npos) << log;
}

// The double cell is a marker: it survives only if a failed load returns before the board is
// cleared.
TEST_F(LevelTest, MissingMapLeavesTheBoardAlone) {
  GameState g;
  g.board.CellAt(3, 3).kind = CELL_DOUBLE;
  EXPECT_FALSE(LoadMap(g, Scratch("none.map").c_str()));
  EXPECT_EQ(g.board.CellAt(3, 3).kind, CELL_DOUBLE);
}

// Case is ignored, but the whole name has to match. An unknown piece or bonus gives 0, while an
// unknown season gives -1, so callers have to test for different values.
TEST_F(LevelTest, NamesOfPiecesBonusesAndSeasons) {
  EXPECT_EQ(PieceFromName("PEARLBLUE"), PIECE_PEARLBLUE);
  EXPECT_EQ(PieceFromName("pitcher"), PIECE_PITCHER);
  EXPECT_EQ(PieceFromName("PEARLS"), 0);
  EXPECT_EQ(BonusFromName("TIME_MOVE"), BONUS_TIME_MOVE);
  EXPECT_EQ(BonusFromName("trash"), 0) << "a level file cannot name trash";
  EXPECT_EQ(SeasonFromName("winter"), SEASON_WINTER);
  EXPECT_EQ(SeasonFromName("BONUS_EVENING"), SEASON_EVENING);
  EXPECT_EQ(SeasonFromName(""), -1);
}

TEST_F(LevelTest, DifficultyAdjustsTheLimit) {
  GameConfig c;
  c.easyModePercent = 20;
  c.hardModePercent = 20;
  EXPECT_EQ(AdjustedLimit(300, DIFFICULTY_EASY, c), 360);
  EXPECT_EQ(AdjustedLimit(300, DIFFICULTY_NORMAL, c), 300);
  EXPECT_EQ(AdjustedLimit(300, DIFFICULTY_HARD, c), 240);
  // 25 % of 150 is 37.5. The fraction is dropped before the subtraction, which gives 113 and not
  // 112.
  c.hardModePercent = 25;
  EXPECT_EQ(AdjustedLimit(150, DIFFICULTY_HARD, c), 113);  // 150 - 37
}

TEST_F(LevelTest, LoadsAFixtureLevel) {
  const LevelSet set = Fixtures("arcade.ini");
  struct Case {
    int difficulty, limit;
  };
  // All three cases start from the limit of 150 in the level file: easy adds 45, hard takes 37
  // away. The counter starts at the adjusted limit, not at the written one.
  for (const Case& c :
       {Case{DIFFICULTY_EASY, 195}, Case{DIFFICULTY_NORMAL, 150}, Case{DIFFICULTY_HARD, 113}}) {
    GameState g;
    LoadGameConfig(g.config, set.iniPath);
    g.difficulty = c.difficulty;
    RecordingEvents ev;
    ASSERT_TRUE(LoadLevel(g, ev, set, 2));
    EXPECT_EQ(g.levelLimit, c.limit);
    EXPECT_EQ(g.levelCounter, c.limit);
    EXPECT_EQ(g.effects.season.mode, SEASON_WINTER) << "season names ignore case";
    EXPECT_EQ(g.board.levelPieces[0], PIECE_TEA);
    EXPECT_EQ(g.board.levelBonuses[1], BONUS_BOMB);
    EXPECT_FALSE(g.bonusLevel);
    EXPECT_TRUE(g.levelHasTrash);
    EXPECT_EQ(g.board.CellAt(2, 3).lock, 1);
    EXPECT_EQ(g.board.CellAt(9, 3).lock, 2);
  }
  GameState cfg;
  LoadGameConfig(cfg.config, set.iniPath);
  EXPECT_EQ(cfg.config.scoresPlus, 10);
  EXPECT_EQ(cfg.config.scoresFor[5], 500);
  EXPECT_EQ(cfg.config.tipTimer, 8000);
}

// The expected kind depends on the level that is loaded, and 0 is the answer when no further new
// bonus is found.
TEST_F(LevelTest, NextBonusIsTheFirstNewOne) {
  const LevelSet set = Fixtures("arcade.ini");
  struct Case {
    int level, next;
  };
  const Case cases[] = {{1, BONUS_X2}, {2, BONUS_QUAKE}, {3, 0}};
  for (const Case& c : cases) {
    GameState g;
    RecordingEvents ev;
    ASSERT_TRUE(LoadLevel(g, ev, set, c.level));
    EXPECT_EQ(g.nextBonusKind, c.next) << c.level;
  }
}

TEST_F(LevelTest, AMissingLevelPlaysLevelOne) {
  const LevelSet set = Fixtures("arcade.ini");
  GameState g;
  // The stored level is set to the missing one as well, to show that the fallback corrects the
  // record and not just the level being played. LAMP in the first slot identifies level 1, since
  // level 2 starts with TEA.
  g.record.currentLevel = 9;
  RecordingEvents ev;
  ASSERT_TRUE(LoadLevel(g, ev, set, 9));
  EXPECT_EQ(g.record.currentLevel, 1);
  EXPECT_EQ(g.levelNumber, 1);
  EXPECT_EQ(g.board.levelPieces[0], PIECE_LAMP);
}

TEST_F(LevelTest, OverlongPathsAreRefused) {
  const std::string ini = Scratch("long.ini");
  Write(ini, "[1]\nMAP=" + std::string(120, 'm') + ".map\nEND=10\ne1=LAMP\n[2]\nMAP=x\n" +
                 "BACK=" + std::string(130, 'b') + "\n");
  LevelSet set;
  std::snprintf(set.iniPath, sizeof set.iniPath, "%s", ini.c_str());
  GameState g;
  g.board.CellAt(0, 0).kind = CELL_DOUBLE;
  RecordingEvents ev;
  EXPECT_FALSE(LoadLevel(g, ev, set, 1));
  EXPECT_EQ(g.board.CellAt(0, 0).kind, CELL_DOUBLE) << "nothing was read";
  char out[kPathMax];
  // "data/levels/" has 12 characters, so 116 more make 128 and leave no room for the terminating
  // zero, while 115 make 127 and just fit. A refused join leaves an empty string, never a
  // shortened path that could name another file.
  EXPECT_FALSE(JoinPath(out, "data/levels/", std::string(116, 'a').c_str()));
  EXPECT_EQ(out[0], 0);
  EXPECT_TRUE(JoinPath(out, "data/levels/", std::string(115, 'a').c_str()));
  EXPECT_EQ(std::strlen(out), 127u);
}

// Every tuning value is kept in a range that makes sense; a value outside it is logged with
// its file, key and value, and the nearer bound is used.
TEST_F(LevelTest, TuningValuesOutsideTheirRangeUseTheBound) {
  // `field` reads the one setting a row is about. The lambdas capture nothing, so they convert to
  // plain function pointers and can stand in the table.
  struct Case {
    const char* key;
    const char* value;
    int32_t (*field)(const GameConfig&);
    int expected;
  };
  const auto radius = [](const GameConfig& c) { return c.bombBoomRadius; };
  const Case cases[] = {
      {"bomb_boom_radius", "100000", radius, kColumns - 1},
      {"bomb_boom_radius", "2147483647", radius, kColumns - 1},
      {"bomb_boom_radius", "-4", radius, 0},
      {"scores+", "-10", [](const GameConfig& c) { return c.scoresPlus; }, 0},
      {"scores_for_quake", "-5", [](const GameConfig& c) { return c.scoresFor[5]; }, 0},
      {"bonus_timer", "-1", [](const GameConfig& c) { return c.bonusTimer; }, 0},
      {"broom_timer", "-1000", [](const GameConfig& c) { return c.broomTimer; }, 0},
      {"tip_timer", "99999999", [](const GameConfig& c) { return c.tipTimer; }, 3600000},
      {"comb_4_broom", "-2", [](const GameConfig& c) { return c.comb4Broom; }, 0},
      {"easy_mode_%", "-100", [](const GameConfig& c) { return c.easyModePercent; }, 0},
      {"hard_mode_%", "1000", [](const GameConfig& c) { return c.hardModePercent; }, 99},
      {"hard_mode_%", "100", [](const GameConfig& c) { return c.hardModePercent; }, 99},
  };
  const std::string ini = Scratch("bounds.ini");
  for (const Case& c : cases) {
    // The cases share one path, so loaded resources are dropped before the file gets its new text.
    ResReset();
    Write(ini, std::string("[default]\n") + c.key + "=" + c.value + "\n");
    GameConfig config;
    const std::string log = Logged([&] { LoadGameConfig(config, ini.c_str()); });
    EXPECT_EQ(c.field(config), c.expected) << c.key << "=" << c.value;
    EXPECT_NE(log.find(ini), std::string::npos) << log;
    EXPECT_NE(log.find(std::string(c.key) + "=" + c.value), std::string::npos) << log;
    EXPECT_NE(log.find(std::to_string(c.expected) + " is used"), std::string::npos) << log;
    // The second search starts one character after the first hit and so finds only a further
    // warning. Without any warning npos + 1 wraps to 0 and this check would pass, but the three
    // searches above have already failed by then.
    EXPECT_EQ(log.find("WARNING", log.find("WARNING") + 1), std::string::npos)
        << "one warning per value: " << log;
  }
  // Values inside their ranges, the largest and smallest included, are used as written.
  ResReset();
  Write(ini, "[default]\nbomb_boom_radius=12\nhard_mode_%=99\neasy_mode_%=0\ntip_timer=0\n");
  GameConfig config;
  EXPECT_EQ(Logged([&] { LoadGameConfig(config, ini.c_str()); }).find("WARNING"),
            std::string::npos);
  EXPECT_EQ(config.bombBoomRadius, 12);
  EXPECT_EQ(config.hardModePercent, 99);
}

// A level's limit stays positive: a negative "END" and a hard percentage of 100 or more
// would leave a level without a limit (or one that never counts down).
TEST_F(LevelTest, LevelLimitsStayPositive) {
  // The map is complete on purpose: a short one would log its own warning and spoil the `warned`
  // column.
  Write(Scratch("limit.map"), std::string(143, '1'));
  struct Case {
    const char* defaults;
    const char* end;  // nullptr: no "END" at all
    int difficulty;
    int expected;
    bool warned;
  };
  // Hard with 1000 is first cut to 99 %, and 300 - 297 leaves 3. With a limit of 1, 99 % is 0.99
  // and drops to 0, so the limit stays 1 without any correction. Easy with -100 becomes 0 % and
  // changes nothing.
  const Case cases[] = {
      {"", "-300", DIFFICULTY_NORMAL, 1, true},
      {"", "0", DIFFICULTY_NORMAL, 1, true},
      {"", "300", DIFFICULTY_NORMAL, 300, false},
      {"hard_mode_%=1000\n", "300", DIFFICULTY_HARD, 3, true},  // 300 - 99 % of 300
      {"hard_mode_%=99\n", "1", DIFFICULTY_HARD, 1, false},
      {"easy_mode_%=-100\n", "300", DIFFICULTY_EASY, 300, true},
      {"", "1000000", DIFFICULTY_NORMAL, 100000, true},
      {"", nullptr, DIFFICULTY_NORMAL, 0, false},  // a level without a limit, as before
  };
  const std::string ini = Scratch("limit.ini");
  for (const Case& c : cases) {
    ResReset();
    std::string text = std::string("[default]\n") + c.defaults + "[1]\nMAP=limit.map\n";
    // With nullptr the key is left out altogether. That differs from "END=0": a missing key means
    // no limit and no warning, a written zero is raised to 1 and logged.
    if (c.end) text += std::string("END=") + c.end + "\n";
    Write(ini, text + "e1=LAMP\ne2=FAN\n");
    LevelSet set;
    std::snprintf(set.iniPath, sizeof set.iniPath, "%s", ini.c_str());
    std::snprintf(set.mapDir, sizeof set.mapDir, "%s", Scratch("").c_str());
    GameState g;
    g.difficulty = c.difficulty;
    RecordingEvents ev;
    bool loaded = false;
    // Both loads are captured together because either can log the warning: a percentage is
    // corrected with the configuration, the limit with the level.
    const std::string log = Logged([&] {
      LoadGameConfig(g.config, ini.c_str());
      loaded = LoadLevel(g, ev, set, 1);
    });
    const std::string name = std::string(c.defaults) + (c.end ? c.end : "no END");
    ASSERT_TRUE(loaded) << name;
    EXPECT_EQ(g.levelLimit, c.expected) << name;
    EXPECT_EQ(g.levelCounter, c.expected) << name;
    EXPECT_EQ(log.find("WARNING") != std::string::npos, c.warned) << name << ": " << log;
  }
}
