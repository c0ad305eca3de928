// Where the menus meet the game screen and the roll-out panels.
#include <cstring>

#include "content/rollout.h"
#include "game/game.h"
#include "game/session.h"
#include "menus/profiles.h"
#include "menus/screens.h"

std::unique_ptr<UIWnd> MakeGameScreen() {
  // The game starts from the player's record of the chosen game type and difficulty, as
  // the menus left it (level, score and brooms).
  const UserInfo& u = User();
  PlayerRecord record;
  record.totalScore = u.totalScore;
  record.brooms = u.brooms;
  record.currentLevel = u.currentLevel;
  record.highestLevel = u.highestLevel;
  BeginGame(u.gameType, u.difficulty, record);
  return CreateGame();
}

void KeepGameRecord(const PlayerRecord& record) {
  UserInfo& u = User();
  u.totalScore = record.totalScore;
  u.brooms = record.brooms;
  u.currentLevel = record.currentLevel;
  u.highestLevel = record.highestLevel;
  // The run's fields are kept in the record of this game type and difficulty.
  Progress& p = u.Record();
  p.map = u.currentLevel;
  p.topMap = u.highestLevel;
  p.scores = u.totalScore;
  p.broomCount = u.brooms;
  SaveUserInfo(u.currentPlayer);
}

void OpenConfirmPanel(UIWnd* owner, const char* preset, int mode) {
  OpenOnTop(std::make_unique<CExitRollOut>(owner, preset, mode));
}

void OpenErrorPanel(UIWnd* owner, const char* preset) {
  OpenOnTop(std::make_unique<CErrorRollOut>(owner, preset));
}

void OpenNamePanel(UIWnd* owner) {
  OpenOnTop(std::make_unique<CEnterYourNameRollOut>(owner));
}

bool CreatePlayer(const char* name) {
  if (!IsStorablePlayerName(name) || PlayerExists(name)) return false;
  UserInfo& u = User();
  std::strncpy(u.currentPlayer, name, sizeof u.currentPlayer - 1);
  u.currentPlayer[sizeof u.currentPlayer - 1] = '\0';
  ResetUserInfo();
  SaveUserInfo(u.currentPlayer);
  ApplyUserInfo();
  UpdateWelcomeText();
  return true;
}
