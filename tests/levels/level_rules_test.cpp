// Both level sets through the game's own level loader and gravity: every level loads on every
// difficulty without a warning, its board is sound, the win panel announces each bonus kind
// once, and pieces falling from the spawn cells fill every cell.
//
// The working directory holds a link "data" to the repository's data folder (see
// CMakeLists.txt), so the committed levels are what is checked; gerr.log lands beside it.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "base/log.h"
#include "game/driver.h"
#include "game/level.h"
#include "game/rules.h"
#include "tests/levels/map_checks.h"

namespace {

constexpr int kLevels = 40;

struct SetParam {
  const char* name;
  int gameType;
  const char* ini;
};
const SetParam kSets[] = {{"arcade", GAME_ARCADE, "data/levels/arcade.ini"},
                          {"puzzle", GAME_PUZZLE, "data/levels/puzzle.ini"}};

class RecordingEvents : public GameEvents {
 public:
  std::vector<std::string> backgrounds;
  bool LoadBackground(const char* path) override {
    backgrounds.push_back(path);
    return true;  // the pictures are generated at build time; their names are checked below
  }
};

std::string ReadLog() {
  LogReset();
  std::ifstream in("gerr.log", std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

levelcheck::Shape ShapeOf(const Board& b) {
  levelcheck::Shape s{};
  for (int i = 0; i < kCells; ++i) s[i] = {b.Cells()[i].kind, b.Cells()[i].lock};
  return s;
}

struct Loaded {
  GameState g;
  RecordingEvents ev;
  LevelSet set;
};

void Prepare(Loaded& l, const SetParam& p, int difficulty) {
  std::snprintf(l.set.iniPath, sizeof l.set.iniPath, "%s", p.ini);
  l.g.gameType = p.gameType;
  l.g.difficulty = difficulty;
  LoadGameConfig(l.g.config, p.ini);
  ResetGameState(l.g);
}

class LevelSetRules : public testing::TestWithParam<SetParam> {
 protected:
  void SetUp() override {
    std::remove("gerr.log");
    LogReset();
  }
};

TEST_P(LevelSetRules, EveryLevelLoadsOnEveryDifficultyWithoutAWarning) {
  for (int difficulty : {DIFFICULTY_EASY, DIFFICULTY_NORMAL, DIFFICULTY_HARD}) {
    for (int n = 1; n <= kLevels; ++n) {
      Loaded l;
      Prepare(l, GetParam(), difficulty);
      ASSERT_TRUE(LoadLevel(l.g, l.ev, l.set, n)) << "level " << n;
      EXPECT_EQ(l.g.levelNumber, n) << "level " << n << " fell back to level 1";
      EXPECT_GT(l.g.levelLimit, 0) << "level " << n;
      EXPECT_GT(l.g.board.cellsToClear, 0) << "level " << n;
      // Four or five different known kinds; only the last slot may stay empty.
      std::set<int> kinds(std::begin(l.g.board.levelPieces), std::end(l.g.board.levelPieces) - 1);
      EXPECT_EQ(kinds.size(), 4u) << "level " << n;
      EXPECT_FALSE(kinds.count(PIECE_NONE)) << "level " << n;
      const int last = l.g.board.levelPieces[4];
      EXPECT_TRUE(last == PIECE_NONE || !kinds.count(last)) << "level " << n;
      EXPECT_GE(DistinctLevelPieces(l.g.board), 4) << "level " << n;
      ASSERT_EQ(l.ev.backgrounds.size(), 1u);
      EXPECT_EQ(l.ev.backgrounds[0].rfind("data/bkgr/", 0), 0u);
    }
  }
  const std::string log = ReadLog();
  EXPECT_EQ(log.find("WARNING"), std::string::npos) << log;
}

TEST_P(LevelSetRules, LimitsGrowOnEasyAndShrinkOnHard) {
  for (int n = 1; n <= kLevels; ++n) {
    int limit[3];
    for (int d = 0; d < 3; ++d) {
      Loaded l;
      Prepare(l, GetParam(), d);
      ASSERT_TRUE(LoadLevel(l.g, l.ev, l.set, n));
      limit[d] = l.g.levelLimit;
    }
    EXPECT_GT(limit[DIFFICULTY_EASY], limit[DIFFICULTY_NORMAL]) << "level " << n;
    EXPECT_LT(limit[DIFFICULTY_HARD], limit[DIFFICULTY_NORMAL]) << "level " << n;
    EXPECT_GT(limit[DIFFICULTY_HARD], 0) << "level " << n;
  }
}

TEST_P(LevelSetRules, LoadedBoardsAreSound) {
  for (int n = 1; n <= kLevels; ++n) {
    Loaded l;
    Prepare(l, GetParam(), DIFFICULTY_NORMAL);
    ASSERT_TRUE(LoadLevel(l.g, l.ev, l.set, n));
    std::string all;
    for (const auto& p : levelcheck::CheckShape(ShapeOf(l.g.board))) all += p + "\n";
    EXPECT_TRUE(all.empty()) << "level " << n << ":\n" << all;
  }
}

// The win panel names the bonus kind the next level brings: over the set that is every kind
// exactly once, and nothing on the other levels (the last one included).
TEST_P(LevelSetRules, WinPanelAnnouncesEachBonusKindOnce) {
  std::vector<int> announced;
  for (int n = 1; n <= kLevels; ++n) {
    Loaded l;
    Prepare(l, GetParam(), DIFFICULTY_NORMAL);
    ASSERT_TRUE(LoadLevel(l.g, l.ev, l.set, n));
    if (l.g.nextBonusKind != 0) announced.push_back(l.g.nextBonusKind);
  }
  const std::multiset<int> got(announced.begin(), announced.end());
  const std::multiset<int> want = {BONUS_X2,     BONUS_X3,    BONUS_BOMB,     BONUS_MULTICOLOR,
                                   BONUS_RANDOM, BONUS_QUAKE, BONUS_TIME_MOVE};
  EXPECT_EQ(got, want);
}

// Pieces falling from the spawn cells, by the rules' own refill and gravity, come to rest in
// every free cell; once every lock is gone they fill the locked cells too.
TEST_P(LevelSetRules, FallingPiecesFillEveryCell) {
  for (int n = 1; n <= kLevels; ++n) {
    Loaded l;
    Prepare(l, GetParam(), DIFFICULTY_NORMAL);
    l.g.record.currentLevel = n;
    ASSERT_TRUE(StartLevel(l.g, l.ev, l.set, BoardArea{}, 1234u + n));
    Board& b = l.g.board;
    for (int pass = 0; pass < 2; ++pass) {
      if (pass == 1) {
        for (Cell& c : b.EditCells()) {
          c.lock = 0;
          if (IsPlayable(c)) c.piece = c.bonus = 0;
        }
      }
      int steps = 0;
      do {
        RefillSpawnCells(l.g);
      } while (ApplyGravity(l.g) && ++steps < 5000);
      ASSERT_LT(steps, 5000) << "level " << n << ": pieces never come to rest";
      for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
          const Cell& cell = b.CellAt(c, r);
          if (IsPlayable(cell)) {
            EXPECT_NE(cell.piece, 0) << "level " << n << (pass ? " unlocked" : "") << ": (" << c
                                     << ", " << r << ") stays empty";
          }
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Sets, LevelSetRules, testing::ValuesIn(kSets),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
