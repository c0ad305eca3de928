// The SDL2 backend: a real window showing the picture magnified by a whole factor and
// letterboxed, desktop full screen, SDL events turned into the game's window messages,
// game controllers and joysticks, the SDL audio device feeding the game's mixer.
#include <SDL.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <thread>

#include "platform/audio_fade.h"
#include "platform/backends.h"
#include "platform/held_input.h"
#include "platform/instance.h"
#include "platform/keymap.h"
#include "platform/pad_input.h"
#include "platform/script.h"
#include "platform/viewport.h"

namespace plat {
namespace {

constexpr int kPictureW = 640, kPictureH = 480;
constexpr int kStickDeadZone = 3200;  // about a tenth of the stick's travel
// Logical positions and sizes come from game.ini, which may hold any int: what goes to SDL
// is kept where the magnification cannot overflow and SDL can place a window.
constexpr int kMaxLogicalPos = 1 << 20;
constexpr int kMaxLogicalSize = 16384;
// Room for a window's frame and caption around its client area.
constexpr int kFrameW = 32, kFrameH = 64;
// A loading frame that comes sooner than this after the last one shown is not shown: no
// display shows pictures faster (a refresh at 60 Hz).
constexpr auto kLoadingFrameGap = std::chrono::microseconds(16667);

int DesktopPos(int logical, int scale) {
  return std::clamp(logical, -kMaxLogicalPos, kMaxLogicalPos) * scale;
}
int DesktopSize(int logical, int scale) {
  return std::clamp(logical, 1, kMaxLogicalSize) * scale;
}

// The controller's buttons and axes by SDL's numbers; none for what the game leaves alone.
std::optional<PadButton> PadButtonFromSdl(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
      return PadButton::A;
    case SDL_CONTROLLER_BUTTON_B:
      return PadButton::B;
    case SDL_CONTROLLER_BUTTON_X:
      return PadButton::X;
    case SDL_CONTROLLER_BUTTON_Y:
      return PadButton::Y;
    case SDL_CONTROLLER_BUTTON_BACK:
      return PadButton::Back;
    case SDL_CONTROLLER_BUTTON_GUIDE:
      return PadButton::Guide;
    case SDL_CONTROLLER_BUTTON_START:
      return PadButton::Start;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK:
      return PadButton::LeftStick;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
      return PadButton::RightStick;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      return PadButton::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return PadButton::RightShoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return PadButton::Up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return PadButton::Down;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return PadButton::Left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return PadButton::Right;
    default:
      return std::nullopt;
  }
}
std::optional<PadAxis> PadAxisFromSdl(Uint8 axis) {
  switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX:
      return PadAxis::LeftX;
    case SDL_CONTROLLER_AXIS_LEFTY:
      return PadAxis::LeftY;
    case SDL_CONTROLLER_AXIS_RIGHTX:
      return PadAxis::RightX;
    case SDL_CONTROLLER_AXIS_RIGHTY:
      return PadAxis::RightY;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
      return PadAxis::LeftTrigger;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
      return PadAxis::RightTrigger;
    default:
      return std::nullopt;
  }
}

