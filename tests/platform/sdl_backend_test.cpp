// The SDL backend on SDL's dummy video and audio drivers (a 1024 x 768 desktop): no display
// is needed, so this runs wherever the tests run. A windowed game refuses these drivers
// unless the tests' own variable allows them.
#include <SDL.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace plat {
namespace {

std::vector<Message> g_seen;
int32_t Record(uint32_t msg, uint32_t wparam, uint32_t lparam) {
  g_seen.push_back({msg, wparam, lparam});
  return DefWindowProc(msg, wparam, lparam);
}

// The SDL window of the run (the dummy driver has no focus to ask).
SDL_Window* TheWindow() {
  for (Uint32 id = 1; id < 100000; ++id) {
    if (SDL_Window* w = SDL_GetWindowFromID(id)) return w;
  }
  return nullptr;
}

class SdlBackend : public testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv(kAllowHiddenDisplayVariable, "1", 1);
    Options o;
    o.backend = Backend::Sdl;
    o.scale = 2;  // more than the dummy desktop holds: 1 is used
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

// Positions are logical (desktop pixels over the scale): what is set reads back, also left
// of or above the desktop, so the display's own placing keeps the place the window had.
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
  EXPECT_EQ(sw, mode.w / WindowScale());
  EXPECT_EQ(sh, mode.h / WindowScale());
}

// Without the tests' variable the dummy and offscreen drivers are no display: the windowed
// game would run unseen, so Init refuses, saying how to run headless.
TEST(SdlDisplay, InvisibleDriversAreRefusedUnlessTestsAllowThem) {
  UseSdlBackend();
  for (const char* driver : {"dummy", "offscreen"}) {
    SCOPED_TRACE(driver);
    setenv("SDL_VIDEODRIVER", driver, 1);
    for (const char* allow : {"", "0", "yes"}) {
      setenv(kAllowHiddenDisplayVariable, allow, 1);
      Options o;
      o.backend = Backend::Sdl;
      EXPECT_FALSE(Init(o)) << allow;
      EXPECT_EQ(InitFailureKind(), InitFailure::NoDisplay);
      EXPECT_NE(InitError().find("no display was found"), std::string::npos) << InitError();
      EXPECT_NE(InitError().find("--headless"), std::string::npos) << InitError();
      Shutdown();
    }
    unsetenv(kAllowHiddenDisplayVariable);
    Options o;
    o.backend = Backend::Sdl;
    EXPECT_FALSE(Init(o));
    Shutdown();
    setenv(kAllowHiddenDisplayVariable, "1", 1);
    EXPECT_TRUE(Init(o)) << InitError();
    EXPECT_EQ(InitFailureKind(), InitFailure::None);
    Shutdown();
  }
  // A bad script is another failure, whatever the display.
  Options bad;
  bad.backend = Backend::Sdl;
  bad.scriptText = "jump 3\n";
  EXPECT_FALSE(Init(bad));
  EXPECT_EQ(InitFailureKind(), InitFailure::Script);
  Shutdown();
}

// Whatever --scale asks, the window fits the desktop's usable area (1024 x 768 here).
TEST(SdlDisplay, ScaleNeverMakesTheWindowLargerThanTheDesktop) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv(kAllowHiddenDisplayVariable, "1", 1);
  UseSdlBackend();
  for (int scale : {0, 1, 2, 8}) {
    SCOPED_TRACE(scale);
    Options o;
    o.backend = Backend::Sdl;
    o.scale = scale;
    ASSERT_TRUE(Init(o)) << InitError();
    EXPECT_EQ(WindowScale(), 1);
    ASSERT_TRUE(CreateMainWindow("sdl scale", 0, 0, 640, 480));
    int w = 0, h = 0;
    SDL_GetWindowSize(TheWindow(), &w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    Shutdown();
  }
}

