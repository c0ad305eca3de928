// The SDL backend on SDL's dummy video and audio drivers: no display is needed, so this
// runs wherever the tests run.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace plat
