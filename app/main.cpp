// The teahouse program.
#include <cstdio>

#include "app/placeholder.h"
#include "app/shell.h"
#include "app/shell_hooks.h"
#include "content/resources.h"
#include "res/ini.h"
#include "snd/sound.h"
#include "snd/sound_device.h"
#include "ui/wnd.h"

namespace {

// Each layer above the shell fills its start-up and shutdown steps here.
void RegisterLayerHooks(ShellHooks& hooks) {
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
  hooks.createFirstScreen = [] {
    // Until the menus exist the placeholder stands in for the first screen, and like it
    // starts the menu music.
    PlayMusic(IniGetString("data/sounds/snd.ini", "menu", "name"));
    return MakePlaceholderScreen();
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
