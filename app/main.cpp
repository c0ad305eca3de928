// The teahouse program.
#include <cstdio>

#include "app/cursor.h"
#include "app/level_start.h"
#include "app/shell.h"
#include "app/shell_hooks.h"
#include "content/panel_hooks.h"
#include "content/resources.h"
#include "game/events.h"
#include "game/game.h"
#include "game/panels.h"
#include "game/screen_hooks.h"
#include "game/state.h"
#include "menus/menu_hooks.h"
#include "menus/profiles.h"
#include "menus/screens.h"
#include "res/ini.h"
#include "snd/sound.h"
#include "snd/sound_device.h"
#include "ui/wnd.h"

namespace {

// Whether `screen` is the newest screen of the root (the one that is updated).
bool IsTopScreen(const UIWnd* screen) {
  const UIWnd* root = Shell().root.get();
  return root && root->ChildCount() > 0 && root->Child(root->ChildCount() - 1) == screen;
}

// What the game screen asks of the layers above it. A run started straight into a level
// (`--level`) plays with a player that is never saved and ends with its game screen: it
// gets only the pointer.
void RegisterGameScreenHooks(GameScreenHooks& hooks, bool straightIntoLevel) {
  hooks.setCursor = [](int picture) {
    if (picture == CURSOR_BROOM) {
      CursorSet(Resources().flyingBroom.get(), 0, -70);
    } else {
      CursorSet(PlayerCursorSprite(), 0, 0);
    }
  };
  if (straightIntoLevel) return;
  hooks.mainMenu = [] { return std::unique_ptr<UIWnd>(std::make_unique<UIMainMenu>()); };
  hooks.gameMenu = [] { return std::unique_ptr<UIWnd>(std::make_unique<UIGameMenu>()); };
  hooks.scoreTable = [] { return OpenScores(User().gameType, true); };
  // The game is always the one of the player's current game type and difficulty.
  hooks.storeRecord = [](const PlayerRecord& record, int, int) { KeepGameRecord(record); };
  hooks.musicVolume = [] { return User().musicVolume; };
}

// Each layer above the shell fills its start-up and shutdown steps here.
void RegisterLayerHooks(ShellHooks& hooks, const ShellOptions& options) {
  const bool straightIntoLevel = options.level > 0;
  if (!straightIntoLevel) {
    hooks.loadUserInfo = [] { LoadUserInfo(nullptr); };
    // The last step of releasing the resource set keeps the run's settings and records.
    SetSaveProfileHook([] { SaveUserInfo(User().currentPlayer); });
  }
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
  hooks.releaseGameData = [] { ReleaseGameResources(); };
  hooks.cursorSprite = [] { return PlayerCursorSprite(); };
  GetMenuHooks().setCursor = [](Sprite* sprite) { CursorSet(sprite, 0, 0); };
  const int level = options.level, type = options.gameType, difficulty = options.difficulty;
  hooks.createFirstScreen = [level, type, difficulty]() -> std::unique_ptr<UIWnd> {
    if (level > 0) return MakeLevelStartScreen(level, type, difficulty);
    return std::make_unique<UIFirstMenu>();
  };
  hooks.setLoadingProgress = [](float fraction) { SetLoadingProgress(fraction); };
  // F11 or Alt+Enter: the player's screen mode follows, and an open options screen shows it.
  hooks.screenModeChanged = [](int fullScreenFlag) {
    const int mode = fullScreenFlag & 1;
    User().screenMode = mode;
    const UIWnd* root = Shell().root.get();
    for (int i = 0; root && i < root->ChildCount(); ++i) {
      if (auto* options = dynamic_cast<UIOptionsMenu*>(root->Child(i))) {
        if (UIWnd* widget = options->FindChild("scrmode")) widget->SetFocus(mode, 0);
      }
    }
  };
  hooks.removeAllScreens = [] { ShowScreen(nullptr); };
  GetMenuHooks().root = [] { return Shell().root.get(); };
  // The typed level commands: "qzskip" (0) moves on to the next level; the others are the
  // game commands of the same code.
  hooks.levelCommand = [](int command) {
    Game* game = CurrentGame();
    if (!game) return;
    if (command == 0) {
      game->SkipLevel();
    } else {
      game->Command(command);
    }
  };
  RegisterGameScreenHooks(GetGameScreenHooks(), straightIntoLevel);

  PanelHooks& panels = GetPanelHooks();
  panels.quitGame = [] { ShowScreen(std::make_unique<UILastMenu>()); };
  panels.closePanel = [](UIWnd* panel) { CloseScreen(panel, nullptr); };
  panels.playerExists = [](const char* name) { return PlayerExists(name); };
  panels.createPlayer = [](const char* name) { CreatePlayer(name); };
  panels.offerBestTotal = [](int totalScore) {
    if (totalScore > User().bestScore) User().bestScore = totalScore;
  };
  // The win panel's "playnextlev" and the defeat panel's "play_again" act on the game in
  // play.
  RegisterPanelHooks(panels);
  // Back to the main menu: the defeat panel sits on the game screen, which replaces itself
  // after its step; the abort question sits on the pause menu above a game screen that is
  // not updated, so the screens are replaced at once.
  panels.toMainMenu = [] {
    Game* game = CurrentGame();
    if (game && IsTopScreen(game)) {
      game->Command(6);
    } else {
      ShowScreen(std::make_unique<UIMainMenu>());
    }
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
  RegisterLayerHooks(GetShellHooks(), options);
  return RunGame(options);
}
