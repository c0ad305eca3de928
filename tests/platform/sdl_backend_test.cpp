// The SDL backend on SDL's dummy video and audio drivers: no display is needed, so this
// runs wherever the tests run.
#include <SDL.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <vector>

#include "platform/platform.h"

namespace plat {
namespace {

std::vector<Message> g_seen;
int32_t Record(uint32_t msg, uint32_t wparam, uint32_t lparam) {
  g_seen.push_back({msg, wparam, lparam});
  return DefWindowProc(msg, wparam, lparam);
}

class SdlBackend : public testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Options o;
    o.backend = Backend::Sdl;
    o.scale = 2;
    UseSdlBackend();
    ASSERT_TRUE(Init(o)) << InitError();
    ASSERT_EQ(ActiveBackend(), Backend::Sdl);
    g_seen.clear();
    SetWndProc(&Record);
  }
  void TearDown() override {
    SetWndProc(nullptr);
    Shutdown();
  }
};

TEST_F(SdlBackend, WindowKeepsItsLogicalSizeAndSeesItsDestroy) {
  ASSERT_TRUE(CreateMainWindow("sdl test", 10, 20, 640, 480));
  EXPECT_TRUE(HasMainWindow());
  int w = 0, h = 0;
  GetClientSize(w, h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  SetClientSize(320, 240);
  GetClientSize(w, h);
  EXPECT_EQ(w, 320);
  int sw = 0, sh = 0;
  ScreenSize(sw, sh);
  EXPECT_GT(sw, 0);
  EXPECT_GT(sh, 0);
  std::vector<uint16_t> frame(640 * 480, 0x07E0);
  Present(frame.data(), 640, 480, 1280);
  SetFullScreen(true);
  Present(frame.data(), 640, 480, 1280);
  SetFullScreen(false);
  Message m;
  while (PeekMessage(m)) DispatchMessage(m);
  g_seen.clear();
  DestroyMainWindow();
  ASSERT_EQ(g_seen.size(), 1u);
  EXPECT_EQ(g_seen[0].msg, uint32_t(MSG_DESTROY));
  EXPECT_FALSE(HasMainWindow());
  DestroyMainWindow();
  EXPECT_EQ(g_seen.size(), 1u);
}

void Silence(int16_t* out, int frames, void*) {
  for (int i = 0; i < frames * 2; ++i) out[i] = 0;
}

// Positions are logical (desktop pixels over the scale of 2): what is set reads back, also
// left of or above the desktop, so game.ini keeps the place the window had.
TEST_F(SdlBackend, WindowPositionRoundTripsInLogicalUnits) {
  ASSERT_TRUE(CreateMainWindow("sdl place", 10, 20, 640, 480));
  int x = 0, y = 0;
  GetWindowPos(x, y);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 20);
  for (auto [px, py] : {std::pair{-3, 7}, std::pair{0, 0}, std::pair{501, -1}}) {
    SetWindowPos(px, py);
    GetWindowPos(x, y);
    EXPECT_EQ(x, px);
    EXPECT_EQ(y, py);
  }
  int sw = 0, sh = 0;
  ScreenSize(sw, sh);
  SDL_DisplayMode mode;
  ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &mode), 0);
  EXPECT_EQ(sw, mode.w / 2);
  EXPECT_EQ(sh, mode.h / 2);
}

// game.ini may hold any int: magnified by the scale it must not overflow, and the window
// stays somewhere SDL can put it, on the side it was asked for.
TEST_F(SdlBackend, ExtremePositionsAndSizesAreKeptInRange) {
  ASSERT_TRUE(CreateMainWindow("sdl extreme", INT_MIN, INT_MAX, 640, 480));
  int x = 0, y = 0;
  GetWindowPos(x, y);
  EXPECT_LT(x, -100000);
  EXPECT_GT(y, 100000);
  EXPECT_LE(std::abs(x), 1 << 24);
  EXPECT_LE(std::abs(y), 1 << 24);
  SetWindowPos(INT_MAX, INT_MIN);
  GetWindowPos(x, y);
  EXPECT_GT(x, 100000);
  EXPECT_LT(y, -100000);
  SetClientSize(INT_MAX, INT_MIN);  // the logical size is the game's own; SDL gets a sane one
  int w = 0, h = 0;
  GetClientSize(w, h);
  EXPECT_EQ(w, INT_MAX);
  EXPECT_EQ(h, INT_MIN);
}

TEST_F(SdlBackend, AudioOpensAndClosesOnTheDummyDevice) {
  EXPECT_TRUE(AudioOpen(44100, 2, &Silence, nullptr));
  AudioPause(true);
  AudioPause(false);
  AudioClose();
  EXPECT_FALSE(AudioOpen(44100, 2, nullptr, nullptr));
}

