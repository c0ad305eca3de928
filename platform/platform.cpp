// The free functions of platform.h, forwarded to the backend chosen at Init. Before Init
// and after Shutdown the null services answer, so the timer and the log work everywhere.
#include "platform/platform.h"

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <thread>

#include "platform/backends.h"
#include "platform/png.h"
#include "platform/services.h"

namespace plat {
namespace {

// One instance holds the state behind the free functions. Shutdown clears the services, the
// options and the signal handlers, but wndProc, logSink, initError and failure outlive it, so a
// callback registered before Init is still in place afterwards.
struct PlatformState {
  Options options;
  std::unique_ptr<Services> services;
  WndProc wndProc = nullptr;
  LogSink logSink = nullptr;
  std::string initError;
  InitFailure failure = InitFailure::None;
  bool signalsInstalled = false;
  struct sigaction oldInt {
  }, oldTerm{};
};

// Quit requests by signal: counted in the handler, taken by PeekMessage.
volatile sig_atomic_t g_quitSignals = 0;
// A request is pending while the two counters differ. The handler writes just g_quitSignals and
// normal code just this one, so neither can overwrite the other's update.
sig_atomic_t g_quitSignalsTaken = 0;

// Kept to one write of a volatile sig_atomic_t, because a signal handler may interrupt code at any
// point and must not allocate, lock or log.
extern "C" void OnQuitSignal(int) {
  g_quitSignals = g_quitSignals + 1;
}

// No SA_RESTART: a wait in progress (a message box, a sleep) returns and sees the request.
void InstallQuitSignals(PlatformState& s) {
  // A second install would save OnQuitSignal itself as the old handler, and RemoveQuitSignals
  // could then never bring back the real one.
  if (s.signalsInstalled) return;
  struct sigaction action {};
  action.sa_handler = &OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(SIGINT, &action, &s.oldInt);
  sigaction(SIGTERM, &action, &s.oldTerm);
  s.signalsInstalled = true;
}
void RemoveQuitSignals(PlatformState& s) {
  // Without a matching install, oldInt and oldTerm hold nothing worth restoring.
  if (!s.signalsInstalled) return;
  sigaction(SIGINT, &s.oldInt, nullptr);
  sigaction(SIGTERM, &s.oldTerm, nullptr);
  s.signalsInstalled = false;
}

// Built on first use, so Log and the setters work even when called before Init.
PlatformState& State() {
  static PlatformState state;
  return state;
}

BackendFactory g_makeSdl = nullptr;

// Yields a usable object in any phase: with no backend running it makes a plain Services, whose
// base methods act as the null services. Init and Shutdown replace or drop it, so do not keep the
// reference across them.
Services& Active() {
  PlatformState& s = State();
  if (!s.services) s.services = std::make_unique<Services>();
  return *s.services;
}

}  // namespace

// ---- Shared service code ------------------------------------------------------------

uint64_t Services::PerformanceCounter() {
  // Nanoseconds from a clock that never goes backwards. The unit must stay in step with
  // PerformanceFrequency: a difference of 16000000 divided by 1000000000 is 0.016 seconds.
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}
uint64_t Services::PerformanceFrequency() {
  return 1000000000ull;
}
void Services::SleepMs(uint32_t ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void Services::MessageBox(const char* text, const char* caption) {
  // Null strings are swapped for empty ones because passing null to %s is undefined.
  Log("MessageBox: %s: %s\n", caption ? caption : "", text ? text : "");
}

void Services::Present(const uint16_t* pixels, int width, int height, int pitch) {
  // The pitch is in bytes and a pixel takes two, so a 640 wide frame needs at least 1280. A
  // refused frame leaves the previous lastFrame as it was.
  if (!pixels || width <= 0 || height <= 0 || pitch < width * 2) return;
  lastFrame.width = width;
  lastFrame.height = height;
  lastFrame.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    // Rows are found by byte offset because the pitch may include padding. The copy drops that
    // padding, which is why SaveScreenshot can pass width * 2 as the pitch.
    const uint16_t* row = reinterpret_cast<const uint16_t*>(
        reinterpret_cast<const uint8_t*>(pixels) + static_cast<size_t>(y) * pitch);
    std::copy(row, row + width, lastFrame.pixels.begin() + static_cast<size_t>(y) * width);
  }
}

bool Services::SaveScreenshot(const std::string& path) {
  if (lastFrame.pixels.empty()) {
    Log("screenshot %s: no frame has been presented yet\n", path.c_str());
    return false;
  }
  if (!WritePngRgb565(path, lastFrame.pixels.data(), lastFrame.width, lastFrame.height,
                      lastFrame.width * 2)) {
    Log("screenshot %s: cannot write the file\n", path.c_str());
    return false;
  }
  return true;
}

// On an empty queue the caller's message is left unchanged.
bool Services::PopQueued(Message& out) {
  if (queue.empty()) return false;
  out = queue.front();
  queue.pop_front();
  return true;
}

// DispatchMessage and SendMessage both end here, so a message gets the default handling when no
// window procedure is registered.
int32_t CallWndProc(uint32_t msg, uint32_t wparam, uint32_t lparam) {
  WndProc proc = State().wndProc;
  return proc ? proc(msg, wparam, lparam) : DefWindowProc(msg, wparam, lparam);
}

void Log(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  // Text longer than 1023 characters is cut, and the result still ends in a zero.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (LogSink sink = State().logSink) {
    sink(text);
  } else {
    std::fputs(text, stderr);
  }
}

