// Where the menus meet the game screen and the roll-out panels.
#include <cstring>

#include "menus/menu_hooks.h"
#include "menus/profiles.h"
#include "menus/screens.h"

std::unique_ptr<UIWnd> MakeGameScreen() {
  return nullptr;
}

namespace {

void OpenPanel(UIWnd* owner, const char* preset, int mode) {
  if (GetMenuHooks().openPanel) GetMenuHooks().openPanel(owner, preset, mode);
}

}  // namespace

void OpenConfirmPanel(UIWnd* owner, const char* preset, int mode) {
  OpenPanel(owner, preset, mode);
}

void OpenErrorPanel(UIWnd* owner, const char* preset) {
  OpenPanel(owner, preset, 0);
}

void OpenNamePanel(UIWnd* owner) {
  if (GetMenuHooks().openPanel) {
    GetMenuHooks().openPanel(owner, kNamePanelPreset, 0);
  } else {
    // Without the panels a first start still needs a way to a name: the player list.
    OpenOnTop(std::make_unique<UIPlayerMenu>());
  }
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
