// The start-up and shutdown steps that belong to the layers above the shell. Each layer
// fills its entries (from RegisterLayerHooks in app/main.cpp); an empty entry does nothing,
// except where a comment gives the plain behaviour the shell falls back on.
#pragma once

#include <functional>
#include <memory>

class UIWnd;
struct Sprite;

struct ShellHooks {
  // The loading picture between start-up steps. Empty: the shell's plain step (update the
  // root with the elapsed milliseconds, draw it, present).
  std::function<void(float fraction)> setLoadingProgress;
  std::function<void()> loadUserInfo;    // player profiles
  std::function<void()> readGameConfig;  // game tuning
  // The current player's settings; starts the display with grInit(640, 480, 16, flag) where
  // flag is the given full-screen flag (game.ini's FullScreen, or the command line's
  // choice) with bit 0 set or cleared by the player's screen mode. When the command line
  // chose the mode (plat::ActiveOptions().fullscreenOverride >= 0), keep bit 0 as given:
  // it holds for that run. Empty: grInit with the flag as given.
  std::function<void(int fullScreenFlag)> applyUserInfo;
  std::function<void()> soundInit;  // the sound device
  // The first screen. Empty: a plain placeholder screen that leaves on Escape.
  std::function<std::unique_ptr<UIWnd>()> createFirstScreen;
  std::function<void()> initGameData;  // the game's resource set
  // The cursor picture for the current player. Empty or null: no game cursor.
  std::function<Sprite*()> cursorSprite;
  // Removes every screen from the root. Empty: the shell removes the root's children.
  std::function<void()> removeAllScreens;
  std::function<void()> releaseGameData;  // the resource set; saves the current profile
  std::function<void()> soundShutdown;
  std::function<void(bool active)> soundActivity;  // pause (false) or resume (true)
  std::function<void()> soundDebugDump;            // the typed word "wavtracer"
  // The typed level commands: 0 next level, 1 restart, 2 lose, 3 win, 4 add a broom.
  std::function<void(int command)> levelCommand;
  // The screen mode changed outside the options screen (F11, Alt+Enter): the display's
  // full-screen flag (grGetFullScreen) now holds `fullScreenFlag`. The options screen
  // follows it here (its mode widget, the player's setting).
  std::function<void(int fullScreenFlag)> screenModeChanged;
};

ShellHooks& GetShellHooks();
void ResetShellHooks();