bool QuitSignalPending() {
  return g_quitSignals != g_quitSignalsTaken;
}
bool TakeQuitSignal() {
  if (!QuitSignalPending()) return false;
  // Taking copies the whole count, so signals that piled up collapse into one close: with 3
  // counted and 1 taken, one call sets both to 3.
  g_quitSignalsTaken = g_quitSignals;
  return true;
}

// ---- Free functions -----------------------------------------------------------------

void SetSdlFactory(BackendFactory factory) {
  g_makeSdl = factory;
}

// Starts from a clean slate by shutting down a previous run, then clears the old error before the
// backend factory can report a new one. Whatever the result, services is set on return, and on
// failure the quit signals are handed back.
bool Init(const Options& options) {
  PlatformState& s = State();
  Shutdown();
  s.initError.clear();
  s.failure = InitFailure::None;
  s.options = options;
  InstallQuitSignals(s);
  g_quitSignalsTaken = g_quitSignals;  // a request belongs to the run it arrives in
  if (options.backend == Backend::Headless) {
    s.services = MakeHeadless(options, s.initError);
  } else {
    // The factory reports through its return value, the error text and, if it calls it,
    // SetInitFailure. That is why failure is reset before this call and not after it.
    if (g_makeSdl) s.services = g_makeSdl(options, s.initError);
    // Error text without a failure kind counts as a script failure. A kind already set by
    // SetInitFailure is kept.
    if (!s.services && !s.initError.empty() && s.failure == InitFailure::None) {
      s.failure = InitFailure::Script;
    }
    if (!s.services && !g_makeSdl) {
      // A program built without the SDL backend: it starts and shuts down as a run
      // without input.
      Log("no display available: running without a window\n");
      // ActiveBackend must report what really runs, so the stored choice changes too. The other
      // stored options stay as the caller gave them.
      s.options.backend = Backend::Headless;
      // Fresh options carry no script, so the one the caller asked for is not played in this
      // fallback.
      Options none;
      none.backend = Backend::Headless;
      s.services = MakeHeadless(none, s.initError);
    }
  }
  if (!s.services) {
    // Callers branch on the kind, so a failed Init never leaves it at None.
    if (s.failure == InitFailure::None) s.failure = InitFailure::Script;
    s.services = std::make_unique<Services>();
    RemoveQuitSignals(s);
    return false;
  }
  return true;
}

void SetInitFailure(InitFailure failure) {
  State().failure = failure;
}
InitFailure InitFailureKind() {
  return State().failure;
}

// May be called repeatedly or before Init. The backend is destroyed while the quit handlers are
// still installed, and initError and failure stay readable.
void Shutdown() {
  PlatformState& s = State();
  s.services.reset();
  s.options = Options{};
  RemoveQuitSignals(s);
}

// Before Init and after Shutdown this gives the default from Options, Backend::Sdl, although no
// backend is running.
Backend ActiveBackend() {
  return State().options.backend;
}
const Options& ActiveOptions() {
  return State().options;
}
const std::string& InitError() {
  return State().initError;
}

bool RaiseExistingInstance(const std::string& name) {
  return Active().RaiseExistingInstance(name);
}
// Stored here and not in the backend, so it can be set before a window exists and holds across a
// new Init.
void SetWndProc(WndProc proc) {
  State().wndProc = proc;
}

int32_t DefWindowProc(uint32_t msg, uint32_t wparam, uint32_t lparam) {
  (void)lparam;
  switch (msg) {
    case MSG_CLOSE:
      // Without a window (none could be made) there is no destroy to end the loop: end it
      // here, or the game could never close.
      if (HasMainWindow()) {
        DestroyMainWindow();
      } else {
        PostQuitMessage();
      }
      break;
    case MSG_SYSKEYDOWN:
      // Alt+F4 closes the window; system key downs are only sent while Alt is held.
      if (wparam == kKeyF4) PostMessage(MSG_CLOSE, 0, 0);
      break;
    default:
      break;
  }
  return 0;
}