class Sdl final : public Services {
 public:
  Sdl(const Options& options, std::vector<ScriptCommand> script)
      : vsync_(options.vsync), hasScript_(!script.empty()), player_(std::move(script)) {
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) {
      Log("joystick: %s\n", SDL_GetError());
    }
    // Never larger than the desktop's usable area, whatever --scale asks.
    const int fit = FitScale();
    scale_ = options.scale > 0 ? std::clamp(options.scale, 1, fit) : fit;
    if (options.fullscreenOverride == 1) fullScreen_ = true;
  }

  ~Sdl() override {
    WaitRenderer();
    AudioClose();
    DestroyWindowNow();
    for (SDL_Joystick*& j : joysticks_) CloseJoystick(j);
    for (auto& [id, controller] : controllers_) SDL_GameControllerClose(controller);
    controllers_.clear();
    SDL_Quit();
  }

  // ---- Window ----------------------------------------------------------------------

  bool RaiseExistingInstance(const std::string& name) override {
    return InstanceRaiseExisting(name);
  }

  bool CreateMainWindow(const std::string& title, int x, int y, int w, int h) override {
    WindowPlacement place;
    place.x = DesktopPos(x, scale_);
    place.y = DesktopPos(y, scale_);
    return CreatePlacedWindow(title, place, w, h);
  }

  bool CreatePlacedWindow(const std::string& title, const WindowPlacement& place, int w,
                          int h) override {
    if (window_) return true;
    w_ = w;
    h_ = h;
    // Hidden until the first frame: the renderer may make the window again, and an empty
    // window must not flash up before the picture.
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN;
    if (fullScreen_) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (place.maximized) flags |= SDL_WINDOW_MAXIMIZED;
    normal_ = place;
    normal_.x = std::clamp(place.x, -kMaxLogicalPos * 8, kMaxLogicalPos * 8);
    normal_.y = std::clamp(place.y, -kMaxLogicalPos * 8, kMaxLogicalPos * 8);
    normal_.maximized = false;
    int cw = DesktopSize(w, scale_), ch = DesktopSize(h, scale_);
    if (place.width > 0 && place.height > 0) {
      cw = std::min(place.width, kMaxLogicalSize);
      ch = std::min(place.height, kMaxLogicalSize);
    }
    FitUsable(cw, ch);
    normal_.width = cw;
    normal_.height = ch;
    maximized_ = place.maximized;
    window_ = SDL_CreateWindow(title.c_str(), normal_.x, normal_.y, cw, ch, flags);
    if (!window_) {
      Log("window: %s\n", SDL_GetError());
      return false;
    }
    shown_ = false;
    PlaceOuterCorner(normal_.x, normal_.y);
    // Making the renderer (loading the graphics driver, making its context) is most of a
    // window's start: it is done beside the game's own loading, and the window is not
    // touched here until it is ready (WaitRenderer).
    rendererReady_ = false;
    rendererTakenOver_ = false;
    // An SDL thread, so that what SDL keeps for the thread goes with it. Only on X11, whose
    // library is made thread-safe when it loads; other desktops want their windows and
    // renderers touched from the main thread, so there it is made here and now.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "x11") == 0) {
      rendererMaker_ = SDL_CreateThread(
          [](void* self) {
            static_cast<Sdl*>(self)->MakeRenderer();
            return 0;
          },
          "renderer", this);
    }
    if (!rendererMaker_) MakeRenderer();  // no thread to be had: made here and now
    instance_.Listen(title);
    return true;
  }

  void DestroyMainWindow() override {
    WaitRenderer();
    if (!window_) return;
    // The procedure sees the destroy while the window still exists, as on the desktop.
    CallWndProc(MSG_DESTROY, 0, 0);
    DestroyWindowNow();
  }

  bool HasMainWindow() override { return window_ != nullptr; }

  void ScreenSize(int& width, int& height) override {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) {
      width = 1920 / scale_, height = 1080 / scale_;
      return;
    }
    width = mode.w / scale_;
    height = mode.h / scale_;
  }

  void GetWindowPos(int& x, int& y) override {
    x = y = 0;
    WaitRenderer();
    if (!window_) return;
    int cx, cy, top = 0, left = 0;
    SDL_GetWindowPosition(window_, &cx, &cy);
    SDL_GetWindowBordersSize(window_, &top, &left, nullptr, nullptr);
    x = FloorDiv(cx - left, scale_);
    y = FloorDiv(cy - top, scale_);
  }

  void GetClientSize(int& width, int& height) override { width = w_, height = h_; }

  void SetWindowPos(int x, int y) override {
    WaitRenderer();
    if (!window_ || fullScreen_) return;
    PlaceOuterCorner(DesktopPos(x, scale_), DesktopPos(y, scale_));
    normal_.x = DesktopPos(x, scale_);
    normal_.y = DesktopPos(y, scale_);
  }

  WindowPlacement GetWindowPlacement() override {
    WaitRenderer();
    WindowPlacement p = normal_;
    if (window_ && !fullScreen_ && !maximized_) {
      // The window's place now, in case the system moved it without telling.
      int cx = 0, cy = 0, top = 0, left = 0;
      SDL_GetWindowPosition(window_, &cx, &cy);
      SDL_GetWindowBordersSize(window_, &top, &left, nullptr, nullptr);
      p.x = cx - left;
      p.y = cy - top;
    }
    p.maximized = maximized_;
    // The size the scale gives is no size of its own: game.ini keeps 0 for it.
    if (p.width == DesktopSize(w_, scale_) && p.height == DesktopSize(h_, scale_)) {
      p.width = p.height = 0;
    }
    return p;
  }

  int WindowScale() override { return scale_; }

  // A window the player sized keeps its size while the picture's size stays the same (the
  // picture is fitted into it); a new picture size sizes the window by the scale.
  void SetClientSize(int width, int height) override {
    const bool same = width == w_ && height == h_;
    w_ = width;
    h_ = height;
    if (window_ && !fullScreen_ && !same) {
      WaitRenderer();
      int cw = DesktopSize(width, scale_), ch = DesktopSize(height, scale_);
      FitUsable(cw, ch);
      SDL_SetWindowSize(window_, cw, ch);
      normal_.width = cw;
      normal_.height = ch;
    }
  }

  void SetFullScreen(bool fullScreen) override {
    const bool wasFullScreen = fullScreen_;
    fullScreen_ = fullScreen;
    WaitRenderer();
    if (!window_) return;
    if (SDL_SetWindowFullscreen(window_, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
      Log("full screen: %s (staying in a window)\n", SDL_GetError());
      fullScreen_ = false;
      return;
    }
    if (wasFullScreen && !fullScreen && !maximized_ && normal_.width > 0 && normal_.height > 0) {
      // Back in a window at the size and place it had. Without a window manager the system
      // leaves the window's size as the desktop's: the picture would be fitted into a size
      // the window no longer has, and game.ini would keep it as the player's own.
      SDL_SetWindowSize(window_, normal_.width, normal_.height);
      PlaceOuterCorner(normal_.x, normal_.y);
    }
  }
  bool IsFullScreen() override { return fullScreen_; }

  void MinimizeWindow() override {
    WaitRenderer();
    if (window_) SDL_MinimizeWindow(window_);
  }
  void RestoreWindow() override {
    WaitRenderer();
    if (!window_) return;
    SDL_RestoreWindow(window_);
    SDL_RaiseWindow(window_);
  }

  void SetWindowIcon(const uint16_t* rgb565, const uint8_t* alpha, int width, int height) override {
    if (!window_ || !rgb565 || width <= 0 || height <= 0) return;
    SDL_Surface* icon =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!icon) return;
    for (int y = 0; y < height; ++y) {
      Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(icon->pixels) + y * icon->pitch);
      for (int x = 0; x < width; ++x) {
        const size_t i = static_cast<size_t>(y) * width + x;
        const uint16_t p = rgb565[i];
        const Uint32 r = ((p >> 11) & 31) * 255 / 31, g = ((p >> 5) & 63) * 255 / 63,
                     b = (p & 31) * 255 / 31;
        const Uint32 a = alpha ? alpha[i] : 255;
        row[x] = (a << 24) | (r << 16) | (g << 8) | b;
      }
    }
    // While the renderer is being made the icon waits, so that the loading goes on.
    if (RendererBusy()) {
      if (pendingIcon_) SDL_FreeSurface(pendingIcon_);
      pendingIcon_ = icon;
      return;
    }
    WaitRenderer();
    SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
  }

  void ShowSystemCursor(bool show) override {
    // Like the icon, the cursor waits for the renderer rather than holding up the loading.
    if (RendererBusy()) {
      pendingCursor_ = show ? SDL_ENABLE : SDL_DISABLE;
      return;
    }
    WaitRenderer();
    SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
  }

  // ---- Messages --------------------------------------------------------------------

  bool PeekMessage(Message& out) override {
    if (PopQueued(out)) return true;
    WaitRenderer();
    if (window_ && instance_.PollRaiseRequest()) ComeForward();
    SDL_Event e;
    while (queue.empty() && SDL_PollEvent(&e)) Translate(e);
    if (PopQueued(out)) return true;
    return PlayScript(out);
  }

  void WaitMessage() override {
    WaitRenderer();
    // Frames stop here: a picture an expose asked for while they ran is shown now.
    if (exposePending_) ShowAgain();
    while (queue.empty() && !QuitSignalPending()) {
      SDL_Event e;
      if (SDL_WaitEventTimeout(&e, 100)) Translate(e);
      if (window_ && instance_.PollRaiseRequest()) ComeForward();
      Message m;
      if (queue.empty() && PlayScript(m)) queue.push_back(m);
    }
  }

  // ---- Presentation ----------------------------------------------------------------

  void Present(const uint16_t* pixels, int width, int height, int pitch) override {
    Services::Present(pixels, width, height, pitch);
    if (loadingFrames_) {
      // Kept (as every frame is) and shown by a later present or at the end of loading.
      const bool tooSoon = shown_ && Clock::now() - lastShown_ < kLoadingFrameGap;
      if (!rendererReady_.load(std::memory_order_acquire) || tooSoon) {
        frameKept_ = pixels && width > 0 && height > 0;
        return;
      }
    }
    WaitRenderer();
    Show(pixels, width, height, pitch);
  }

  void SetLoadingFrames(bool on) override {
    if (on == loadingFrames_) return;
    loadingFrames_ = on;
    if (on) return;
    WaitRenderer();
    if (frameKept_ && !lastFrame.pixels.empty()) {
      Show(lastFrame.pixels.data(), lastFrame.width, lastFrame.height, lastFrame.width * 2);
    }
    frameKept_ = false;
    // Frames from now on wait for the display, as the player asked.
    if (renderer_ && vsync_) SDL_RenderSetVSync(renderer_, 1);
  }

  // Uploads and shows one frame (the window appears with the first).
  void Show(const uint16_t* pixels, int width, int height, int pitch) {
    frameKept_ = false;
    exposePending_ = false;
    lastShown_ = Clock::now();
    if (!renderer_ || !pixels || width <= 0 || height <= 0) {
      ShowWindowOnce();
      return;
    }
    if (!texture_ || texW_ != width || texH_ != height) {
      if (texture_) SDL_DestroyTexture(texture_);
      texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING,
                                   width, height);
      texW_ = width;
      texH_ = height;
      if (!texture_) {
        Log("texture: %s\n", SDL_GetError());
        return;
      }
    }
    SDL_UpdateTexture(texture_, nullptr, pixels, pitch);
    RenderTexture();
    if (ShowWindowOnce()) RenderTexture();
  }

  // The last picture again (an expose).
  void ShowAgain() {
    exposePending_ = false;
    if (shown_) RenderTexture();
  }

  // On the renderer's own thread: the renderer, the frame's texture and the drawing it
  // does (the driver prepares its programs on the first draw), then the context is let go
  // so that the main thread takes it over. Loading frames do not wait for the display.
  void MakeRenderer() {
    SDL_Renderer* r = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (!r) r = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!r) {
      rendererError_ = SDL_GetError();  // logged by the main thread, which owns the log
    } else {
      SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING,
                                         kPictureW, kPictureH);
      if (t) {
        SDL_RenderClear(r);
        SDL_RenderCopy(r, t, nullptr, nullptr);
        SDL_RenderFlush(r);
      }
      texture_ = t;
      texW_ = t ? kPictureW : 0;
      texH_ = t ? kPictureH : 0;
      glContext_ = SDL_GL_GetCurrentContext();
      if (glContext_) SDL_GL_MakeCurrent(window_, nullptr);
    }
    renderer_ = r;
    rendererReady_.store(true, std::memory_order_release);
  }

  // The renderer's thread is still at work.
  bool RendererBusy() const {
    return rendererMaker_ && !rendererReady_.load(std::memory_order_acquire);
  }

  // Takes over the renderer once it is made, and does what waited for it; the window may
  // be touched from then on.
  void WaitRenderer() {
    if (rendererMaker_) SDL_WaitThread(rendererMaker_, nullptr);
    rendererMaker_ = nullptr;
    ApplyPending();
  }
  void ApplyPending() {
    if (!window_ || rendererTakenOver_) return;
    rendererTakenOver_ = true;
    if (!renderer_) Log("renderer: %s (nothing will be shown)\n", rendererError_.c_str());
    if (glContext_) SDL_GL_MakeCurrent(window_, glContext_);
    if (renderer_ && vsync_ && !loadingFrames_) SDL_RenderSetVSync(renderer_, 1);
    if (pendingIcon_) {
      SDL_SetWindowIcon(window_, pendingIcon_);
      SDL_FreeSurface(pendingIcon_);
      pendingIcon_ = nullptr;
    }
    if (pendingCursor_ >= 0) SDL_ShowCursor(pendingCursor_);
    pendingCursor_ = -1;
    SDL_StartTextInput();
  }

  // The window appears with its first picture. True when it was shown just now.
  bool ShowWindowOnce() {
    if (shown_ || !window_) return false;
    SDL_ShowWindow(window_);
    shown_ = true;
    return true;
  }

  // A message box in a process of its own, so that a quit signal can take it down: the
  // game waits for it, and on SIGINT or SIGTERM ends it and goes on closing.
  void MessageBox(const char* text, const char* caption) override {
    Services::MessageBox(text, caption);  // kept in the log as well
    WaitRenderer();  // no other thread may hold a lock of the display's while it forks
    if (QuitSignalPending()) return;
    const char* c = caption ? caption : "";
    const char* t = text ? text : "";
    const pid_t pid = fork();
    if (pid < 0) {
      if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, c, t, nullptr) != 0) {
        Log("message box: %s\n", SDL_GetError());
      }
      return;
    }
    if (pid == 0) {
      // A group of its own: the box may be shown by a process SDL starts in turn, and
      // the whole group goes when the game takes the box down.
      setpgid(0, 0);
      signal(SIGINT, SIG_DFL);
      signal(SIGTERM, SIG_DFL);
      const int rc = SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, c, t, nullptr);
      if (rc != 0) {
        const char* why = SDL_GetError();
        ssize_t ignored = write(2, why, std::strlen(why));
        (void)ignored;
      }
      _exit(rc == 0 ? 0 : 3);
    }
    int status = 0;
    for (;;) {
      const pid_t r = waitpid(pid, &status, 0);
      if (r == pid) break;
      if (r < 0 && errno != EINTR) return;
      if (QuitSignalPending()) {
        kill(-pid, SIGKILL);
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return;
      }
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 3) Log("message box: not shown\n");
  }

  // ---- Joystick ----------------------------------------------------------------------
  // Only plain joysticks: a device SDL knows as a game controller plays through the
  // controller's keys (pad_input.h) and is never read as a joystick too, so one press of
  // it is one key press, never a key and a joystick code besides.

  int JoystickCount() override { return std::min(PlainJoystickCount(), 2); }

  bool JoystickRead(int id, JoyState& state) override {
    SDL_Joystick* j = OpenJoystick(id);
    if (!j) return false;
    SDL_JoystickUpdate();
    state = {};
    // A stick at rest never reads exactly its centre; near it, report the centre itself so
    // that the game's rule (anything below the centre is a push) sees no phantom pushes.
    auto axis = [](Sint16 v) {
      if (v > -kStickDeadZone && v < kStickDeadZone) return uint32_t{32767};
      return static_cast<uint32_t>(static_cast<int>(v) + 32768);
    };
    const int axes = SDL_JoystickNumAxes(j);
    state.x = axes > 0 ? axis(SDL_JoystickGetAxis(j, 0)) : 32768;
    state.y = axes > 1 ? axis(SDL_JoystickGetAxis(j, 1)) : 32768;
    state.z = axes > 2 ? axis(SDL_JoystickGetAxis(j, 2)) : 32768;
    const int buttons = std::min(SDL_JoystickNumButtons(j), 32);
    for (int i = 0; i < buttons; ++i) {
      if (SDL_JoystickGetButton(j, i)) state.buttons |= 1u << i;
    }
    return true;
  }

  bool JoystickCaps(int id, JoyCaps& caps) override {
    if (!OpenJoystick(id)) return false;
    caps.xMin = 0;
    caps.xMax = 65535;
    return true;
  }

  // ---- Audio -------------------------------------------------------------------------

  bool AudioOpen(int rate, int channels, AudioFill fill, void* user) override {
    AudioClose();
    if (!fill || rate <= 0 || channels <= 0) return false;
    if (!audioInit_) {
      if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log("audio: %s (the game stays silent)\n", SDL_GetError());
        return false;
      }
      audioInit_ = true;
    }
    fill_ = fill;
    user_ = user;
    channels_ = channels;
    rate_ = rate;
    fade_.Reset();
    audioPaused_ = false;
    SDL_AudioSpec want{}, have{};
    want.freq = rate;
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(channels);
    want.samples = 1024;
    want.callback = &Sdl::AudioCallback;
    want.userdata = this;
    audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (audio_ == 0) {
      Log("audio: %s (the game stays silent)\n", SDL_GetError());
      return false;
    }
    SDL_PauseAudioDevice(audio_, 0);
    return true;
  }

  void AudioClose() override {
    if (audio_ != 0) SDL_CloseAudioDevice(audio_);
    audio_ = 0;
    fade_.Reset();
  }

  void AudioPause(bool paused) override {
    if (audio_ != 0) SDL_PauseAudioDevice(audio_, paused ? 1 : 0);
    audioPaused_ = paused;
  }

  void AudioFadeOut(int ms) override {
    if (audio_ == 0 || audioPaused_) return;
    SDL_LockAudioDevice(audio_);
    fade_.Start(static_cast<int>(static_cast<int64_t>(rate_) * std::max(ms, 1) / 1000));
    SDL_UnlockAudioDevice(audio_);
    // The callback plays the ramp; give it the ramp's time and a buffer or two more.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms + 200);
    while (!fade_.Silent() && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

 private:
  static void AudioCallback(void* self, Uint8* stream, int len) {
    Sdl* s = static_cast<Sdl*>(self);
    const int frames = len / (2 * s->channels_);
    int16_t* out = reinterpret_cast<int16_t*>(stream);
    if (s->fade_.Silent()) {
      std::memset(stream, 0, static_cast<size_t>(len));
      return;
    }
    s->fill_(out, frames, s->user_);
    s->fade_.Apply(out, frames, s->channels_);
  }

  // A second start asked this game to come forward: minimise and restore, as the
  // single-instance rule says, whether it asked while the game ran or while it waited.
  void ComeForward() {
    SDL_MinimizeWindow(window_);
    RestoreWindow();
  }

  static int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

  // The largest magnification whose window, frame and caption included, fits the desktop's
  // usable area (at least 1).
  static int FitScale() {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
    const int s = std::min((usable.w - kFrameW) / kPictureW, (usable.h - kFrameH) / kPictureH);
    return std::clamp(s, 1, 8);
  }

  // A client size that, with its frame, fits the usable area, keeping its aspect.
  static void FitUsable(int& w, int& h) {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return;
    const int maxW = std::max(usable.w - kFrameW, kPictureW / 4);
    const int maxH = std::max(usable.h - kFrameH, kPictureH / 4);
    if (w <= maxW && h <= maxH) return;
    const Rect r = FitPicture(std::min(w, maxW), std::min(h, maxH), w, h);
    w = std::max(r.w, 1);
    h = std::max(r.h, 1);
  }

  // The position given is the outer corner: the frame's size is taken off when known.
  void PlaceOuterCorner(int x, int y) {
    int top = 0, left = 0;
    SDL_GetWindowBordersSize(window_, &top, &left, nullptr, nullptr);
    SDL_SetWindowPosition(window_, x + left, y + top);
  }

  void RenderTexture() {
    if (!renderer_ || !texture_) return;
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer_, &outW, &outH);
    const Rect r = FitPicture(outW, outH, texW_, texH_);
    const SDL_Rect dst{r.x, r.y, r.w, r.h};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
    SDL_RenderPresent(renderer_);
  }

  // Whether a window point lies on the picture (not on the bars beside it).
  bool OnPicture(int wx, int wy) {
    if (!window_) return false;
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    const Rect r = FitPicture(ww, wh, kPictureW, kPictureH);
    return wx >= r.x && wy >= r.y && wx < r.x + r.w && wy < r.y + r.h;
  }

  // The restored window's place and size, kept while it is neither maximised nor full
  // screen, so that game.ini gets them back whatever state the window ends in.
  void NoteNormalPlace() {
    if (!window_ || fullScreen_) return;
    const Uint32 flags = SDL_GetWindowFlags(window_);
    if (flags & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED | SDL_WINDOW_FULLSCREEN)) return;
    if (maximized_) return;
    int cx = 0, cy = 0, top = 0, left = 0, cw = 0, ch = 0;
    SDL_GetWindowPosition(window_, &cx, &cy);
    SDL_GetWindowBordersSize(window_, &top, &left, nullptr, nullptr);
    SDL_GetWindowSize(window_, &cw, &ch);
    normal_.x = cx - left;
    normal_.y = cy - top;
    if (cw > 0 && ch > 0) normal_.width = cw, normal_.height = ch;
  }

  void DestroyWindowNow() {
    WaitRenderer();
    if (pendingIcon_) SDL_FreeSurface(pendingIcon_);
    pendingIcon_ = nullptr;
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) {
      SDL_StopTextInput();
      SDL_DestroyWindow(window_);
    }
    texture_ = nullptr;
    renderer_ = nullptr;
    glContext_ = nullptr;
    window_ = nullptr;
    instance_.Close();
  }

  // Plain joysticks, by their place among the devices that are no game controllers.
  static int PlainJoystickCount() {
    int count = 0;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) count += SDL_IsGameController(i) ? 0 : 1;
    return count;
  }
  static int PlainJoystickIndex(int id) {
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (!SDL_IsGameController(i) && id-- == 0) return i;
    }
    return -1;
  }
  SDL_Joystick* OpenJoystick(int id) {
    if (id < 0 || id >= static_cast<int>(joysticks_.size())) return nullptr;
    SDL_Joystick*& j = joysticks_[static_cast<size_t>(id)];
    if (j && !SDL_JoystickGetAttached(j)) CloseJoystick(j);
    if (!j) {
      const int index = PlainJoystickIndex(id);
      if (index >= 0) j = SDL_JoystickOpen(index);
    }
    return j;
  }
  static void CloseJoystick(SDL_Joystick*& j) {
    if (j) SDL_JoystickClose(j);
    j = nullptr;
  }
  void JoystickRemoved(SDL_JoystickID which) {
    for (SDL_Joystick*& j : joysticks_) {
      if (j && SDL_JoystickInstanceID(j) == which) CloseJoystick(j);
    }
  }

  // ---- Game controllers --------------------------------------------------------------
  // Opened when they come (SDL reports the ones present at start as coming too), closed
  // when they go; whatever a controller held is let go with it. SDL hands their events
  // only to a game that has the focus.

  void ControllerAdded(int index) {
    SDL_GameController* c = SDL_GameControllerOpen(index);
    if (!c) {
      Log("game controller: %s\n", SDL_GetError());
      return;
    }
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
    if (controllers_.count(id)) {
      SDL_GameControllerClose(c);  // known already: SDL counts the second open
      return;
    }
    controllers_[id] = c;
    pad_.Plug(id);
    const char* name = SDL_GameControllerName(c);
    Log("game controller connected: %s\n", name ? name : "(no name)");
  }

  void ControllerRemoved(SDL_JoystickID id) {
    auto it = controllers_.find(id);
    if (it == controllers_.end()) return;
    PadKeys(pad_.Unplug(id));
    SDL_GameControllerClose(it->second);
    controllers_.erase(it);
    Log("game controller disconnected\n");
  }

  // A controller's keys are posted as the keyboard's, through the same held keys: a key
  // held on both is one press, and losing the focus lets go of both.
  void PadKeys(const std::vector<PadKey>& keys) {
    for (const PadKey& k : keys) Key(k.vk, k.down, false, false);
  }

  bool PlayScript(Message& out) {
    if (!hasScript_) return false;
    // In a real window the script runs on the wall clock; `frame` has no effect.
    const auto now = std::chrono::steady_clock::now();
    if (!scriptStarted_) {
      scriptStart_ = now;
      scriptStarted_ = true;
    }
    const uint64_t ms = static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now - scriptStart_).count());
    for (;;) {
      switch (player_.Next(ms, out)) {
        case ScriptPlayer::Step::Message:
          return true;
        case ScriptPlayer::Step::Screenshot:
          SaveScreenshot(player_.shotPath());
          continue;
        case ScriptPlayer::Step::Sleep:
          Services::SleepMs(static_cast<uint32_t>(player_.sleepMs()));
          continue;
        case ScriptPlayer::Step::RunFrame:
          return false;
        case ScriptPlayer::Step::Finished:
          if (scriptClosed_) return false;
          scriptClosed_ = true;
          out = {MSG_CLOSE, 0, 0};
          return true;
      }
    }
  }

  uint32_t PicturePos(int wx, int wy) {
    int ww = 1, wh = 1, px = 0, py = 0;
    if (window_) SDL_GetWindowSize(window_, &ww, &wh);
    WindowToPicture(wx, wy, ww, wh, kPictureW, kPictureH, px, py);
    mouseX_ = px;
    mouseY_ = py;
    return ScriptPlayer::PackPos(px, py);
  }

  // Alt as the key event saw it: events are taken in batches, after the keyboard (and
  // SDL_GetModState) may have moved on.
  void Key(int vk, bool down, bool repeat, bool altHeld) {
    const bool alt = altHeld || vk == kKeyAlt;
    if (down) {
      // Held keys are not repeated as key downs; the game repeats them itself.
      if (!repeat && held_.KeyDown(vk)) {
        Post(KeyMessageFor(vk, true, alt), static_cast<uint32_t>(vk), KeyLParam(true));
      }
      // These keys type characters of their own, and typed characters do repeat.
      if (!alt && (vk == kKeyBack || vk == kKeyTab || vk == kKeyEnter || vk == kKeyEscape)) {
        Post(MSG_CHAR, static_cast<uint32_t>(vk), 1);
      }
    } else if (held_.KeyUp(vk)) {
      Post(KeyMessageFor(vk, false, alt), static_cast<uint32_t>(vk), KeyLParam(false));
    }
  }

  // The virtual key of a key event. A key goes up as the key it went down as, even when
  // Num Lock changed in between (which turns a keypad arrow into a digit).
  int KeyCode(const SDL_Keysym& key, bool down, bool repeat) {
    const size_t scan = static_cast<size_t>(key.scancode);
    const bool known = scan > 0 && scan < downVk_.size();
    if (known && downVk_[scan] && (!down || repeat)) {
      const int vk = downVk_[scan];
      if (!down) downVk_[scan] = 0;
      return vk;
    }
    const int vk = VirtualKeyFromSdl(key.sym, (key.mod & KMOD_NUM) != 0);
    if (down && known) downVk_[scan] = vk;
    return vk;
  }

  // Focus lost: everything still held goes up, so nothing stays stuck.
  void ReleaseHeld() {
    for (const Message& m : held_.ReleaseAll(ScriptPlayer::PackPos(mouseX_, mouseY_))) {
      Post(m.msg, m.wparam, m.lparam);
    }
    leftAltHeld_ = false;
  }

  void Text(const char* utf8) {
    for (unsigned char c : Latin1FromUtf8(utf8)) Post(MSG_CHAR, c, 1);
  }

  void Button(Uint8 which, bool down, Uint8 clicks, int wx, int wy) {
    int i;
    switch (which) {
      case SDL_BUTTON_LEFT:
        i = 0;
        break;
      case SDL_BUTTON_RIGHT:
        i = 1;
        break;
      case SDL_BUTTON_MIDDLE:
        i = 2;
        break;
      default:
        return;
    }
    static constexpr uint32_t kDown[3] = {MSG_LBUTTONDOWN, MSG_RBUTTONDOWN, MSG_MBUTTONDOWN};
    static constexpr uint32_t kDbl[3] = {MSG_LBUTTONDBLCLK, MSG_RBUTTONDBLCLK, MSG_MBUTTONDBLCLK};
    static constexpr uint32_t kUp[3] = {MSG_LBUTTONUP, MSG_RBUTTONUP, MSG_MBUTTONUP};
    const uint32_t pos = PicturePos(wx, wy);
    Post(MSG_NCHITTEST, 0, pos);
    if (down) {
      held_.ButtonDown(i);
      Post(clicks >= 2 && clicks % 2 == 0 ? kDbl[i] : kDown[i], held_.ButtonFlags(), pos);
    } else if (held_.ButtonUp(i)) {
      Post(kUp[i], held_.ButtonFlags(), pos);
    }
  }

  void Translate(const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT:
        Post(MSG_CLOSE, 0, 0);
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            Post(MSG_CLOSE, 0, 0);
            break;
          case SDL_WINDOWEVENT_MINIMIZED:
            Post(MSG_SIZE, SIZE_MINIMIZED, 0);
            break;
          case SDL_WINDOWEVENT_MAXIMIZED:
            maximized_ = true;
            Post(MSG_SIZE, SIZE_MAXIMIZED, ScriptPlayer::PackPos(w_, h_));
            break;
          case SDL_WINDOWEVENT_RESTORED:
            if (!(SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED)) maximized_ = false;
            Post(MSG_SIZE, SIZE_RESTORED, ScriptPlayer::PackPos(w_, h_));
            break;
          case SDL_WINDOWEVENT_MOVED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            NoteNormalPlace();
            break;
          case SDL_WINDOWEVENT_EXPOSED:
            // Frames may be stopped (inactive): the last picture is shown again, so a window
            // dragged across the game leaves no trail. While loading, the next frame is
            // shown soon anyway (or, should frames stop, when they stop).
            if (loadingFrames_) {
              exposePending_ = true;
            } else {
              ShowAgain();
            }
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            Post(MSG_ACTIVATEAPP, 1, 0);
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            ReleaseHeld();
            Post(MSG_ACTIVATEAPP, 0, 0);
            break;
          case SDL_WINDOWEVENT_LEAVE:
            Post(MSG_NCMOUSEMOVE, 0, 0);
            break;
          default:
            break;
        }
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        // The text event of a key press follows its key event: it is typed with the Alt
        // state that event saw.
        leftAltHeld_ = (e.key.keysym.mod & KMOD_LALT) != 0;
        if (int vk = KeyCode(e.key.keysym, e.type == SDL_KEYDOWN, e.key.repeat != 0)) {
          Key(vk, e.type == SDL_KEYDOWN, e.key.repeat != 0, (e.key.keysym.mod & KMOD_ALT) != 0);
        }
        break;
      case SDL_TEXTINPUT:
        // With Alt held the desktop types a system character, which the game never sees;
        // the right Alt is AltGr on many layouts and types as usual.
        if (!leftAltHeld_) Text(e.text.text);
        break;
      case SDL_MOUSEMOTION: {
        const uint32_t pos = PicturePos(e.motion.x, e.motion.y);
        // Over the bars beside the picture the pointer is outside the game's area: the
        // system cursor shows there and the game's is not drawn.
        if (OnPicture(e.motion.x, e.motion.y)) {
          Post(MSG_NCHITTEST, 0, pos);
        } else {
          Post(MSG_NCMOUSEMOVE, 0, pos);
        }
        Post(MSG_MOUSEMOVE, held_.ButtonFlags(), pos);
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        Button(e.button.button, e.type == SDL_MOUSEBUTTONDOWN, e.button.clicks, e.button.x,
               e.button.y);
        break;
      case SDL_CONTROLLERDEVICEADDED:
        ControllerAdded(e.cdevice.which);
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        ControllerRemoved(e.cdevice.which);
        break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
        if (auto b = PadButtonFromSdl(e.cbutton.button)) {
          PadKeys(pad_.Button(e.cbutton.which, *b, e.type == SDL_CONTROLLERBUTTONDOWN));
        }
        break;
      case SDL_CONTROLLERAXISMOTION:
        if (auto a = PadAxisFromSdl(e.caxis.axis)) {
          PadKeys(pad_.Axis(e.caxis.which, *a, e.caxis.value));
        }
        break;
      case SDL_JOYDEVICEREMOVED:
        JoystickRemoved(e.jdevice.which);
        break;
      case SDL_MOUSEWHEEL:
        Post(MSG_MOUSEWHEEL, static_cast<uint32_t>(e.wheel.y * 120) << 16,
             ScriptPlayer::PackPos(mouseX_, mouseY_));
        break;
      default:
        break;
    }
  }

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int texW_ = 0, texH_ = 0;
  int scale_ = 1;
  int w_ = 0, h_ = 0;  // logical client size
  bool shown_ = false;
  bool maximized_ = false;
  using Clock = std::chrono::steady_clock;
  SDL_Thread* rendererMaker_ = nullptr;
  std::atomic<bool> rendererReady_{true};
  SDL_Surface* pendingIcon_ = nullptr;
  int pendingCursor_ = -1;         // SDL_ENABLE or SDL_DISABLE, waiting for the renderer
  bool rendererTakenOver_ = true;  // the main thread has the renderer (or there is none)
  bool loadingFrames_ = false;
  bool frameKept_ = false;      // a loading frame was kept but not shown yet
  bool exposePending_ = false;  // an expose came while loading frames were shown
  Clock::time_point lastShown_;
  SDL_GLContext glContext_ = nullptr;  // the renderer's, when it draws with OpenGL
  std::string rendererError_;
  WindowPlacement normal_;  // the restored window's place, desktop pixels
  bool fullScreen_ = false;
  bool vsync_ = true;
  InstanceLock instance_;

  HeldInput held_;
  std::array<int, SDL_NUM_SCANCODES> downVk_{};  // by scan code, while the key is down
  bool leftAltHeld_ = false;
  int mouseX_ = 0, mouseY_ = 0;

  std::array<SDL_Joystick*, 2> joysticks_{};  // the plain joysticks read by the shell
  std::map<SDL_JoystickID, SDL_GameController*> controllers_;
  PadInput pad_;

  bool audioInit_ = false;
  SDL_AudioDeviceID audio_ = 0;
  AudioFill fill_ = nullptr;
  void* user_ = nullptr;
  int channels_ = 2;
  int rate_ = 44100;
  bool audioPaused_ = false;
  AudioFade fade_;

  bool hasScript_ = false;
  ScriptPlayer player_;
  bool scriptStarted_ = false, scriptClosed_ = false;
  std::chrono::steady_clock::time_point scriptStart_;
};

}  // namespace