// game.ini keeps the place in desktop pixels and a size of the player's own: it comes back
// as given, too large a size shrinks to the usable area keeping its shape, and the size the
// scale gives reads 0 (nothing of the player's to keep).
TEST_F(SdlBackend, PlacementComesBackAsKeptAndFitsTheDesktop) {
  struct Case {
    WindowPlacement given;
    int wantW, wantH;  // the window's client size
    int readW, readH;  // what GetWindowPlacement reports
  } cases[] = {
      {{100, 50, 800, 600, false}, 800, 600, 800, 600},
      {{-40, 7, 0, 0, false}, 640, 480, 0, 0},
      {{0, 0, 640, 480, false}, 640, 480, 0, 0},
      {{3, 4, 4000, 3000, false}, 938, 704, 938, 704},  // 992 x 704 usable, 4:3 kept
      {{10, 20, 700, 500, true}, 700, 500, 700, 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given.width);
    ASSERT_TRUE(CreateMainWindow("sdl placement", c.given, 640, 480));
    int w = 0, h = 0;
    SDL_GetWindowSize(TheWindow(), &w, &h);
    EXPECT_EQ(w, c.wantW);
    EXPECT_EQ(h, c.wantH);
    const WindowPlacement p = GetWindowPlacement();
    EXPECT_EQ(p.x, c.given.x);
    EXPECT_EQ(p.y, c.given.y);
    EXPECT_EQ(p.width, c.readW);
    EXPECT_EQ(p.height, c.readH);
    EXPECT_EQ(p.maximized, c.given.maximized);
    int lw = 0, lh = 0;
    GetClientSize(lw, lh);  // the picture's logical size stays the game's
    EXPECT_EQ(lw, 640);
    DestroyMainWindow();
  }
}

// The window is made hidden and appears with its first picture, not before.
TEST_F(SdlBackend, WindowIsHiddenUntilItsFirstFrame) {
  ASSERT_TRUE(CreateMainWindow("sdl hidden", 0, 0, 640, 480));
  SDL_Window* w = TheWindow();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(SDL_GetWindowFlags(w) & SDL_WINDOW_HIDDEN);
  Message m;
  while (PeekMessage(m)) DispatchMessage(m);
  EXPECT_TRUE(SDL_GetWindowFlags(w) & SDL_WINDOW_HIDDEN) << "messages do not show it";
  std::vector<uint16_t> frame(640 * 480, 0x001F);
  Present(frame.data(), 640, 480, 1280);
  EXPECT_TRUE(SDL_GetWindowFlags(w) & SDL_WINDOW_SHOWN);
  EXPECT_FALSE(SDL_GetWindowFlags(w) & SDL_WINDOW_HIDDEN);
}

// The colour at the centre of the window's picture, within the rounding of 16-bit colour.
std::string CentreColour() {
  SDL_Surface* surface = SDL_GetWindowSurface(TheWindow());
  if (!surface) return "no surface";
  Uint8 r = 0, g = 0, b = 0;
  const Uint8* row = static_cast<const Uint8*>(surface->pixels) + 240 * surface->pitch;
  Uint32 px = 0;
  std::memcpy(&px, row + 320 * surface->format->BytesPerPixel, surface->format->BytesPerPixel);
  SDL_GetRGB(px, surface->format, &r, &g, &b);
  if (r > 240 && g < 16 && b < 16) return "red";
  if (r < 16 && g > 240 && b < 16) return "green";
  if (r < 16 && g < 16 && b > 240) return "blue";
  return std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b);
}

// Something showed over the window and went: SDL tells, and the messages are taken.
void ExposeAndTakeMessages() {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_EXPOSED;
  SDL_PushEvent(&e);
  Message m;
  while (PeekMessage(m)) {
  }
}

// An expose (a window dragged across the game while its frames are stopped) shows the last
// picture again without the game presenting anything.
TEST_F(SdlBackend, ExposeShowsTheLastFrameAgain) {
  ASSERT_TRUE(CreateMainWindow("sdl expose", 0, 0, 640, 480));
  std::vector<uint16_t> frame(640 * 480, 0x07E0);  // green
  Present(frame.data(), 640, 480, 1280);
  SDL_Surface* surface = SDL_GetWindowSurface(TheWindow());
  ASSERT_NE(surface, nullptr);
  auto centre = [] { return CentreColour(); };
  EXPECT_EQ(centre(), "green");
  // Something else painted over the window.
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 255, 0, 0));
  EXPECT_EQ(centre(), "red");
  ExposeAndTakeMessages();
  EXPECT_EQ(centre(), "green");
}

// Loading frames come faster than a display shows them: some are only kept, but the end of
// loading always shows the last one, and every one is the frame a screenshot takes.
TEST_F(SdlBackend, TheEndOfLoadingShowsTheLastLoadingFrame) {
  ASSERT_TRUE(CreateMainWindow("sdl loading", 0, 0, 640, 480));
  SetLoadingFrames(true);
  const uint16_t colours[] = {0xF800, 0x07E0, 0x001F};  // red, green, blue
  for (uint16_t c : colours) {
    std::vector<uint16_t> frame(640 * 480, c);
    Present(frame.data(), 640, 480, 1280);
  }
  SetLoadingFrames(false);
  EXPECT_TRUE(SDL_GetWindowFlags(TheWindow()) & SDL_WINDOW_SHOWN);
  EXPECT_EQ(CentreColour(), "blue");
  // After loading every frame is shown at once again.
  std::vector<uint16_t> green(640 * 480, 0x07E0);
  Present(green.data(), 640, 480, 1280);
  EXPECT_EQ(CentreColour(), "green");
}

