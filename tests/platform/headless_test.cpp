#include "platform/headless.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/platform.h"

namespace plat {
namespace {

std::vector<Message> g_seen;
int32_t Record(uint32_t msg, uint32_t wparam, uint32_t lparam) {
  g_seen.push_back({msg, wparam, lparam});
  return DefWindowProc(msg, wparam, lparam);
}

class Headless : public testing::Test {
 protected:
  void Start(const std::string& script) {
    Options o;
    o.backend = Backend::Headless;
    o.scriptText = script;
    ASSERT_TRUE(Init(o)) << InitError();
    g_seen.clear();
    SetWndProc(&Record);
  }
  void TearDown() override {
    SetWndProc(nullptr);
    Shutdown();
  }
  // Runs the loop the way the game does until the quit message; returns the frames run.
  int RunToQuit() {
    int frames = 0;
    for (int guard = 0; guard < 100000; ++guard) {
      Message m;
      if (PeekMessage(m)) {
        if (m.msg == MSG_QUIT) return frames;
        DispatchMessage(m);
      } else {
        ++frames;
      }
    }
    ADD_FAILURE() << "no quit message";
    return frames;
  }
};

TEST_F(Headless, ClockMovesOnlyWhenFramesRun) {
  Start("frame 20\nwait 100\n");
  ASSERT_TRUE(CreateMainWindow("clock test", 0, 0, 640, 480));
  EXPECT_EQ(PerformanceFrequency(), 1000000u);
  EXPECT_EQ(PerformanceCounter(), 0u);
  std::this_thread::sleep_for(std::chrono::milliseconds(1));  // real time does not count
  EXPECT_EQ(PerformanceCounter(), 0u);
  Message m;
  EXPECT_FALSE(PeekMessage(m));
  EXPECT_EQ(HeadlessVirtualMs(), 20u);
  EXPECT_EQ(RunToQuit(), 4);
  EXPECT_EQ(HeadlessVirtualMs(), 100u);
}

// The game sleeps while it is inactive but always active: on the virtual clock that sleep
// is time passing (frames about 100 ms apart, as in a window), not a wall-clock wait.
TEST_F(Headless, SleepPassesVirtualTimeAndTheAudioOutputFollows) {
  Start("");
  ASSERT_TRUE(AudioOpen(
      1000, 1,
      [](int16_t* out, int frames, void*) {
        for (int i = 0; i < frames; ++i) out[i] = 1;
      },
      nullptr));
  SleepMs(100);
  EXPECT_EQ(HeadlessVirtualMs(), 100u);
  EXPECT_EQ(PerformanceCounter(), 100000u);
  EXPECT_EQ(HeadlessAudioFramesPulled(), 100u);
  SleepMs(0);
  EXPECT_EQ(HeadlessVirtualMs(), 100u);
}

TEST_F(Headless, ScriptEndClosesTheWindowAsTheSystemWould) {
  Start("key tap 65\n");
  ASSERT_TRUE(CreateMainWindow("close test", 0, 0, 640, 480));
  EXPECT_EQ(RunToQuit(), 0);
  std::vector<uint32_t> msgs;
  for (const Message& m : g_seen) msgs.push_back(m.msg);
  EXPECT_EQ(msgs, (std::vector<uint32_t>{MSG_KEYDOWN, MSG_KEYUP, MSG_CLOSE, MSG_DESTROY}));
  EXPECT_FALSE(HasMainWindow());
}

TEST_F(Headless, VirtualWindowKeepsItsStateAndMinimiseSendsSizeMessages) {
  Start("");
  ASSERT_TRUE(CreateMainWindow("window test", 12, 34, 0, 0));
  int sw, sh, x, y, w, h;
  ScreenSize(sw, sh);
  EXPECT_EQ(sw, 1920);
  EXPECT_EQ(sh, 1080);
  GetWindowPos(x, y);
  EXPECT_EQ(x, 12);
  EXPECT_EQ(y, 34);
  SetClientSize(640, 480);
  GetClientSize(w, h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
  SetFullScreen(true);
  EXPECT_TRUE(IsFullScreen());
  MinimizeWindow();
  MinimizeWindow();  // already minimised: nothing more
  RestoreWindow();
  ASSERT_EQ(g_seen.size(), 2u);
  EXPECT_EQ(g_seen[0].msg, uint32_t(MSG_SIZE));
  EXPECT_EQ(g_seen[0].wparam, uint32_t(SIZE_MINIMIZED));
  EXPECT_EQ(g_seen[1].wparam, uint32_t(SIZE_RESTORED));
  DestroyMainWindow();
  DestroyMainWindow();  // safe when gone
  ASSERT_EQ(g_seen.size(), 3u);
  EXPECT_EQ(g_seen[2].msg, uint32_t(MSG_DESTROY));
}

void Ramp(int16_t* out, int frames, void* user) {
  int* next = static_cast<int*>(user);
  for (int i = 0; i < frames * 2; ++i) out[i] = static_cast<int16_t>((*next)++);
}

TEST_F(Headless, AudioPullsRateTimesElapsedCarryingTheRemainder) {
  Start("");
  int next = 0;
  ASSERT_TRUE(AudioOpen(44100, 2, &Ramp, &next));
  HeadlessAdvance(16);  // 705.6 frames: 705 now, the .6 carried
  EXPECT_EQ(HeadlessAudioFramesPulled(), 705u);
  for (int i = 0; i < 9; ++i) HeadlessAdvance(16);
  EXPECT_EQ(HeadlessAudioFramesPulled(), 7056u);  // 160 ms exactly
  std::vector<int16_t> last = HeadlessLastAudio();
  ASSERT_FALSE(last.empty());
  EXPECT_EQ(last.back(), static_cast<int16_t>(7056 * 2 - 1));
  AudioPause(true);
  HeadlessAdvance(1000);
  EXPECT_EQ(HeadlessAudioFramesPulled(), 7056u);
  AudioPause(false);
  HeadlessAdvance(1);
  EXPECT_EQ(HeadlessAudioFramesPulled(), 7056u + 44u);
  AudioClose();
  HeadlessAdvance(1000);
  EXPECT_EQ(HeadlessAudioFramesPulled(), 7100u);
  EXPECT_FALSE(AudioOpen(0, 2, &Ramp, &next));
}

void Loud(int16_t* out, int frames, void*) {
  for (int i = 0; i < frames * 2; ++i) out[i] = 20000;
}

// Closing softly: the output falls from its level to silence over the fade and stays
// silent, while frames are still pulled at the clock's rate.
TEST_F(Headless, FadeOutLowersTheOutputToSilenceAndKeepsItThere) {
  Start("");
  ASSERT_TRUE(AudioOpen(44100, 2, &Loud, nullptr));
  HeadlessAdvance(10);
  EXPECT_EQ(HeadlessLastAudio().front(), 20000);
  const uint64_t before = HeadlessAudioFramesPulled();
  AudioFadeOut(40);
  EXPECT_EQ(HeadlessAudioFramesPulled(), before + 1764u);  // 40 ms pulled at once
  const std::vector<int16_t> ramp = HeadlessLastAudio();
  ASSERT_EQ(ramp.size(), 1764u * 2);
  EXPECT_GT(ramp.front(), 19900);
  EXPECT_EQ(ramp[0], ramp[1]) << "both channels alike";
  for (size_t i = 2; i < ramp.size(); i += 2) ASSERT_LE(ramp[i], ramp[i - 2]) << i;
  EXPECT_LT(ramp[ramp.size() / 2], 10100);  // half way, half the level
  EXPECT_GT(ramp[ramp.size() / 2], 9900);
  EXPECT_EQ(ramp.back(), 0);
  HeadlessAdvance(16);
  for (int16_t v : HeadlessLastAudio()) ASSERT_EQ(v, 0);
  // A new output plays at its level again; a paused or closed one has nothing to fade.
  AudioClose();
  AudioFadeOut(40);
  ASSERT_TRUE(AudioOpen(44100, 2, &Loud, nullptr));
  HeadlessAdvance(10);
  EXPECT_EQ(HeadlessLastAudio().back(), 20000);
  AudioPause(true);
  const uint64_t paused = HeadlessAudioFramesPulled();
  AudioFadeOut(40);
  EXPECT_EQ(HeadlessAudioFramesPulled(), paused);
}

// The virtual window keeps the place it was made at: a size and maximised state of the
// player's own come back unchanged (nobody resizes it), the corner as moved.
TEST_F(Headless, PlacedWindowKeepsWhatItWasGiven) {
  Start("");
  WindowPlacement place{-20, 30, 800, 600, true};
  ASSERT_TRUE(CreateMainWindow("placed", place, 640, 480));
  EXPECT_EQ(WindowScale(), 1);
  int w = 0, h = 0;
  GetClientSize(w, h);
  EXPECT_EQ(w, 640);
  SetWindowPos(5, 6);
  const WindowPlacement p = GetWindowPlacement();
  EXPECT_EQ(p.x, 5);
  EXPECT_EQ(p.y, 6);
  EXPECT_EQ(p.width, 800);
  EXPECT_EQ(p.height, 600);
  EXPECT_TRUE(p.maximized);
}

TEST_F(Headless, ShotWritesTheLastPresentedFrame) {
  const std::string path = testing::TempDir() + "headless_shot.png";
  std::remove(path.c_str());
  Start("shot " + path + "\n");
  std::vector<uint16_t> frame(4 * 3, 0xF800);
  Present(frame.data(), 4, 3, 8);
  std::vector<uint16_t> got;
  int w = 0, h = 0;
  ASSERT_TRUE(HeadlessLastFrame(got, w, h));
  EXPECT_EQ(w, 4);
  EXPECT_EQ(h, 3);
  EXPECT_EQ(got, frame);
  RunToQuit();
  std::ifstream in(path, std::ios::binary);
  char sig[4] = {};
  in.read(sig, 4);
  EXPECT_EQ(std::string(sig + 1, 3), "PNG");
  std::remove(path.c_str());
}

TEST_F(Headless, ShotBeforeAnyFrameFailsWithoutAFile) {
  Start("");
  EXPECT_FALSE(SaveScreenshot(testing::TempDir() + "never.png"));
  EXPECT_FALSE(std::ifstream(testing::TempDir() + "never.png").good());
}

TEST(HeadlessInit, RefusesABadScriptNamingTheLine) {
  Options o;
  o.backend = Backend::Headless;
  o.scriptText = "wait 10\nfly 3\n";
  EXPECT_FALSE(Init(o));
  EXPECT_NE(InitError().find("line 2"), std::string::npos) << InitError();
  o.scriptText.clear();
  o.script = "/nonexistent/script.txt";
  EXPECT_FALSE(Init(o));
  EXPECT_NE(InitError().find("cannot read"), std::string::npos);
  Shutdown();
}

TEST(Platform, DefaultProcessingClosesOnAltF4AndDestroysOnClose) {
  Options o;
  o.backend = Backend::Headless;
  ASSERT_TRUE(Init(o));
  ASSERT_TRUE(CreateMainWindow("default test", 0, 0, 640, 480));
  DefWindowProc(MSG_SYSKEYDOWN, 18, 0);
  Message m;
  DefWindowProc(MSG_SYSKEYDOWN, 0x73, 0);
  ASSERT_TRUE(PeekMessage(m));
  EXPECT_EQ(m.msg, uint32_t(MSG_CLOSE));
  DefWindowProc(MSG_CLOSE, 0, 0);
  EXPECT_FALSE(HasMainWindow());
  Shutdown();
}

// A close asked for when there is no window (it could not be made, or is gone) ends the
// message loop all the same; otherwise a game without a window could never end.
TEST(Platform, CloseWithoutAWindowPostsTheQuitMessage) {
  for (bool headless : {true, false}) {
    SCOPED_TRACE(headless ? "headless without a window" : "no backend");
    Shutdown();
    if (headless) {
      Options o;
      o.backend = Backend::Headless;
      ASSERT_TRUE(Init(o));
    }
    ASSERT_FALSE(HasMainWindow());
    DefWindowProc(MSG_CLOSE, 0, 0);
    Message m;
    ASSERT_TRUE(PeekMessage(m));
    EXPECT_EQ(m.msg, uint32_t(MSG_QUIT));
    Shutdown();
  }
}

}  // namespace
}  // namespace plat
