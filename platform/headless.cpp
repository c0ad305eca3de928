// The headless backend: a virtual window, a virtual clock that moves only when frames run,
// input from a script, message boxes to the log, a null audio output that pulls what the
// mixer makes at the rate the virtual clock sets.
#include "platform/headless.h"

#include <atomic>
#include <fstream>
#include <sstream>

#include "platform/backends.h"
#include "platform/script.h"

namespace plat {
namespace {

constexpr uint64_t kTicksPerMs = 1000;  // the counter counts microseconds
constexpr int kScreenW = 1920, kScreenH = 1080;

class Headless;
Headless* g_headless = nullptr;  // the live backend, for the test queries of headless.h

class Headless final : public Services {
 public:
  explicit Headless(std::vector<ScriptCommand> commands) : player_(std::move(commands)) {
    g_headless = this;
  }
  ~Headless() override {
    if (g_headless == this) g_headless = nullptr;
  }

  // Headless runs take no part in the single-instance rule: a test or a tool runs its
  // script whatever game of the same name runs beside it, and never answers for one (the
  // base class finds no running game).
  bool CreateMainWindow(const std::string&, int x, int y, int w, int h) override {
    window_ = true;
    x_ = x, y_ = y, w_ = w, h_ = h;
    minimized_ = false;
    return true;
  }
  void DestroyMainWindow() override {
    if (!window_) return;
    // The procedure sees the destroy while the window still exists, as on the desktop.
    CallWndProc(MSG_DESTROY, 0, 0);
    window_ = false;
  }
  bool HasMainWindow() override { return window_; }
  void ScreenSize(int& width, int& height) override { width = kScreenW, height = kScreenH; }
  void GetWindowPos(int& x, int& y) override { x = x_, y = y_; }
  void GetClientSize(int& width, int& height) override { width = w_, height = h_; }
  void SetWindowPos(int x, int y) override { x_ = x, y_ = y; }
  void SetClientSize(int width, int height) override { w_ = width, h_ = height; }
  void SetFullScreen(bool fullScreen) override { fullScreen_ = fullScreen; }
  bool IsFullScreen() override { return fullScreen_; }
  void MinimizeWindow() override {
    if (!window_ || minimized_) return;
    minimized_ = true;
    CallWndProc(MSG_SIZE, SIZE_MINIMIZED, 0);
  }
  void RestoreWindow() override {
    if (!window_ || !minimized_) return;
    minimized_ = false;
    CallWndProc(MSG_SIZE, SIZE_RESTORED, PackSize());
  }

  bool PeekMessage(Message& out) override {
    if (PopQueued(out)) return true;
    for (;;) {
      switch (player_.Next(VirtualMs(), out)) {
        case ScriptPlayer::Step::Message:
          return true;
        case ScriptPlayer::Step::Screenshot:
          SaveScreenshot(player_.shotPath());
          continue;
        case ScriptPlayer::Step::Sleep:
          Services::SleepMs(static_cast<uint32_t>(player_.sleepMs()));  // the wall clock
          continue;
        case ScriptPlayer::Step::RunFrame:
          Advance(static_cast<uint32_t>(player_.frameMs()));
          return false;
        case ScriptPlayer::Step::Finished:
          if (!closeSent_) {
            // Closed as by the system: close -> destroy -> quit.
            closeSent_ = true;
            out = {MSG_CLOSE, 0, 0};
            return true;
          }
          if (!quitSent_) {
            // The game did not end on the close: end the run anyway.
            quitSent_ = true;
            out = {MSG_QUIT, 0, 0};
            return true;
          }
          Advance(static_cast<uint32_t>(player_.frameMs()));
          return false;
      }
    }
  }

  // Inactive and not always active: no frames run, the script's time still passes.
  void WaitMessage() override {
    Message m;
    for (int guard = 0; guard < 1000000; ++guard) {
      if (!queue.empty()) return;
      ScriptPlayer::Step step = player_.Next(VirtualMs(), m);
      if (step == ScriptPlayer::Step::Message) {
        queue.push_front(m);
        return;
      }
      if (step == ScriptPlayer::Step::Screenshot) {
        SaveScreenshot(player_.shotPath());
      } else if (step == ScriptPlayer::Step::Sleep) {
        Services::SleepMs(static_cast<uint32_t>(player_.sleepMs()));  // the wall clock
      } else if (step == ScriptPlayer::Step::RunFrame) {
        Advance(static_cast<uint32_t>(player_.frameMs()));
      } else {
        queue.push_back({closeSent_ ? MSG_QUIT : MSG_CLOSE, 0, 0});
        closeSent_ = true;
        return;
      }
    }
  }

  // A pause is time passing on the virtual clock (the game sleeps between the frames it
  // runs while inactive): no wall-clock wait, and the audio output pulls its share.
  void SleepMs(uint32_t milliseconds) override { Advance(milliseconds); }