TEST_F(SdlBackend, ScreenshotIsTheLastPresentedFrame) {
  ASSERT_TRUE(CreateMainWindow("sdl shot", 0, 0, 640, 480));
  const std::string path = testing::TempDir() + "sdl_shot.png";
  EXPECT_FALSE(SaveScreenshot(path));  // nothing presented yet
  std::vector<uint16_t> frame(4 * 4, 0xFFFF);
  Present(frame.data(), 4, 4, 8);
  EXPECT_TRUE(SaveScreenshot(path));
  std::remove(path.c_str());
}

// SDL events pushed into the queue come out as the game's window messages.
class SdlEvents : public SdlBackend {
 protected:
  void SetUp() override {
    SdlBackend::SetUp();
    ASSERT_TRUE(CreateMainWindow("sdl events", 0, 0, 640, 480));
    Drain();
  }
  void Drain() {
    Message m;
    while (PeekMessage(m)) {
    }
  }
  std::vector<std::pair<uint32_t, uint32_t>> Take(bool withParams = false) {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    Message m;
    while (PeekMessage(m)) {
      if (m.msg == MSG_NCHITTEST) continue;
      out.push_back({m.msg, withParams ? m.lparam : m.wparam});
    }
    return out;
  }
  static void Key(Uint32 type, SDL_Keycode sym, int repeat, Uint16 mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
    e.key.keysym.mod = mod;
    e.key.repeat = static_cast<Uint8>(repeat);
    SDL_PushEvent(&e);
  }
  static void MouseButton(Uint32 type, Uint8 button, Uint8 clicks, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.clicks = clicks;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
  }
  static void Window(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    SDL_PushEvent(&e);
  }
  using Msgs = std::vector<std::pair<uint32_t, uint32_t>>;
};

TEST_F(SdlEvents, RepeatsAreNoNewKeyDownsButTypedControlCharactersRepeat) {
  Key(SDL_KEYDOWN, SDLK_a, 0);
  Key(SDL_KEYDOWN, SDLK_a, 1);
  Key(SDL_KEYUP, SDLK_a, 0);
  Key(SDL_KEYDOWN, SDLK_RETURN, 0);
  Key(SDL_KEYDOWN, SDLK_RETURN, 1);
  Key(SDL_KEYUP, SDLK_RETURN, 0);
  Key(SDL_KEYUP, SDLK_b, 0);  // never went down
  EXPECT_EQ(Take(), (Msgs{{MSG_KEYDOWN, 'A'},
                          {MSG_KEYUP, 'A'},
                          {MSG_KEYDOWN, 13},
                          {MSG_CHAR, 13},
                          {MSG_CHAR, 13},
                          {MSG_KEYUP, 13}}));
}

// Whether Alt was held is the event's own: a batch of events is taken after the keyboard
// has moved on, so the keyboard's state now may not be the state of the key press.
TEST_F(SdlEvents, AltComesFromTheKeyEventsOwnModifiers) {
  Key(SDL_KEYDOWN, SDLK_LALT, 0, KMOD_LALT);
  Key(SDL_KEYDOWN, SDLK_F4, 0, KMOD_LALT);
  Key(SDL_KEYDOWN, SDLK_RETURN, 0, KMOD_RALT);  // Alt+Enter types no character
  Key(SDL_KEYUP, SDLK_RETURN, 0, KMOD_RALT);
  Key(SDL_KEYUP, SDLK_F4, 0, KMOD_LALT);
  Key(SDL_KEYUP, SDLK_LALT, 0, KMOD_NONE);
  Key(SDL_KEYDOWN, SDLK_F4, 0, KMOD_NONE);  // Alt let go before this press
  EXPECT_EQ(Take(), (Msgs{{MSG_SYSKEYDOWN, 18},
                          {MSG_SYSKEYDOWN, 0x73},
                          {MSG_SYSKEYDOWN, 13},
                          {MSG_SYSKEYUP, 13},
                          {MSG_SYSKEYUP, 0x73},
                          {MSG_SYSKEYUP, 18},
                          {MSG_KEYDOWN, 0x73}}));
}

TEST_F(SdlEvents, KeypadFollowsTheEventsNumLock) {
  Key(SDL_KEYDOWN, SDLK_KP_4, 0, KMOD_NONE);
  Key(SDL_KEYUP, SDLK_KP_4, 0, KMOD_NONE);
  Key(SDL_KEYDOWN, SDLK_KP_4, 0, KMOD_NUM);
  Key(SDL_KEYUP, SDLK_KP_4, 0, KMOD_NUM);
  // Num Lock switched while the key is held: it goes up as the key it went down as.
  Key(SDL_KEYDOWN, SDLK_KP_8, 0, KMOD_NONE);
  Key(SDL_KEYUP, SDLK_KP_8, 0, KMOD_NUM);
  EXPECT_EQ(Take(), (Msgs{{MSG_KEYDOWN, 37},
                          {MSG_KEYUP, 37},
                          {MSG_KEYDOWN, 0x64},
                          {MSG_KEYUP, 0x64},
                          {MSG_KEYDOWN, 38},
                          {MSG_KEYUP, 38}}));
}