// An expose while loading frames run is left to the next frame; should frames stop instead,
// waiting for a message shows the last picture again.
TEST_F(SdlBackend, AnExposeWhileLoadingIsShownWhenFramesStop) {
  ASSERT_TRUE(CreateMainWindow("sdl loading expose", 0, 0, 640, 480));
  std::vector<uint16_t> green(640 * 480, 0x07E0);
  Present(green.data(), 640, 480, 1280);
  ASSERT_EQ(CentreColour(), "green");
  SetLoadingFrames(true);
  SDL_Surface* surface = SDL_GetWindowSurface(TheWindow());
  ASSERT_NE(surface, nullptr);
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 255, 0, 0));
  ExposeAndTakeMessages();
  EXPECT_EQ(CentreColour(), "red") << "left to the next frame";
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.scancode = SDL_SCANCODE_A;
  key.key.keysym.sym = SDLK_a;
  SDL_PushEvent(&key);
  WaitMessage();
  EXPECT_EQ(CentreColour(), "green");
  SetLoadingFrames(false);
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
  AudioFadeOut(40);  // paused: nothing to fade, returns at once
  AudioPause(false);
  AudioFadeOut(40);  // the callback plays the ramp; then the output stays silent
  AudioClose();
  AudioFadeOut(40);  // closed: nothing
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
      if (m.msg == MSG_NCHITTEST || m.msg == MSG_NCMOUSEMOVE) continue;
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
  // A window of 1280 x 960: window points halve.
  SDL_SetWindowSize(TheWindow(), 1280, 960);
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = 641;
  e.motion.y = 481;
  SDL_PushEvent(&e);
  MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 2000, -5);
  EXPECT_EQ(Take(true),
            (Msgs{{MSG_MOUSEMOVE, 320u | (240u << 16)}, {MSG_LBUTTONDOWN, 639u | (0u << 16)}}));
}

// The pointer is over the game's area only on the picture: on the bars beside it (and
// outside the window) the system cursor shows, and the game's cursor goes.
TEST_F(SdlEvents, PointerOnTheBarsIsOutsideThePicture) {
  SDL_SetWindowSize(TheWindow(), 1280, 480);  // the picture at 320..959, bars either side
  struct Case {
    int x, y;
    uint32_t want;
  } cases[] = {{100, 240, MSG_NCMOUSEMOVE},
               {320, 240, MSG_NCHITTEST},
               {959, 0, MSG_NCHITTEST},
               {960, 479, MSG_NCMOUSEMOVE},
               {1279, 10, MSG_NCMOUSEMOVE}};
  for (const Case& c : cases) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = c.x;
    e.motion.y = c.y;
    SDL_PushEvent(&e);
    std::vector<uint32_t> seen;
    Message m;
    while (PeekMessage(m)) seen.push_back(m.msg);
    EXPECT_EQ(seen, (std::vector<uint32_t>{c.want, MSG_MOUSEMOVE})) << c.x;
  }
  Window(SDL_WINDOWEVENT_LEAVE);
  Message m;
  ASSERT_TRUE(PeekMessage(m));
  EXPECT_EQ(m.msg, uint32_t(MSG_NCMOUSEMOVE));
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

// ---- Game controllers, on SDL's virtual devices --------------------------------------

// A virtual controller as SDL maps it: buttons A, B, X, Y, back, guide, start, the sticks'
// buttons, the shoulders, then the cross (up, down, left, right); axes the left stick, the
// right stick, the triggers.
struct VirtualPad {
  int index = -1;  // the device index it was attached at
  SDL_Joystick* joystick = nullptr;
  static constexpr int kA = 0, kB = 1, kStart = 6, kRightShoulder = 10, kCrossLeft = 13;
  static VirtualPad Attach(SDL_JoystickType type) {
    VirtualPad pad;
    pad.index = SDL_JoystickAttachVirtual(type, 6, 15, 0);
    if (pad.index >= 0) pad.joystick = SDL_JoystickOpen(pad.index);
    return pad;
  }
  // SDL reads a virtual device's state at its next update: each change is taken by the
  // caller (Take) before the next one.
  void Button(int b, bool down) { SDL_JoystickSetVirtualButton(joystick, b, down ? 1 : 0); }
  void Axis(int a, int v) { SDL_JoystickSetVirtualAxis(joystick, a, static_cast<Sint16>(v)); }
  // Device indexes move when another device goes: the device is found by its instance.
  void Detach() {
    const SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
    SDL_JoystickClose(joystick);
    joystick = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    }
  }
};