  uint64_t PerformanceCounter() override { return ticks_.load(); }
  uint64_t PerformanceFrequency() override { return 1000 * kTicksPerMs; }

  bool AudioOpen(int rate, int channels, AudioFill fill, void* user) override {
    if (rate <= 0 || channels <= 0 || !fill) return false;
    audio_ = {rate, channels, fill, user};
    audioOpen_ = true;
    audioPaused_ = false;
    carry_ = 0;
    return true;
  }
  void AudioClose() override { audioOpen_ = false; }
  void AudioPause(bool paused) override { audioPaused_ = paused; }

  void Advance(uint32_t ms) {
    ticks_ += static_cast<uint64_t>(ms) * kTicksPerMs;
    if (!audioOpen_ || audioPaused_) return;
    // rate * ms / 1000 frames, the remainder carried so that no time is lost.
    const uint64_t scaled = static_cast<uint64_t>(audio_.rate) * ms + carry_;
    const uint64_t frames = scaled / 1000;
    carry_ = scaled % 1000;
    if (frames == 0) return;
    lastAudio_.assign(static_cast<size_t>(frames) * audio_.channels, 0);
    audio_.fill(lastAudio_.data(), static_cast<int>(frames), audio_.user);
    pulled_ += frames;
  }
  uint64_t VirtualMs() const { return ticks_.load() / kTicksPerMs; }

  int JoystickCount() override { return joyCount_; }
  bool JoystickRead(int id, JoyState& state) override {
    if (id < 0 || id >= joyCount_ || !joyReadable_) return false;
    state = joyState_;
    return true;
  }
  bool JoystickCaps(int id, JoyCaps& caps) override {
    if (id < 0 || id >= joyCount_) return false;
    caps = joyCaps_;
    return true;
  }
  int joyCount_ = 0;
  bool joyReadable_ = false;
  JoyState joyState_;
  JoyCaps joyCaps_;

  uint64_t pulled_ = 0;
  std::vector<int16_t> lastAudio_;

 private:
  uint32_t PackSize() const {
    return static_cast<uint32_t>(w_ & 0xFFFF) | (static_cast<uint32_t>(h_ & 0xFFFF) << 16);
  }

  ScriptPlayer player_;
  bool window_ = false, minimized_ = false, fullScreen_ = false;
  int x_ = 0, y_ = 0, w_ = 0, h_ = 0;
  bool closeSent_ = false, quitSent_ = false;
  std::atomic<uint64_t> ticks_{0};  // read by the sound thread too
  struct {
    int rate = 0, channels = 0;
    AudioFill fill = nullptr;
    void* user = nullptr;
  } audio_;
  bool audioOpen_ = false, audioPaused_ = false;
  uint64_t carry_ = 0;
};

}  // namespace

bool LoadScript(const Options& options, std::vector<ScriptCommand>& commands, std::string& error) {
  std::string text = options.scriptText;
  std::string name = "script";
  if (!options.script.empty()) {
    name = options.script;
    std::ifstream in(options.script, std::ios::binary);
    if (!in) {
      error = "cannot read the script " + options.script;
      return false;
    }
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
  }
  ScriptParse parsed = ParseScript(text);
  if (!parsed.errors.empty()) {
    error.clear();
    for (const std::string& e : parsed.errors) error += name + ": " + e + "\n";
    return false;
  }
  commands = std::move(parsed.commands);
  return true;
}

std::unique_ptr<Services> MakeHeadless(const Options& options, std::string& error) {
  std::vector<ScriptCommand> commands;
  if (!LoadScript(options, commands, error)) return nullptr;
  return std::make_unique<Headless>(std::move(commands));
}

uint64_t HeadlessVirtualMs() {
  return g_headless ? g_headless->VirtualMs() : 0;
}
void HeadlessAdvance(uint32_t ms) {
  if (g_headless) g_headless->Advance(ms);
}
uint64_t HeadlessAudioFramesPulled() {
  return g_headless ? g_headless->pulled_ : 0;
}
std::vector<int16_t> HeadlessLastAudio() {
  return g_headless ? g_headless->lastAudio_ : std::vector<int16_t>{};
}
bool HeadlessLastFrame(std::vector<uint16_t>& pixels, int& width, int& height) {
  if (!g_headless || g_headless->lastFrame.pixels.empty()) return false;
  pixels = g_headless->lastFrame.pixels;
  width = g_headless->lastFrame.width;
  height = g_headless->lastFrame.height;
  return true;
}

void HeadlessSetJoystick(int count, const JoyState* state, const JoyCaps& caps) {
  if (!g_headless) return;
  g_headless->joyCount_ = count;
  g_headless->joyReadable_ = state != nullptr;
  if (state) g_headless->joyState_ = *state;
  g_headless->joyCaps_ = caps;
}

}  // namespace plat
