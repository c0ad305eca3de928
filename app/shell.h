// The program's outermost control: the entry steps, start-up, the fixed-step main loop,
// the window procedure and shutdown.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/frame_step.h"
#include "gfx/font.h"
#include "platform/platform.h"

class UIWnd;

struct ShellState {
  // Section "main" of game.ini.
  std::string name;  // window title and single-instance key; empty: no window
  int x = 0, y = 0, xs = 0, ys = 0;
  int alwaysActive = 0;
  int minimize = 0;    // > 0: minimise on deactivation; -1 while minimised by the game
  int fullScreen = 0;  // game.ini's FullScreen (the display starts with it)
  // The window's size in desktop pixels when the player resized it (0: the scale's) and
  // whether it was maximised; written back only when game.ini has them or they matter.
  int windowWidth = 0, windowHeight = 0;
  bool maximized = false;
  bool placementKeysRead = false;
  int active = 1;
  // The pointer is over the picture: the game's cursor is drawn only then (the system
  // cursor shows everywhere else).
  bool pointerOnPicture = false;
  FrameAccumulator frame;
  std::unique_ptr<UIWnd> root;
  FontRef gameFont;
  FontRef menuFont;
  FontRef digitsFont;
  FontRef welcomeFont;
  FontRef comboFont;
  float loadingProgress = 0.0f;
  // The frame-rate overlay (a debug aid, off unless --fps is given).
  bool fpsOverlay = false;
  int fpsCounter = 0;
  int fpsRate = 0;
  int fpsLastMs = 0;
  // TEAHOUSE_FIRST_FRAME_MARK=1: the start-up benchmark's mark (see kFirstFrameMarkVariable).
  bool firstFrameMark = false;
  bool loadingFrames = false;  // start-up's frames, until the main loop's first (plat::)
};

ShellState& Shell();
// Drops the root and every other shell state (tests).
void ShellReset();

struct ShellOptions {
  plat::Options platform;
  int fullScreen = -1;  // -1 as game.ini says, 0 windowed, 1 full screen
  bool fps = false;
  bool help = false;
  // --level N: straight into level N (1-40) of --type (0 arcade, 1 puzzle) at
  // --difficulty (0 easy, 1 normal, 2 hard), with a player that is never saved.
  int level = 0;
  int gameType = 0;
  int difficulty = 1;
  // --data DIR: the folder that holds the data tree to play (app/file_locations.h).
  std::string dataFolder;
};
// Reads the command line. False with `error` set for an unknown or malformed option.
bool ParseCommandLine(int argc, const char* const* argv, ShellOptions& out, std::string& error);
const char* UsageText();

// The whole run; returns the process's exit status.
int RunGame(const ShellOptions& options);

void StartUp();
int FrameTick();
void ShutDown();
void MessageLoop();
int32_t WndProc(uint32_t msg, uint32_t wparam, uint32_t lparam);
void DispatchEvent(int code, int key, int32_t param);
// The loading-progress step between start-up steps (the hook, or the plain step).
void ShellLoadingProgress(float fraction);
// Switches between window and full screen as the options screen does (F11, Alt+Enter) and
// tells the layers above (ShellHooks::screenModeChanged).
void ToggleFullScreen();
// The data tree the game needs (data/ under the content root, base/file_roots.h): empty
// when it is there, else the message that says what is missing, where the game looked
// (`folder`) and how to build it.
std::string MissingDataMessage(const std::string& folder);
// With this variable set to 1 the game writes "first frame after N ms" (N: the game's own
// timer) on standard output once the first frame of the main loop, with everything loaded,
// is presented, and then closes as a player's close would. The start-up benchmark
// (bench/app) times a start with it; players never set it.
inline constexpr const char* kFirstFrameMarkVariable = "TEAHOUSE_FIRST_FRAME_MARK";
// Decides where the run's content and the player's files are (app/file_locations.h) and
// points the file layers there; a first start in the per-user folder gets its game.ini.
// Returns the folder the content is looked for in.
std::string SetUpFileLocations(const ShellOptions& options);
// How long the music and effects take to fade out when the game closes.
inline constexpr int kQuitFadeMs = 40;
