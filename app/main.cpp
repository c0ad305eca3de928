// The teahouse program.
#include <cstdio>

#include "app/cursor.h"
#include "app/level_start.h"
#include "app/placeholder.h"
#include "app/shell.h"
#include "app/shell_hooks.h"
#include "content/panel_hooks.h"
#include "content/resources.h"
#include "game/events.h"
#include "game/game.h"
#include "game/panels.h"
#include "game/screen_hooks.h"
#include "res/ini.h"
#include "snd/sound.h"
#include "snd/sound_device.h"
#include "ui/wnd.h"

namespace {

std::unique_ptr<UIWnd> FirstScreen() {
  // Until the menus exist the placeholder stands in for the first screen, and like it
  // starts the menu music.
  PlayMusic(IniGetString("data/sounds/snd.ini", "menu", "name"));
  auto screen = MakePlaceholderScreen();
  screen->SetFont(UIGetGlobals().menuFont.get());
  return screen;
}

// What the game screen asks of the layers above it.
void RegisterGameScreenHooks(GameScreenHooks& hooks) {
  hooks.setCursor = [](int picture) {
    const GameResources& r = Resources();
    if (picture == CURSOR_BROOM) {
      CursorSet(r.flyingBroom.get(), 0, -70);
    } else {
      CursorSet(r.mouseCursor[0].get(), 0, 0);
    }
  };
  hooks.mainMenu = [] { return FirstScreen(); };
}

// Each layer above the shell fills its start-up and shutdown steps here.
void RegisterLayerHooks(ShellHooks& hooks, const ShellOptions& options) {
  hooks.soundInit = [] {
    sndInit();
    // The player's volumes arrive with the profiles; until then the fresh-player values.
    SetChannelVolume(1.0f, 0);
    SetChannelVolume(0.7f, 1);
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
  hooks.initGameData = [] { LoadGameResources(); };
  hooks.releaseGameData = [] { ReleaseGameResources(); };
  // A fresh player's style is 1, which picks the first pointer.
  hooks.cursorSprite = []() -> Sprite* { return Resources().mouseCursor[0].get(); };
  const int level = options.level, type = options.gameType, difficulty = options.difficulty;
  hooks.createFirstScreen = [level, type, difficulty]() -> std::unique_ptr<UIWnd> {
    if (level > 0) return MakeLevelStartScreen(level, type, difficulty);
    return FirstScreen();
  };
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
  RegisterGameScreenHooks(GetGameScreenHooks());
  RegisterPanelHooks(GetPanelHooks());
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