void UseSdlBackend() {
  SetSdlFactory(&MakeSdl);
}

namespace {
std::string NoDisplayText(const std::string& why) {
  return "teahouse: no display was found (" + why +
         "), so the game cannot open its window.\n"
         "Start it on a desktop session (DISPLAY or WAYLAND_DISPLAY set), or run it without\n"
         "a window: teahouse --headless --script FILE (see README, \"Scripted runs\").\n";
}
}  // namespace

std::unique_ptr<Services> MakeSdl(const Options& options, std::string& error) {
  std::vector<ScriptCommand> script;
  if (!LoadScript(options, script, error)) return nullptr;
  // Quit signals are the platform's own (a close, even while a message box shows).
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = NoDisplayText(SDL_GetError());
    SetInitFailure(InitFailure::NoDisplay);
    return nullptr;
  }
  // SDL falls back to drivers that show nothing: a game there would run unseen for ever.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* allow = std::getenv(kAllowHiddenDisplayVariable);
  const bool invisible =
      driver && (!std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy"));
  if (invisible && !(allow && !std::strcmp(allow, "1"))) {
    error = NoDisplayText(std::string("only SDL's \"") + driver + "\" video driver");
    SetInitFailure(InitFailure::NoDisplay);
    SDL_Quit();
    return nullptr;
  }
  return std::make_unique<Sdl>(options, std::move(script));
}

}  // namespace plat
