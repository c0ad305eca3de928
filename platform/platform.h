// The one interface between the game and the operating system.
//
// Two backends implement it: SDL2 (a real window, audio device, game controllers) and
// headless (no window, a virtual clock, input from a script, frames written to PNG on
// request). Code above this folder never includes an SDL header and cannot tell the two
// backends apart.
//
// Window messages use the classic desktop message numbers, key codes are virtual-key codes
// and mouse positions are packed x + y * 65536 in the 640 x 480 picture's coordinates: the
// translation from the backend's own events happens inside the backend and nowhere else.
#pragma once

#include <cstdint>
#include <string>

#include "base/codes.h"

namespace plat {

// The message numbers, their size kinds and mouse flags (base/codes.h), also by plat::.
using ::Msg;
using enum ::Msg;
using ::SizeKind;
using enum ::SizeKind;
using ::MouseFlags;
using enum ::MouseFlags;

struct Message {
  uint32_t msg = 0;
  uint32_t wparam = 0;
  uint32_t lparam = 0;
};

using WndProc = int32_t (*)(uint32_t msg, uint32_t wparam, uint32_t lparam);

enum class Backend { Sdl, Headless };

struct Options {
  Backend backend = Backend::Sdl;
  std::string script;           // the input script file to play (empty: none)
  std::string scriptText;       // a script given as text (tests); used when `script` is empty
  bool vsync = true;            // SDL: present in step with the display
  int scale = 0;                // SDL: initial window scale of the 640 x 480 picture, 0 = automatic
  int fullscreenOverride = -1;  // -1: as game.ini says, 0: windowed, 1: full screen
};

// Picks and starts the backend. A display or audio device that cannot be opened is logged
// and the game goes on (no display at all: a run without a window, as headless with no
// input). False only when the script cannot be read or has bad lines; InitError() tells
// why, and nothing has been started.
bool Init(const Options& options);
// Why Init failed: a bad script (the shell exits 2) or no display for a windowed run (exit 1).
enum class InitFailure { None, Script, NoDisplay };
InitFailure InitFailureKind();
// A windowed run refuses SDL's offscreen and dummy video drivers, which show nothing: the
// game would run unseen. Tests that need a window without a display set this variable to 1
// (docs/platform.md); nobody sets it by accident.
inline constexpr const char* kAllowHiddenDisplayVariable = "TEAHOUSE_TEST_ALLOW_NO_DISPLAY";
// The SDL backend is a library of its own (teahouse_platform_sdl), so that programs without
// a window (the level simulator, the rules' tests) link no SDL at all. A program that wants
// it calls UseSdlBackend() before Init; until then Backend::Sdl starts as a run without a
// display.
void UseSdlBackend();
const std::string& InitError();
void Shutdown();
Backend ActiveBackend();
const Options& ActiveOptions();

// ---- Window ---------------------------------------------------------------------------
// Positions and sizes are in logical units: desktop pixels divided by the window's scale
// (the SDL window shows the 640 x 480 picture magnified by a whole factor), so the game's
// placement rules work on the picture's own size whatever the magnification.
// Single instance: when a window of this name already runs (any process), asks it to come
// forward (minimise, restore) and returns true.
bool RaiseExistingInstance(const std::string& name);
void SetWndProc(WndProc proc);
// What the system does with a message the window procedure passes on: a close message
// destroys the window (or, when there is none, posts the quit message), Alt+F4 closes it.
// Returns 0.
int32_t DefWindowProc(uint32_t msg, uint32_t wparam, uint32_t lparam);
// Creates the one window with `title`, outer top-left corner (x, y) and a client area of
// clientW x clientH logical pixels. Returns false when no window could be made.
bool CreateMainWindow(const std::string& title, int x, int y, int clientW, int clientH);
// Where the window goes and comes back: what game.ini keeps, in desktop pixels whatever the
// scale, so a window keeps its place when the magnification changes.
struct WindowPlacement {
  int x = 0, y = 0;           // outer top-left corner, desktop pixels
  int width = 0, height = 0;  // client size in desktop pixels; 0: the picture's size x scale
  bool maximized = false;
};
// Creates the one window at `place`, hidden until the first frame is presented (so no empty
// or half-made window flashes up); clientW x clientH is the logical client size.
bool CreateMainWindow(const std::string& title, const WindowPlacement& place, int clientW,
                      int clientH);
// The window's place as a restored window: a maximised or full-screen window reports the
// corner and size it comes back to, and whether it was maximised.
WindowPlacement GetWindowPlacement();
// Desktop pixels per logical pixel (the picture's magnification); 1 without a window system.
int WindowScale();
// Destroys the window; the window procedure receives MSG_DESTROY. Safe when there is none.
void DestroyMainWindow();
bool HasMainWindow();
void ScreenSize(int& width, int& height);
void GetWindowPos(int& x, int& y);
void GetClientSize(int& width, int& height);  // logical size (the picture's size)
void SetWindowPos(int x, int y);
void SetClientSize(int width, int height);
void SetFullScreen(bool fullScreen);  // desktop full screen; never changes the display mode
bool IsFullScreen();
void MinimizeWindow();
void RestoreWindow();
void SetWindowIcon(const uint16_t* rgb565, const uint8_t* alpha, int width, int height);
void ShowSystemCursor(bool show);

// ---- Messages -------------------------------------------------------------------------
// Takes the next waiting message, if any. Headless: script input due at the current
// virtual time; when none is due and the script is waiting, advances the virtual clock by
// one frame and returns false (so the caller runs exactly one frame).
bool PeekMessage(Message& out);
void WaitMessage();  // blocks until a message is waiting
void DispatchMessage(const Message& message);
// Delivers a message to the window procedure at once and returns its result.
int32_t SendMessage(uint32_t msg, uint32_t wparam, uint32_t lparam);
void PostMessage(uint32_t msg, uint32_t wparam, uint32_t lparam);
void PostQuitMessage();

// ---- Time -----------------------------------------------------------------------------
uint64_t PerformanceCounter();
uint64_t PerformanceFrequency();
struct LocalTime {
  int year, month, day, hour, minute, second;
};
LocalTime GetLocalTime();
// Headless: the virtual clock passes the time at once (main thread only).
void SleepMs(uint32_t milliseconds);

// ---- Log --------------------------------------------------------------------------------
// Where the platform writes its notices (device failures, headless message boxes). The
// game registers its error log here; until then notices go to stderr.
using LogSink = void (*)(const char* text);
void SetLogSink(LogSink sink);

// ---- Notices --------------------------------------------------------------------------
// A blocking notice in a window; headless runs write it to the log instead.
void MessageBox(const char* text, const char* caption);

// ---- Presentation ---------------------------------------------------------------------
// Shows one finished frame: `width` x `height` RGB565 pixels, `pitch` bytes per row,
// scaled into the window keeping its aspect ratio. Headless: remembered for screenshots.
void Present(const uint16_t* pixels, int width, int height, int pitch);
// Start-up's loading frames. While on, frames do not wait for the display, and a frame
// presented while the window is still being made ready, or sooner than a display refresh
// after the last one shown, is kept but not shown (a later one shows a newer picture).
// Turning it off shows the last frame kept, and frames wait for the display again (unless
// --no-vsync). Every frame is still the last presented one for screenshots; headless runs
// see no difference.
void SetLoadingFrames(bool on);
// Writes the last presented frame to a PNG file. Returns false on failure.
bool SaveScreenshot(const std::string& path);

// ---- Joystick -------------------------------------------------------------------------
struct JoyState {
  uint32_t x = 0, y = 0, z = 0;
  uint32_t buttons = 0;
};
struct JoyCaps {
  uint32_t xMin = 0, xMax = 65535;
};
int JoystickCount();
bool JoystickRead(int id, JoyState& state);  // id 0 or 1
bool JoystickCaps(int id, JoyCaps& caps);

// ---- Audio ----------------------------------------------------------------------------
// Pulls interleaved signed 16-bit frames from the mixer. Called on the audio thread (SDL)
// or from the virtual clock (headless); it must not block, allocate or free.
using AudioFill = void (*)(int16_t* out, int frames, void* user);
// Opens the output at `rate` Hz with `channels` channels. False when there is no device.
bool AudioOpen(int rate, int channels, AudioFill fill, void* user);
void AudioClose();
void AudioPause(bool paused);
// Lowers the whole output to silence over `ms` milliseconds and waits until it is silent
// (the music and effects end softly instead of with a click); the output stays silent until
// it is closed. Nothing when no output is open or it is paused.
void AudioFadeOut(int ms);

// ---- Quitting -------------------------------------------------------------------------
// SIGINT and SIGTERM ask the game to close as the system's close would, whatever it is
// doing: the next PeekMessage returns a close message, a waiting WaitMessage returns, and a
// message box that is showing is taken down. True while such a request is not yet taken.
bool QuitSignalPending();

}  // namespace plat
