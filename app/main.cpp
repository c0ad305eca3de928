// The teahouse program.
#include <cstdio>

#include "app/cursor.h"
#include "app/shell.h"
#include "app/shell_hooks.h"
#include "content/panel_hooks.h"
#include "content/resources.h"
#include "menus/menu_hooks.h"
#include "menus/profiles.h"
#include "menus/screens.h"
#include "res/ini.h"
#include "snd/sound.h"
#include "snd/sound_device.h"
#include "ui/wnd.h"

namespace {

// Each layer above the shell fills its start-up and shutdown steps here.
void RegisterLayerHooks(ShellHooks& hooks) {
  hooks.loadUserInfo = [] { LoadUserInfo(nullptr); };
  // The player's volumes and screen mode; the display starts here.
  hooks.applyUserInfo = [](int fullScreenFlag) { ApplyUserInfoAtStart(fullScreenFlag); };
  hooks.soundInit = [] {
    sndInit();
    UISetSoundPlayer(PlayTransitionSoundByName);
  };
  hooks.soundShutdown = [] { SoundShutdown(); };
  hooks.soundActivity = [](bool active) {
    if (active) {
      ResumeAllSounds();
    } else {
      PauseAllSounds();
    }
  };
  hooks.soundDebugDump = [] { sndDBGOut(); };
  hooks.initGameData = [] {
    LoadGameResources();
    SelectPieceStyle(User().bubbles);
  };
  // The last step of releasing the resource set keeps the run's settings and records.
  SetSaveProfileHook([] { SaveUserInfo(User().currentPlayer); });
  hooks.releaseGameData = [] { ReleaseGameResources(); };
  hooks.cursorSprite = [] { return PlayerCursorSprite(); };
  GetMenuHooks().setCursor = [](Sprite* sprite) { CursorSet(sprite, 0, 0); };
  hooks.createFirstScreen = [] { return std::unique_ptr<UIWnd>(std::make_unique<UIFirstMenu>()); };
  hooks.setLoadingProgress = [](float fraction) { SetLoadingProgress(fraction); };
  hooks.removeAllScreens = [] { ShowScreen(nullptr); };
  GetMenuHooks().root = [] { return Shell().root.get(); };

  PanelHooks& panels = GetPanelHooks();
  panels.toMainMenu = [] { ShowScreen(std::make_unique<UIMainMenu>()); };
  panels.quitGame = [] { ShowScreen(std::make_unique<UILastMenu>()); };
  panels.closePanel = [](UIWnd* panel) { CloseScreen(panel, nullptr); };
  panels.playerExists = [](const char* name) { return PlayerExists(name); };
  panels.createPlayer = [](const char* name) { CreatePlayer(name); };
  panels.offerBestTotal = [](int totalScore) {
    if (totalScore > User().bestScore) User().bestScore = totalScore;
  };
}

}  // namespace

int main(int argc, char** argv) {
  ShellOptions options;
  std::string error;
  if (!ParseCommandLine(argc, argv, options, error)) {
    std::fprintf(stderr, "teahouse: %s\n%s", error.c_str(), UsageText());
    return 2;
  }
  if (options.help) {
    std::fputs(UsageText(), stdout);
    return 0;
  }
  RegisterLayerHooks(GetShellHooks());
  return RunGame(options);
}
