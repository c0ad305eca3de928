// Where the menus meet the game screen and the roll-out panels.
#include <cstring>

#include "menus/profiles.h"
#include "menus/screens.h"

std::unique_ptr<UIWnd> MakeGameScreen() {
  return nullptr;
}

void OpenConfirmPanel(UIWnd*, const char*, int) {}

void OpenErrorPanel(UIWnd*, const char*) {}

void OpenNamePanel(UIWnd*) {}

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
