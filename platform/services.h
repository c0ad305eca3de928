// Inside the platform layer: the backend interface behind the free functions of
// platform.h. Every service has a null implementation here, so a backend overrides only
// what it really offers and headless runs are not a special case of the game.
#pragma once

#include <cstdarg>
#include <deque>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace plat {

class Services {
 public:
  virtual ~Services() = default;

  // Window
  virtual bool RaiseExistingInstance(const std::string&) { return false; }
  virtual bool CreateMainWindow(const std::string&, int, int, int, int) { return false; }
  virtual bool CreatePlacedWindow(const std::string&, const WindowPlacement&, int, int) {
    return false;
  }
  virtual WindowPlacement GetWindowPlacement() { return {}; }
  virtual int WindowScale() { return 1; }
  virtual void DestroyMainWindow() {}
  virtual bool HasMainWindow() { return false; }
  virtual void ScreenSize(int& width, int& height) { width = 1920, height = 1080; }
  virtual void GetWindowPos(int& x, int& y) { x = y = 0; }
  virtual void GetClientSize(int& width, int& height) { width = 640, height = 480; }
  virtual void SetWindowPos(int, int) {}
  virtual void SetClientSize(int, int) {}
  virtual void SetFullScreen(bool) {}
  virtual bool IsFullScreen() { return false; }
  virtual void MinimizeWindow() {}
  virtual void RestoreWindow() {}
  virtual void SetWindowIcon(const uint16_t*, const uint8_t*, int, int) {}
  virtual void ShowSystemCursor(bool) {}

  // Messages: the backend fills the queue from its own events.
  virtual bool PeekMessage(Message& out) { return PopQueued(out); }
  virtual void WaitMessage() {}

  // Time
  virtual uint64_t PerformanceCounter();
  virtual uint64_t PerformanceFrequency();
  virtual void SleepMs(uint32_t milliseconds);

  virtual void MessageBox(const char* text, const char* caption);

  // Presentation: every backend keeps the last frame for screenshots.
  virtual void Present(const uint16_t* pixels, int width, int height, int pitch);
  virtual void SetLoadingFrames(bool) {}
  virtual bool SaveScreenshot(const std::string& path);

  virtual int JoystickCount() { return 0; }
  virtual bool JoystickRead(int, JoyState&) { return false; }
  virtual bool JoystickCaps(int, JoyCaps&) { return false; }

  virtual bool AudioOpen(int, int, AudioFill, void*) { return false; }
  virtual void AudioClose() {}
  virtual void AudioPause(bool) {}
  virtual void AudioFadeOut(int) {}

  // Shared by the backends.
  std::deque<Message> queue;
  bool PopQueued(Message& out);
  void Post(uint32_t msg, uint32_t wparam, uint32_t lparam) {
    queue.push_back({msg, wparam, lparam});
  }

  struct Frame {
    std::vector<uint16_t> pixels;  // tightly packed rows
    int width = 0, height = 0;
  };
  Frame lastFrame;
};

// A quit signal arrived and has not been taken as a close message yet.
bool QuitSignalPending();
// Takes the pending quit signal (true once per request).
bool TakeQuitSignal();

// The procedure registered by the game; 0 when none is registered.
int32_t CallWndProc(uint32_t msg, uint32_t wparam, uint32_t lparam);

// The platform's own notices (device failures, script errors): to the registered log sink,
// or to stderr when none is registered yet.
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace plat
