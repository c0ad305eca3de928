// Every level can be won: the simulator's bot plays it on easy with a few seeds and must win at
// least once. (How often it wins, per difficulty, is the business of docs/levels.md.)
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/level.h"
#include "tools/sim/headless.h"

namespace {

struct LevelParam {
  const char* ini;
  int gameType;
  int level;
};

std::vector<LevelParam> AllLevels() {
  std::vector<LevelParam> all;
  for (int n = 1; n <= kLastLevel; ++n) all.push_back({"data/levels/arcade.ini", GAME_ARCADE, n});
  for (int n = 1; n <= kLastLevel; ++n) all.push_back({"data/levels/puzzle.ini", GAME_PUZZLE, n});
  return all;
}

class LevelWinnable : public testing::TestWithParam<LevelParam> {};

TEST_P(LevelWinnable, BotWinsOnEasy) {
  const LevelParam& p = GetParam();
  HeadlessSetup setup;
  std::snprintf(setup.set.iniPath, sizeof setup.set.iniPath, "%s", p.ini);
  std::snprintf(setup.set.mapDir, sizeof setup.set.mapDir, "%s", "data/levels/");
  setup.gameType = p.gameType;
  setup.difficulty = DIFFICULTY_EASY;
  LoadGameConfig(setup.config, p.ini);
  setup.area = LoadBoardArea();
  // A player who sees the best move and makes it at once: this asks whether the level can be
  // won at all, not how often.
  BotOptions bot;
  bot.thinkMinSteps = 10;
  bot.thinkMaxSteps = 20;
  bot.randomPercent = 0;
  std::string tried;
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    const RunResult r = PlayLevelWithBot(setup, p.level, seed, bot);
    if (r.outcome == OUTCOME_WIN) return;
    tried += " seed " + std::to_string(seed) + ": " + OutcomeName(r.outcome) +
             (r.noMoreMoves ? " (no more moves)" : "") + ", " + std::to_string(r.unitsUsed) + "/" +
             std::to_string(r.levelLimit) + " used;";
  }
  ADD_FAILURE() << p.ini << " level " << p.level << " never won:" << tried;
}

INSTANTIATE_TEST_SUITE_P(Sets, LevelWinnable, testing::ValuesIn(AllLevels()), [](const auto& info) {
  return std::string(info.param.gameType == GAME_ARCADE ? "arcade" : "puzzle") +
         std::to_string(info.param.level);
});

}  // namespace
