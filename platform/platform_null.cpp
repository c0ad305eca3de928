// Temporary null services so that every layer links while the backends are written.
#include <chrono>
#include <ctime>
#include <thread>

#include "platform/platform.h"

namespace plat {
namespace {
// The one piece of state in these services. Until Init it holds the defaults of Options.
Options g_options;
}

// Succeeds whatever it is given: the options are stored for ActiveOptions and a script named in
// them is not opened.
bool Init(const Options& options) {
  g_options = options;
  return true;
}
void Shutdown() {}
Backend ActiveBackend() { return g_options.backend; }
const Options& ActiveOptions() { return g_options; }
bool RaiseExistingInstance(const std::string&) { return false; }
void SetWndProc(WndProc) {}
// Agrees with HasMainWindow, which stays false, so callers take their path for a run without a
// window.
bool CreateMainWindow(const std::string&, int, int, int, int) { return false; }
void DestroyMainWindow() {}
bool HasMainWindow() { return false; }
// Fixed, non-zero sizes, so placement arithmetic in a caller has something to work with.
void ScreenSize(int& width, int& height) { width = 1920, height = 1080; }
void GetWindowPos(int& x, int& y) { x = y = 0; }
void GetClientSize(int& width, int& height) { width = 640, height = 480; }
void SetWindowPos(int, int) {}
void SetClientSize(int, int) {}
void SetFullScreen(bool) {}
bool IsFullScreen() { return false; }
void MinimizeWindow() {}
void RestoreWindow() {}
void SetWindowIcon(const uint16_t*, const uint8_t*, int, int) {}
void ShowSystemCursor(bool) {}
// Leaves the message unchanged. Posted messages are dropped, so there is never one to return.
bool PeekMessage(Message&) { return false; }
void WaitMessage() {}
void DispatchMessage(const Message&) {}
int32_t SendMessage(uint32_t, uint32_t, uint32_t) { return 0; }
void PostMessage(uint32_t, uint32_t, uint32_t) {}
void PostQuitMessage() {}
uint64_t PerformanceCounter() {
  // Raw clock ticks, not converted to a fixed unit. They mean something only when divided by
  // PerformanceFrequency, which reports the same clock's period: a nanosecond clock gives
  // 1000000000.
  return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}
uint64_t PerformanceFrequency() { return std::chrono::steady_clock::period::den; }
LocalTime GetLocalTime() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  // tm_year counts from 1900 and tm_mon from 0, hence the two corrections.
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}
void SleepMs(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
void MessageBox(const char*, const char*) {}
void Present(const uint16_t*, int, int, int) {}
bool SaveScreenshot(const std::string&) { return false; }
int JoystickCount() { return 0; }
bool JoystickRead(int, JoyState&) { return false; }
bool JoystickCaps(int, JoyCaps&) { return false; }
// Reports no device, so the fill callback is never called.
bool AudioOpen(int, int, AudioFill, void*) { return false; }
void AudioClose() {}
void AudioPause(bool) {}
}  // namespace plat