// SDL hands controller events only to a window with the keyboard focus (a game in the
// background is not played by the controller), and the dummy driver's window never has it:
// these tests let SDL deliver them without the focus.
class SdlPads : public SdlEvents {
 protected:
  void SetUp() override {
    setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
    SdlEvents::SetUp();
  }
  void TearDown() override {
    SdlEvents::TearDown();
    unsetenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS");
  }
};

// Plugged in while the game runs, a controller plays as the keys; pulled out with its stick
// held, the arrow goes up with it; plugged in again, it plays again.
TEST_F(SdlPads, AControllerPluggedInPlaysAsTheKeysAndLetsGoWhenPulledOut) {
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    VirtualPad pad = VirtualPad::Attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER);
    ASSERT_GE(pad.index, 0) << SDL_GetError();
    ASSERT_TRUE(SDL_IsGameController(pad.index));
    EXPECT_EQ(Take(), Msgs{});
    // Read as a controller only, never as a joystick besides (one press, one key).
    EXPECT_EQ(JoystickCount(), 0);
    pad.Button(VirtualPad::kA, true);
    EXPECT_EQ(Take(), (Msgs{{MSG_KEYDOWN, 13}, {MSG_CHAR, 13}}));
    Msgs got;
    for (auto [button, down] : {std::pair{VirtualPad::kA, false},
                                {VirtualPad::kB, true},
                                {VirtualPad::kB, false},
                                {VirtualPad::kRightShoulder, true},
                                {VirtualPad::kRightShoulder, false}}) {
      pad.Button(button, down);
      for (const auto& m : Take()) got.push_back(m);
    }
    EXPECT_EQ(got, (Msgs{{MSG_KEYUP, 13},
                         {MSG_KEYDOWN, 27},
                         {MSG_CHAR, 27},
                         {MSG_KEYUP, 27},
                         {MSG_KEYDOWN, 65},
                         {MSG_KEYUP, 65}}));
    // The cross and the stick held the same way are one press.
    pad.Button(VirtualPad::kCrossLeft, true);
    EXPECT_EQ(Take(), (Msgs{{MSG_KEYDOWN, 37}}));
    pad.Axis(0, -30000);
    EXPECT_EQ(Take(), Msgs{});
    pad.Button(VirtualPad::kCrossLeft, false);
    EXPECT_EQ(Take(), Msgs{});
    pad.Axis(0, -12000);  // eased, but not back to rest
    EXPECT_EQ(Take(), Msgs{});
    pad.Detach();
    EXPECT_EQ(Take(), (Msgs{{MSG_KEYUP, 37}}));
  }
}

// A plain joystick (no controller mapping) keeps the joystick's own reading beside a
// controller, which it never counts.
TEST_F(SdlPads, APlainJoystickIsReadAsTheJoystickAndAControllerIsNot) {
  VirtualPad stick = VirtualPad::Attach(SDL_JOYSTICK_TYPE_UNKNOWN);
  VirtualPad pad = VirtualPad::Attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER);
  ASSERT_GE(stick.index, 0) << SDL_GetError();
  ASSERT_GE(pad.index, 0) << SDL_GetError();
  ASSERT_FALSE(SDL_IsGameController(stick.index));
  Drain();
  EXPECT_EQ(JoystickCount(), 1);
  stick.Button(0, true);
  stick.Axis(0, -32768);
  pad.Button(VirtualPad::kStart, true);
  JoyState state;
  ASSERT_TRUE(JoystickRead(0, state));
  EXPECT_EQ(state.buttons, 1u);
  EXPECT_EQ(state.x, 0u);
  EXPECT_EQ(state.y, 32767u);  // at rest: the centre
  EXPECT_FALSE(JoystickRead(1, state));
  EXPECT_EQ(Take(), (Msgs{{MSG_KEYDOWN, 27}, {MSG_CHAR, 27}}));
  stick.Detach();
  Drain();
  EXPECT_FALSE(JoystickRead(0, state));  // gone: not read any more
  pad.Detach();
  EXPECT_EQ(Take(), (Msgs{{MSG_KEYUP, 27}}));
}

}  // namespace
}  // namespace plat
