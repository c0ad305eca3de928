#include "game/level.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "base/log.h"
#include "res/file.h"
#include "res/ini.h"
#include "tests/game/fixture.h"

// These tests run beside a link to the source tree's tests/ (the fixture level sets are read
// by relative paths, as the game reads data/levels/); files they write go to the build tree.
namespace {

std::string Scratch(const char* name) {
  return std::string(TEAHOUSE_BINARY_DIR) + "/rules_test_" + name;
}

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

LevelSet Fixtures(const char* ini) {
  LevelSet set;
  std::snprintf(set.iniPath, sizeof set.iniPath, "tests/game/fixtures/%s", ini);
  std::snprintf(set.mapDir, sizeof set.mapDir, "tests/game/fixtures/");
  return set;
}

class LevelTest : public ::testing::Test {
 protected:
  void SetUp() override { ResReset(); }
  void TearDown() override { ResReset(); }
};

const std::string kRow = "0111111111110";

}  // namespace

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
  EXPECT_EQ(std::memcmp(a.board.cells, b.board.cells, sizeof a.board.cells), 0);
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

TEST_F(LevelTest, ElevenTrashCharactersRecordTenPositions) {
  Write(Scratch("trash.map"), "ttttttttttt");
  GameState g;
  ASSERT_TRUE(LoadMap(g, Scratch("trash.map").c_str()));
  EXPECT_EQ(g.board.cellsToClear, 11);
  for (int i = 0; i < kTrashSlots; ++i) EXPECT_EQ(g.board.trashPositions[i], (CellPos{i, 0}));
  EXPECT_EQ(g.board.CellAt(10, 0).kind, CELL_NORMAL);
}

TEST_F(LevelTest, CharactersBeyondTheBoardAreIgnored) {
  Write(Scratch("long.map"), std::string(143, '1') + std::string(500, 'Z') + "tt");
  GameState g;
  ASSERT_TRUE(LoadMap(g, Scratch("long.map").c_str()));
  EXPECT_EQ(g.board.cellsToClear, 143);
  EXPECT_EQ(g.board.CellAt(12, 10).lock, 0);
  EXPECT_FALSE(g.board.trashPositions[0].IsSet());
}

TEST_F(LevelTest, AShortMapLoadsWithAWarningAndHolesForTheRest) {
  Write(Scratch("short.map"), std::string(130, '1'));
  // The log goes to the working directory: use a private one, so that no other test
  // process writing its own log at the same time can mix with this one.
  const std::filesystem::path old = std::filesystem::current_path();
  const std::filesystem::path dir = Scratch(("log-" + std::to_string(::getpid())).c_str());
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  LogReset();
  GameState g;
  const bool loaded = LoadMap(g, Scratch("short.map").c_str());
  LogReset();
  std::ifstream in("gerr.log", std::ios::binary);
  const std::string log(std::istreambuf_iterator<char>(in), {});
  in.close();
  std::filesystem::current_path(old);
  std::filesystem::remove_all(dir);

  ASSERT_TRUE(loaded);
  EXPECT_EQ(g.board.cellsToClear, 130);
  EXPECT_EQ(g.board.CellAt(12, 10).kind, CELL_HOLE);
  EXPECT_NE(log.find("130 of 143 cells given"), std::string::npos) << log;
}

TEST_F(LevelTest, MissingMapLeavesTheBoardAlone) {
  GameState g;
  g.board.CellAt(3, 3).kind = CELL_DOUBLE;
  EXPECT_FALSE(LoadMap(g, Scratch("none.map").c_str()));
  EXPECT_EQ(g.board.CellAt(3, 3).kind, CELL_DOUBLE);
}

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
  c.hardModePercent = 25;
  EXPECT_EQ(AdjustedLimit(150, DIFFICULTY_HARD, c), 113);  // 150 - 37
}

TEST_F(LevelTest, LoadsAFixtureLevel) {
  const LevelSet set = Fixtures("arcade.ini");
  struct Case {
    int difficulty, limit;
  };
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
  EXPECT_FALSE(JoinPath(out, "data/levels/", std::string(116, 'a').c_str()));
  EXPECT_EQ(out[0], 0);
  EXPECT_TRUE(JoinPath(out, "data/levels/", std::string(115, 'a').c_str()));
  EXPECT_EQ(std::strlen(out), 127u);
}
