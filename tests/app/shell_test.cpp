#include "app/shell.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/cursor.h"
#include "app/input.h"
#include "app/shell_hooks.h"
#include "base/timer.h"
#include "gfx/display.h"
#include "gfx/draw.h"
#include "gfx/sprite.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "ui/wnd.h"

namespace {

struct Event {
  std::string what;
  int key;
  int32_t param;
  bool operator==(const Event&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Event& e) {
  return o << e.what << "(" << e.key << ", " << e.param << ")";
}

// A screen that writes down what reaches it.
class Recorder : public UIWnd {
 public:
  explicit Recorder(std::vector<Event>* log) : log_(log) {}
  int OnKeyDown(int key, int32_t param) override { return Note("down", key, param); }
  int OnKeyUp(int key, int32_t param) override { return Note("up", key, param); }
  int OnChar(int code, int32_t param) override { return Note("char", code, param); }
  int OnMouseMove(int buttons, int32_t pos) override { return Note("move", buttons, pos); }
  int Update(int ms) override {
    ++updates;
    UIWnd::Update(ms);
    return 1;
  }
  int Draw() override {
    ++draws;
    return 1;
  }
  int updates = 0, draws = 0;

 private:
  int Note(const char* what, int key, int32_t param) {
    log_->push_back({what, key, param});
    return 1;
  }
  std::vector<Event>* log_;
};

class Shell : public testing::Test {
 protected:
  void SetUp() override {
    plat::Options o;
    o.backend = plat::Backend::Headless;
    ASSERT_TRUE(plat::Init(o));
    plat::SetWndProc(&WndProc);
    ASSERT_TRUE(plat::CreateMainWindow("shell test", 100, 50, 640, 480));
    ShellReset();
    ResetShellHooks();
    TypedWordsReset();
    TimerInit();
    ::Shell().root = std::make_unique<UIWnd>();
    screen = ::Shell().root->Add(std::make_unique<Recorder>(&events));
  }
  void TearDown() override {
    CursorDestroy();
    ShellReset();
    ResetShellHooks();
    plat::SetWndProc(nullptr);
    plat::Shutdown();
  }
  std::vector<plat::Message> Queued() {
    std::vector<plat::Message> out;
    plat::Message m;
    // Only what is queued: the empty script then asks to close, which ends the list.
    while (plat::PeekMessage(m) && m.msg != plat::MSG_CLOSE) out.push_back(m);
    return out;
  }
  std::vector<Event> events;
  Recorder* screen = nullptr;
};

constexpr int32_t Pos(int x, int y) {
  return x | (y << 16);
}

TEST_F(Shell, MouseButtonsArriveAsKeysOneTwoFourWithThePosition) {
  struct Case {
    uint32_t msg;
    Event want;
  } cases[] = {
      {plat::MSG_LBUTTONDOWN, {"down", 1, Pos(3, 4)}},
      {plat::MSG_LBUTTONDBLCLK, {"down", 1, Pos(3, 4)}},  // a double click is a second down
      {plat::MSG_LBUTTONUP, {"up", 1, Pos(3, 4)}},
      {plat::MSG_RBUTTONDOWN, {"down", 2, Pos(3, 4)}},
      {plat::MSG_RBUTTONDBLCLK, {"down", 2, Pos(3, 4)}},
      {plat::MSG_RBUTTONUP, {"up", 2, Pos(3, 4)}},
      {plat::MSG_MBUTTONDOWN, {"down", 4, Pos(3, 4)}},
      {plat::MSG_MBUTTONDBLCLK, {"down", 4, Pos(3, 4)}},
      {plat::MSG_MBUTTONUP, {"up", 4, Pos(3, 4)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.msg);
    events.clear();
    EXPECT_EQ(WndProc(c.msg, plat::MK_LBUTTON, Pos(3, 4)), 0);
    EXPECT_EQ(events, std::vector<Event>{c.want});
  }
}

TEST_F(Shell, KeysAndSystemKeysGoDownAndUp) {
  WndProc(plat::MSG_KEYDOWN, 37, 1);
  WndProc(plat::MSG_KEYUP, 37, 0xC0000001u);
  WndProc(plat::MSG_SYSKEYDOWN, 65, 1);
  WndProc(plat::MSG_SYSKEYUP, 65, 2);
  EXPECT_EQ(events, (std::vector<Event>{{"down", 37, 1},
                                        {"up", 37, static_cast<int32_t>(0xC0000001u)},
                                        {"down", 65, 1},
                                        {"up", 65, 2}}));
}

TEST_F(Shell, AltAloneIsKeptFromTheSystemButAltF4StillCloses) {
  EXPECT_EQ(WndProc(plat::MSG_SYSKEYDOWN, 18, 1), 0);
  EXPECT_TRUE(Queued().empty());
  WndProc(plat::MSG_SYSKEYDOWN, 0x73, 1);
  plat::Message m;
  ASSERT_TRUE(plat::PeekMessage(m));
  EXPECT_EQ(m.msg, uint32_t(plat::MSG_CLOSE));
  EXPECT_EQ(events, (std::vector<Event>{{"down", 18, 1}, {"down", 0x73, 1}}));
}

TEST_F(Shell, MouseMovesReachTheScreenAndTheCursor) {
  CursorCreate(nullptr);
  WndProc(plat::MSG_MOUSEMOVE, plat::MK_LBUTTON, Pos(320, 200));
  EXPECT_EQ(events, (std::vector<Event>{{"move", 1, Pos(320, 200)}}));
  ASSERT_NE(CursorGet(), nullptr);
  EXPECT_EQ(CursorGet()->mouseX, 320);
  EXPECT_EQ(CursorGet()->mouseY, 200);
}

// The game's cursor: made once (hiding the system cursor), changed only by a real picture,
// drawn at the mouse plus its offset, and gone again with the system cursor back.
TEST_F(Shell, GameCursorLifecycle) {
  grInit(640, 480, 16, 0, nullptr);
  Sprite* arrow = grCreateSprite(2, 2, "arrow");
  Sprite* hand = grCreateSprite(3, 1, "hand");
  ASSERT_TRUE(arrow && hand);
  grSetTarget(hand);
  grFillRect(0, 0, 3, 1, 0xFFFF0000);
  grSetTarget(grGetScreen());
  SystemCursorReset();
  CursorCreate(arrow);
  EXPECT_FALSE(SystemCursorShown());
  ASSERT_NE(CursorGet(), nullptr);
  EXPECT_EQ(CursorGet()->sprite, arrow);
  CursorCreate(hand);  // one cursor only: nothing changes
  EXPECT_EQ(CursorGet()->sprite, arrow);
  CursorSet(nullptr, 9, 9);
  EXPECT_EQ(CursorGet()->hotX, 0);
  CursorSet(hand, 3, -2);
  EXPECT_EQ(CursorGet()->sprite, hand);
  EXPECT_EQ(CursorGet()->hotY, -2);
  CursorMove(static_cast<int32_t>(0xFFFF0001u));  // both halves signed 16-bit
  EXPECT_EQ(CursorGet()->mouseX, 1);
  EXPECT_EQ(CursorGet()->mouseY, -1);
  CursorMove(Pos(100, 50));
  grFillRect(0, 0, 640, 480, 0xFF000000);
  CursorDraw(25);
  grPresent();
  std::vector<uint16_t> frame;
  int w = 0, h = 0;
  ASSERT_TRUE(plat::HeadlessLastFrame(frame, w, h));
  ASSERT_EQ(w, 640);
  auto at = [&](int x, int y) { return frame[static_cast<size_t>(y) * w + x]; };
  EXPECT_EQ(at(103, 48), 0xF800);  // (100 + 3, 50 - 2)
  EXPECT_EQ(at(105, 48), 0xF800);
  EXPECT_EQ(at(102, 48), 0);
  EXPECT_EQ(at(106, 48), 0);
  EXPECT_EQ(at(103, 49), 0);
  CursorDestroy();
  EXPECT_EQ(CursorGet(), nullptr);
  EXPECT_TRUE(SystemCursorShown());
  ShowSystemCursor(0);
  CursorDestroy();  // none left: the system cursor is not touched
  EXPECT_FALSE(SystemCursorShown());
  grDone();
}

TEST_F(Shell, DebugWordIsRecognisedAtItsLastCharacterWhichAloneIsWithheld) {
  int dumps = 0;
  GetShellHooks().soundDebugDump = [&] { ++dumps; };
  for (char c : std::string("wavtracer")) WndProc(plat::MSG_CHAR, static_cast<uint8_t>(c), 1);
  EXPECT_EQ(dumps, 1);
  std::string passed;
  for (const Event& e : events) passed += static_cast<char>(e.key);
  EXPECT_EQ(passed, "wavtrace");  // every character but the last reached the screen
  events.clear();
  WndProc(plat::MSG_CHAR, 'x', 1);
  EXPECT_EQ(events, (std::vector<Event>{{"char", 'x', 1}}));
}

TEST_F(Shell, GameCommandsFollowTheCharacterAndIgnoreCase) {
  std::vector<int> commands;
  GetShellHooks().levelCommand = [&](int c) { commands.push_back(c); };
  const struct {
    const char* typed;
    int command;
  } cases[] = {{"qzskip", 0}, {"QZCLEAR", 1}, {"qzLosing", 2}, {"abcqzgem", 3}, {"qzsweep", 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    commands.clear();
    events.clear();
    for (const char* p = c.typed; *p; ++p) WndProc(plat::MSG_CHAR, static_cast<uint8_t>(*p), 1);
    EXPECT_EQ(commands, std::vector<int>{c.command});
    EXPECT_EQ(events.size(), std::strlen(c.typed));  // the characters pass on all the same
  }
}

TEST_F(Shell, ActivationFollowsSizeAndActivateMessages) {
  std::vector<bool> sound;
  GetShellHooks().soundActivity = [&](bool on) { sound.push_back(on); };
  struct Case {
    uint32_t msg, wparam;
    int active;
  } cases[] = {
      {plat::MSG_SIZE, plat::SIZE_MINIMIZED, 0},
      {plat::MSG_SIZE, plat::SIZE_RESTORED, 1},
      {plat::MSG_SIZE, plat::SIZE_MAXHIDE, 0},
      {plat::MSG_SIZE, plat::SIZE_MAXIMIZED, 1},
      {plat::MSG_ACTIVATEAPP, 0, 0},
      {plat::MSG_ACTIVATEAPP, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.msg << "/" << c.wparam);
    sound.clear();
    WndProc(c.msg, c.wparam, 0);
    EXPECT_EQ(::Shell().active, c.active);
    EXPECT_EQ(sound, std::vector<bool>{c.active != 0});
  }
}

TEST_F(Shell, MinimizeOnDeactivationMarksItselfBeforeMinimising) {
  ::Shell().minimize = 1;
  std::vector<bool> sound;
  GetShellHooks().soundActivity = [&](bool on) { sound.push_back(on); };
  // The headless window sends its size message from inside the minimise, as a desktop does.
  EXPECT_EQ(WndProc(plat::MSG_ACTIVATEAPP, 0, 0), 0);
  EXPECT_EQ(::Shell().active, 0);
  EXPECT_EQ(::Shell().minimize, -1);
  EXPECT_EQ(sound, (std::vector<bool>{false, false}));  // the inner size message, then ours
  WndProc(plat::MSG_ACTIVATEAPP, 1, 0);
  EXPECT_EQ(::Shell().active, 1);
  EXPECT_EQ(::Shell().minimize, 1);
  ::Shell().minimize = 0;  // Minimize=0: deactivation leaves the window as it is
  WndProc(plat::MSG_ACTIVATEAPP, 0, 0);
  EXPECT_EQ(::Shell().minimize, 0);
}

TEST_F(Shell, DestroyRemembersTheWindowPositionAndPostsQuit) {
  plat::SetWindowPos(77, 88);
  WndProc(plat::MSG_DESTROY, 0, 0);
  EXPECT_EQ(::Shell().x, 77);
  EXPECT_EQ(::Shell().y, 88);
  std::vector<plat::Message> q = Queued();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].msg, uint32_t(plat::MSG_QUIT));
  // In full screen the window's place is not the one to keep.
  ::Shell().x = ::Shell().y = 5;
  plat::SetFullScreen(true);
  WndProc(plat::MSG_DESTROY, 0, 0);
  EXPECT_EQ(::Shell().x, 5);
}

TEST_F(Shell, SystemCursorHidesInTheGameAreaAndShowsOverTheFrame) {
  SystemCursorReset();
  WndProc(plat::MSG_NCHITTEST, 0, 0);
  EXPECT_FALSE(SystemCursorShown());
  WndProc(plat::MSG_NCMOUSEMOVE, 0, 0);
  EXPECT_TRUE(SystemCursorShown());
}

// F11 and Alt+Enter switch between window and full screen as the options screen would
// (through the display), tell the layers above, and go no further; other keys pass on.
TEST_F(Shell, F11AndAltEnterSwitchTheScreenMode) {
  grInit(640, 480, 16, 0, nullptr);
  std::vector<int> told;
  GetShellHooks().screenModeChanged = [&](int flag) { told.push_back(flag); };
  struct Case {
    uint32_t msg;
    int key;
    bool toggles;
  } cases[] = {
      {plat::MSG_KEYDOWN, 0x7A, true},      // F11
      {plat::MSG_SYSKEYDOWN, 13, true},     // Alt+Enter
      {plat::MSG_KEYDOWN, 13, false},       // Enter alone
      {plat::MSG_SYSKEYDOWN, 0x7A, false},  // Alt+F11
      {plat::MSG_KEYDOWN, 0x79, false},     // F10
      {plat::MSG_KEYUP, 0x7A, false},
  };
  int mode = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    events.clear();
    told.clear();
    WndProc(c.msg, static_cast<uint32_t>(c.key), 1);
    if (c.toggles) {
      mode ^= 1;
      EXPECT_TRUE(events.empty());
      EXPECT_EQ(told, std::vector<int>{mode});
    } else {
      EXPECT_EQ(events.size(), 1u);
      EXPECT_TRUE(told.empty());
    }
    EXPECT_EQ(grGetFullScreen(), mode);
    EXPECT_EQ(plat::IsFullScreen(), mode == 1);
  }
  // Other bits of the flag stay as they were; without a hook nothing else happens.
  grInit(640, 480, 16, 6, nullptr);
  GetShellHooks().screenModeChanged = nullptr;
  WndProc(plat::MSG_KEYDOWN, 0x7A, 1);
  EXPECT_EQ(grGetFullScreen(), 1);
}

// One cursor: the game's cursor is drawn only while the pointer is over the picture (after
// a hit test there), not before it has come in and not after it left for the frame.
TEST_F(Shell, GameCursorIsDrawnOnlyWhileThePointerIsOverThePicture) {
  grInit(640, 480, 16, 0, nullptr);
  Sprite* arrow = grCreateSprite(2, 2, "arrow");
  ASSERT_NE(arrow, nullptr);
  grSetTarget(arrow);
  grFillRect(0, 0, 2, 2, 0xFFFF0000);
  grSetTarget(grGetScreen());
  CursorCreate(arrow);
  auto drawnAt = [&](int x, int y) {
    grFillRect(0, 0, 640, 480, 0xFF000000);
    EXPECT_EQ(FrameTick(), 0);
    std::vector<uint16_t> frame;
    int w = 0, h = 0;
    EXPECT_TRUE(plat::HeadlessLastFrame(frame, w, h));
    return frame.at(static_cast<size_t>(y) * w + x) == 0xF800;
  };
  EXPECT_FALSE(drawnAt(0, 0)) << "not before the pointer came in";
  // Made at start-up before the pointer came in, the system cursor stays meanwhile.
  CursorDestroy();
  ::Shell().root.reset();
  GetShellHooks().cursorSprite = [&] { return arrow; };
  StartUp();
  EXPECT_NE(CursorGet(), nullptr);
  EXPECT_TRUE(SystemCursorShown());
  EXPECT_FALSE(drawnAt(0, 0));
  WndProc(plat::MSG_NCHITTEST, 0, Pos(10, 20));
  WndProc(plat::MSG_MOUSEMOVE, 0, Pos(10, 20));
  EXPECT_TRUE(drawnAt(10, 20));
  WndProc(plat::MSG_NCMOUSEMOVE, 0, 0);
  EXPECT_FALSE(drawnAt(10, 20)) << "gone when the pointer left";
  EXPECT_TRUE(SystemCursorShown());
  WndProc(plat::MSG_NCHITTEST, 0, Pos(30, 40));
  WndProc(plat::MSG_MOUSEMOVE, 0, Pos(30, 40));
  EXPECT_TRUE(drawnAt(30, 40));
  EXPECT_FALSE(SystemCursorShown());
  grRelease(arrow);
}

void Loud(int16_t* out, int frames, void*) {
  for (int i = 0; i < frames * 2; ++i) out[i] = 12000;
}

// Closing, the music and effects fade out before anything that plays them goes: the last
// samples the output gives before the layers' sound shutdown are silence.
TEST_F(Shell, ShutDownFadesTheSoundOutBeforeTheLayersStopIt) {
  ASSERT_TRUE(plat::AudioOpen(44100, 2, &Loud, nullptr));
  plat::HeadlessAdvance(10);
  uint64_t pulledAtRemoval = 0;
  std::vector<int16_t> lastAtRemoval;
  GetShellHooks().removeAllScreens = [&] {
    pulledAtRemoval = plat::HeadlessAudioFramesPulled();
    lastAtRemoval = plat::HeadlessLastAudio();
    while (::Shell().root->ChildCount()) ::Shell().root->RemoveChild(::Shell().root->Child(0));
  };
  const uint64_t before = plat::HeadlessAudioFramesPulled();
  ShutDown();
  EXPECT_EQ(pulledAtRemoval, before + 44100u * kQuitFadeMs / 1000);
  ASSERT_FALSE(lastAtRemoval.empty());
  EXPECT_GT(lastAtRemoval.front(), 11000);
  EXPECT_EQ(lastAtRemoval.back(), 0);
  plat::AudioClose();
}

TEST_F(Shell, EventsWithoutARootAreDropped) {
  ::Shell().root.reset();
  WndProc(plat::MSG_KEYDOWN, 13, 1);
  DispatchEvent(0x100, 13, 1);
  DispatchEvent(0x999, 13, 1);
  EXPECT_TRUE(events.empty());
}

TEST_F(Shell, FrameTickSpendsTheCutElapsedTimeInSteps) {
  // The first frame starts with the accumulator at 0: 300 ms runs 13 steps.
  plat::HeadlessAdvance(300);
  EXPECT_EQ(FrameTick(), 0);
  EXPECT_EQ(screen->updates, 13);
  EXPECT_EQ(screen->draws, 1);
  plat::HeadlessAdvance(1000);
  EXPECT_EQ(FrameTick(), 0);
  EXPECT_EQ(screen->updates, 25);  // 1000 ms counts as 300: 12 more
  EXPECT_EQ(FrameTick(), 0);       // no time passed
  EXPECT_EQ(screen->updates, 25);
  EXPECT_EQ(screen->draws, 3);
}

TEST_F(Shell, FrameTickAsksToCloseWhenNoScreenIsLeft) {
  ::Shell().root->RemoveChild(screen);
  EXPECT_EQ(FrameTick(), 1);
  ::Shell().root.reset();
  EXPECT_EQ(FrameTick(), 1);
}

TEST_F(Shell, TheLoopEndsWhenTheLastScreenLeaves) {
  // Escape on the placeholder removes it; the next frame closes the window.
  ::Shell().root = std::make_unique<UIWnd>();
  GetShellHooks().createFirstScreen = nullptr;
  ::Shell().root.reset();
  StartUp();
  ASSERT_EQ(::Shell().root->ChildCount(), 1);
  WndProc(plat::MSG_KEYDOWN, 27, 1);
  EXPECT_EQ(::Shell().root->ChildCount(), 0);
  EXPECT_EQ(FrameTick(), 1);
  ShutDown();
  EXPECT_EQ(::Shell().root, nullptr);
  ShutDown();  // nothing happens without a root
}

TEST_F(Shell, StartUpAndShutDownRunTheLayersStepsInOrder) {
  std::vector<std::string> calls;
  ShellHooks& h = GetShellHooks();
  h.setLoadingProgress = [&](float f) {
    calls.push_back("progress " + std::to_string(std::lround(f * 10)));
  };
  h.loadUserInfo = [&] { calls.push_back("profiles"); };
  h.readGameConfig = [&] { calls.push_back("config"); };
  h.applyUserInfo = [&](int flag) { calls.push_back("settings " + std::to_string(flag)); };
  h.soundInit = [&] { calls.push_back("sound"); };
  h.createFirstScreen = [&]() -> std::unique_ptr<UIWnd> {
    calls.push_back("first screen");
    return std::make_unique<Recorder>(&events);
  };
  h.initGameData = [&] { calls.push_back("resources"); };
  h.cursorSprite = [&]() -> Sprite* {
    calls.push_back("cursor");
    return nullptr;
  };
  h.removeAllScreens = [&] {
    calls.push_back("remove screens");
    while (::Shell().root->ChildCount()) ::Shell().root->RemoveChild(::Shell().root->Child(0));
  };
  h.releaseGameData = [&] { calls.push_back("release resources"); };
  h.soundShutdown = [&] { calls.push_back("sound off"); };
  ::Shell().root.reset();
  ::Shell().fullScreen = 6;
  StartUp();
  ASSERT_NE(::Shell().root, nullptr);
  EXPECT_EQ(::Shell().root->ChildCount(), 1);
  ShutDown();
  EXPECT_EQ(::Shell().root, nullptr);
  const std::vector<std::string> want = {
      "progress 0",   "profiles",    "config",         "settings 6",        "sound",
      "first screen", "progress 3",  "resources",      "progress 5",        "progress 9",
      "cursor",       "progress 10", "remove screens", "release resources", "sound off"};
  EXPECT_EQ(calls, want);
}

// The whole loop on the virtual clock: 100 ms frames, then 1 s without the focus.
TEST(ShellLoop, AnInactiveGameRunsFramesOnlyWhenAlwaysActive) {
  struct Case {
    int alwaysActive;
    int steps;
    int frames;
  } cases[] = {
      // 9 steps in the first 200 ms; while inactive none; on return the first frame's
      // 1100 ms are cut to 300 (12 steps), then one more 100 ms frame (4).
      {0, 25, 4},
      // Frames go on while inactive, one after each 100 ms sleep: five of 200 ms (the
      // frame's own 100 and the sleep's), 8 steps each.
      {1, 57, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alwaysActive);
    plat::Options o;
    o.backend = plat::Backend::Headless;
    o.scriptText = "frame 100\nwait 200\nfocus out\nwait 1000\nfocus in\nwait 200\n";
    ASSERT_TRUE(plat::Init(o));
    plat::SetWndProc(&WndProc);
    ASSERT_TRUE(plat::CreateMainWindow("loop test", 0, 0, 640, 480));
    ShellReset();
    ResetShellHooks();
    TimerInit();
    ::Shell().alwaysActive = c.alwaysActive;
    std::vector<Event> events;
    ::Shell().root = std::make_unique<UIWnd>();
    Recorder* screen = ::Shell().root->Add(std::make_unique<Recorder>(&events));
    MessageLoop();
    EXPECT_EQ(screen->updates, c.steps);
    EXPECT_EQ(screen->draws, c.frames);
    EXPECT_EQ(::Shell().active, 1);
    EXPECT_FALSE(plat::HasMainWindow());  // the script's end closed the window
    ShellReset();
    plat::SetWndProc(nullptr);
    plat::Shutdown();
  }
}

// A window that could not be made: the close the loop sends when the last screen is gone
// still ends it (there is no destroy to post the quit).
TEST(ShellLoop, WithoutAWindowTheLoopEndsWhenNoScreenIsLeft) {
  plat::Shutdown();  // no backend: nothing offers a window
  ASSERT_FALSE(plat::HasMainWindow());
  plat::SetWndProc(&WndProc);
  ShellReset();
  ResetShellHooks();
  TimerInit();
  ::Shell().root = std::make_unique<UIWnd>();
  MessageLoop();
  EXPECT_NE(::Shell().root, nullptr);
  ShellReset();
  plat::SetWndProc(nullptr);
  plat::Shutdown();
}

}  // namespace