bool CreateMainWindow(const std::string& title, int x, int y, int clientW, int clientH) {
  return Active().CreateMainWindow(title, x, y, clientW, clientH);
}
bool CreateMainWindow(const std::string& title, const WindowPlacement& place, int clientW,
                      int clientH) {
  return Active().CreatePlacedWindow(title, place, clientW, clientH);
}
WindowPlacement GetWindowPlacement() {
  return Active().GetWindowPlacement();
}
int WindowScale() {
  return Active().WindowScale();
}
void DestroyMainWindow() {
  Active().DestroyMainWindow();
}
bool HasMainWindow() {
  return Active().HasMainWindow();
}
void ScreenSize(int& width, int& height) {
  Active().ScreenSize(width, height);
}
void GetWindowPos(int& x, int& y) {
  Active().GetWindowPos(x, y);
}
void GetClientSize(int& width, int& height) {
  Active().GetClientSize(width, height);
}
void SetWindowPos(int x, int y) {
  Active().SetWindowPos(x, y);
}
void SetClientSize(int width, int height) {
  Active().SetClientSize(width, height);
}
void SetFullScreen(bool fullScreen) {
  Active().SetFullScreen(fullScreen);
}
bool IsFullScreen() {
  return Active().IsFullScreen();
}
void MinimizeWindow() {
  Active().MinimizeWindow();
}
void RestoreWindow() {
  Active().RestoreWindow();
}
void SetWindowIcon(const uint16_t* rgb565, const uint8_t* alpha, int width, int height) {
  Active().SetWindowIcon(rgb565, alpha, width, height);
}
void ShowSystemCursor(bool show) {
  Active().ShowSystemCursor(show);
}

bool PeekMessage(Message& out) {
  // A quit signal is the system's close, taken before anything else that waits.
  if (TakeQuitSignal()) {
    out = {MSG_CLOSE, 0, 0};
    return true;
  }
  return Active().PeekMessage(out);
}
void WaitMessage() {
  // A signal request sits in the counters and not in the backend's queue, so it is checked here
  // before blocking. It is not taken: the next PeekMessage does that.
  if (QuitSignalPending()) return;
  Active().WaitMessage();
}
void DispatchMessage(const Message& message) {
  // The quit message is meant for the caller's loop and never reaches the window procedure.
  if (message.msg == MSG_QUIT) return;
  CallWndProc(message.msg, message.wparam, message.lparam);
}
int32_t SendMessage(uint32_t msg, uint32_t wparam, uint32_t lparam) {
  // Runs the procedure inside this call, ahead of messages still queued, whereas PostMessage hands
  // the message to the backend.
  return CallWndProc(msg, wparam, lparam);
}
void PostMessage(uint32_t msg, uint32_t wparam, uint32_t lparam) {
  Active().Post(msg, wparam, lparam);
}
void PostQuitMessage() {
  Active().Post(MSG_QUIT, 0, 0);
}

uint64_t PerformanceCounter() {
  return Active().PerformanceCounter();
}
uint64_t PerformanceFrequency() {
  return Active().PerformanceFrequency();
}
LocalTime GetLocalTime() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  // localtime_r fills our own buffer, where localtime would use one shared by the whole process.
  localtime_r(&t, &tm);
  // The C library counts years from 1900 and months from 0, so tm_year 100 and tm_mon 0 become
  // year 2000, month 1.
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}
void SleepMs(uint32_t milliseconds) {
  Active().SleepMs(milliseconds);
}

// Passing null sends the log back to stderr.
void SetLogSink(LogSink sink) {
  State().logSink = sink;
}
void MessageBox(const char* text, const char* caption) {
  Active().MessageBox(text, caption);
}

void Present(const uint16_t* pixels, int width, int height, int pitch) {
  Active().Present(pixels, width, height, pitch);
}
void SetLoadingFrames(bool on) {
  Active().SetLoadingFrames(on);
}
bool SaveScreenshot(const std::string& path) {
  return Active().SaveScreenshot(path);
}

int JoystickCount() {
  return Active().JoystickCount();
}
bool JoystickRead(int id, JoyState& state) {
  return Active().JoystickRead(id, state);
}
bool JoystickCaps(int id, JoyCaps& caps) {
  return Active().JoystickCaps(id, caps);
}

bool AudioOpen(int rate, int channels, AudioFill fill, void* user) {
  return Active().AudioOpen(rate, channels, fill, user);
}
void AudioClose() {
  Active().AudioClose();
}
void AudioPause(bool paused) {
  Active().AudioPause(paused);
}
void AudioFadeOut(int ms) {
  Active().AudioFadeOut(ms);
}

}  // namespace plat