TEST_F(SdlEvents, TypedTextArrivesAsLatin1Characters) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  SDL_strlcpy(e.text.text, "a\xC3\xA9\xE2\x82\xAC", sizeof e.text.text);
  SDL_PushEvent(&e);
  EXPECT_EQ(Take(), (Msgs{{MSG_CHAR, 'a'}, {MSG_CHAR, 0xE9}}));
}

// On the desktop a letter typed with Alt held is a system character the game never sees
// (Alt+Enter must not type into a name field); AltGr (the right Alt) types as usual.
TEST_F(SdlEvents, TextTypedWithTheLeftAltHeldIsNotACharacter) {
  auto text = [](const char* t) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, t, sizeof e.text.text);
    SDL_PushEvent(&e);
  };
  Key(SDL_KEYDOWN, SDLK_LALT, 0, KMOD_LALT);
  Key(SDL_KEYDOWN, SDLK_x, 0, KMOD_LALT);
  text("x");
  Key(SDL_KEYUP, SDLK_x, 0, KMOD_LALT);
  Key(SDL_KEYUP, SDLK_LALT, 0, KMOD_NONE);
  text("y");
  Key(SDL_KEYDOWN, SDLK_q, 0, KMOD_RALT);
  text("@");
  EXPECT_EQ(Take(), (Msgs{{MSG_SYSKEYDOWN, 18},
                          {MSG_SYSKEYDOWN, 'X'},
                          {MSG_SYSKEYUP, 'X'},
                          {MSG_SYSKEYUP, 18},
                          {MSG_CHAR, 'y'},
                          {MSG_SYSKEYDOWN, 'Q'},
                          {MSG_CHAR, '@'}}));
}

TEST_F(SdlEvents, MousePositionsAreMappedIntoThePicture) {
  // The window is 1280 x 960 (scale 2): window points halve.
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = 641;
  e.motion.y = 481;
  SDL_PushEvent(&e);
  MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 2000, -5);
  EXPECT_EQ(Take(true),
            (Msgs{{MSG_MOUSEMOVE, 320u | (240u << 16)}, {MSG_LBUTTONDOWN, 639u | (0u << 16)}}));
}

TEST_F(SdlEvents, SecondClickIsADoubleClickAndButtonsAreFlagged) {
  MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 10, 10);
  MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 1, 10, 10);
  MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 2, 10, 10);
  MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 2, 10, 10);
  MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 1, 10, 10);  // never went down
  EXPECT_EQ(Take(), (Msgs{{MSG_RBUTTONDOWN, MK_RBUTTON},
                          {MSG_RBUTTONUP, 0},
                          {MSG_RBUTTONDBLCLK, MK_RBUTTON},
                          {MSG_RBUTTONUP, 0}}));
}

TEST_F(SdlEvents, FocusLossReleasesWhatIsHeldBeforeDeactivating) {
  Key(SDL_KEYDOWN, SDLK_LEFT, 0);
  MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 10, 10);
  Window(SDL_WINDOWEVENT_FOCUS_LOST);
  Key(SDL_KEYUP, SDLK_LEFT, 0);  // the real release comes later: nothing more
  Window(SDL_WINDOWEVENT_FOCUS_GAINED);
  EXPECT_EQ(Take(), (Msgs{{MSG_KEYDOWN, 37},
                          {MSG_LBUTTONDOWN, MK_LBUTTON},
                          {MSG_KEYUP, 37},
                          {MSG_LBUTTONUP, 0},
                          {MSG_ACTIVATEAPP, 0},
                          {MSG_ACTIVATEAPP, 1}}));
}

TEST_F(SdlEvents, WindowEventsBecomeSizeAndCloseMessages) {
  Window(SDL_WINDOWEVENT_MINIMIZED);
  Window(SDL_WINDOWEVENT_RESTORED);
  Window(SDL_WINDOWEVENT_MAXIMIZED);
  Window(SDL_WINDOWEVENT_CLOSE);
  EXPECT_EQ(Take(), (Msgs{{MSG_SIZE, SIZE_MINIMIZED},
                          {MSG_SIZE, SIZE_RESTORED},
                          {MSG_SIZE, SIZE_MAXIMIZED},
                          {MSG_CLOSE, 0}}));
}

}  // namespace
}  // namespace plat
