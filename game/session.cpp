/*
 * Keeps the program's one GameSession in a function-local static that every accessor reaches
 * through Storage(), and points it at a chosen game in BeginGame.
 */
#include "game/session.h"

#include <cstdio>

#include "game/level.h"

namespace {

GameSession& Fresh(GameSession& s) {
  s = GameSession{};
  s.state.tutorialPassed = false;  // once per run: the first visit of level 1 shows it
  std::snprintf(s.sets[GAME_PUZZLE].iniPath, sizeof s.sets[GAME_PUZZLE].iniPath, "%s",
                "data/levels/puzzle.ini");
  return s;
}

GameSession& Storage() {
  static GameSession s;
  // Runs Fresh only on the first call, so a session nobody reset still has the tutorial flag and
  // puzzle path that differ from the struct's defaults.
  static const bool fresh = (Fresh(s), true);
  (void)fresh;
  return s;
}

}  // namespace

GameSession& Session() {
  return Storage();
}

void ResetSession() {
  Fresh(Storage());
}

void BeginGame(int gameType, int difficulty, const PlayerRecord& record) {
  GameSession& s = Session();
  GameState& g = s.state;
  // Any type but puzzle becomes arcade, which keeps the index into sets at 0 or 1 below.
  g.gameType = gameType == GAME_PUZZLE ? GAME_PUZZLE : GAME_ARCADE;
  g.difficulty =
      difficulty < DIFFICULTY_EASY || difficulty > DIFFICULTY_HARD ? DIFFICULTY_NORMAL : difficulty;
  g.record = record;
  g.brooms = record.brooms;
  LoadGameConfig(g.config, s.sets[g.gameType].iniPath);
  s.area = LoadBoardArea();
}

const LevelSet& SessionLevelSet() {
  const GameSession& s = Session();
  return s.sets[s.state.gameType == GAME_PUZZLE ? GAME_PUZZLE : GAME_ARCADE];
}
