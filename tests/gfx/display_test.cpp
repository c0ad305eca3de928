// The display on the headless platform: the screen sprite, window modes, presentation,
// shutdown and the registry dump.
#include "gfx/display.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gfx/draw.h"
#include "gfx/sprite.h"
#include "gfx/state.h"
#include "platform/headless.h"
#include "platform/platform.h"
#include "tests/gfx/helpers.h"

namespace {

using namespace gfxtest;

// Exercises the display layer against a headless 640 x 480 window and checks the outcome through
// window state, the sprite registry, the log and the pixels shown. The fixture brings up the
// platform and the window first, because grInit in the test bodies works on a window that already
// exists. Drawing goes into the screen sprite, grPresent carries it to the window, and a
// screenshot or the last headless frame shows what arrived. Teardown runs the other way round:
// graphics state, window, platform, then the base fixture.
class Display : public GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    plat::Options o;
    o.backend = plat::Backend::Headless;
    ASSERT_TRUE(plat::Init(o));
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The position 100, 50 is what the window placement test expects to find unchanged after a
    // windowed grInit.
    ASSERT_TRUE(plat::CreateMainWindow(std::string("gfx-") + info->name(), 100, 50, 640, 480));
  }
  void TearDown() override {
    grReset();
    plat::DestroyMainWindow();
    plat::Shutdown();
    GfxTest::TearDown();
  }
  static void Pos(int& x, int& y) { plat::GetWindowPos(x, y); }
  // Reads the window back through a PNG file, as 16-bit pixels row by row, so pixel (x, y) is at y
  // * 640 + x. The checks here do not stop the test, so a failed read still returns whatever was
  // decoded.
  std::vector<uint16_t> Screenshot() {
    EXPECT_TRUE(plat::SaveScreenshot("shot.png"));
    int w = 0, h = 0;
    std::vector<uint16_t> px;
    EXPECT_TRUE(DecodePng(ReadBytes("shot.png"), w, h, px));
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    return px;
  }
};

TEST_F(Display, InitMakesTheScreenTheFirstSpriteAndTarget) {
  grInit(640, 480, 16, 0, nullptr);
  Sprite* screen = grGetScreen();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(grRegistrySlot(0), screen);
  EXPECT_EQ(grGetTarget(), screen);
  EXPECT_EQ(screen->width, 640);
  EXPECT_EQ(screen->height, 480);
  EXPECT_EQ(screen->clipRight, 640);
  EXPECT_EQ(screen->clipBottom, 480);
  EXPECT_NE(screen->surface, nullptr);
  EXPECT_FALSE(screen->colorKey());
  EXPECT_FALSE(plat::IsFullScreen());
  // A second init keeps the same screen and back buffer.
  grInit(640, 480, 16, 0, nullptr);
  EXPECT_EQ(grGetScreen(), screen);
}

TEST_F(Display, LeavingFullScreenCentresWindowedToWindowedKeepsPlace) {
  grInit(640, 480, 16, 0, nullptr);
  int x = 0, y = 0;
  Pos(x, y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 50);
  grInit(640, 480, 16, 0, nullptr);
  Pos(x, y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 50);
  // Going through full screen is what makes the next windowed grInit centre the window; the
  // windowed repeat above left it at 100, 50.
  grInit(640, 480, 16, 1, nullptr);
  EXPECT_TRUE(plat::IsFullScreen());
  EXPECT_EQ(grGetFullScreen(), 1);
  grInit(640, 480, 16, 0, nullptr);
  EXPECT_FALSE(plat::IsFullScreen());
  int sw = 0, sh = 0;
  plat::ScreenSize(sw, sh);
  Pos(x, y);
  EXPECT_EQ(x, (sw - 640) / 2);
  EXPECT_EQ(y, (sh - 480) / 2);
}

TEST_F(Display, FullScreenFlagComparesAsYesOrNo) {
  grInit(640, 480, 16, 2, nullptr);
  EXPECT_TRUE(plat::IsFullScreen());
  EXPECT_EQ(grGetFullScreen(), 2);  // kept as given, for game.ini
  // 2 against 1 is no change: the window is not touched.
  plat::SetFullScreen(false);
  // The window was just made windowed behind the display's back. If grInit took 2 to 1 as a
  // change, it would switch to full screen again and the check below would fail.
  grInit(640, 480, 16, 1, nullptr);
  EXPECT_FALSE(plat::IsFullScreen());
}

TEST_F(Display, PresentCorrectsAChangedClientWidth) {
  grInit(640, 480, 16, 0, nullptr);
  // Both sides are changed, so presenting has to restore the height as well as the width.
  plat::SetClientSize(300, 200);
  grPresent();
  int w = 0, h = 0;
  plat::GetClientSize(w, h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
}

TEST_F(Display, PresentedFrameIsTheBackBuffer) {
  grInit(640, 480, 16, 0, nullptr);
  grFillRect(0, 0, 640, 480, 0xFF102030);
  grFillRect(10, 20, 30, 40, 0xFFFF0000);
  // Bands of blended fills and a sprite drawn plain, scaled and mirrored.
  for (int i = 0; i < 8; ++i)
    grFillRect(0, 60 + i * 40, 640, 90 + i * 40, (uint32_t(i * 32 + 16) << 24) | 0xE0C080);
  Sprite* s = grCreateSprite(32, 32, "");
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) At(s, x, y) = Rgb(x * 8, y * 8, 255 - x * 4);
  grSetTarget(grGetScreen());
  grDraw(100, 100, s, 0);
  // The 32 x 32 source is stretched four times across and twice down; the negative sizes in the
  // next call mirror it on both axes.
  grDraw(200, 100, 128, 64, s, 0, 0, 32, 32, 0);
  grDraw(400, 100, -128, -128, s, 0, 0, 32, 32, 0);
  grPresent();
  std::vector<uint16_t> shot = Screenshot();
  EXPECT_EQ(shot, Pixels(grGetScreen()));
  // Pixel (15, 25) lies in the red rectangle and above the first blended band at row 60, so it
  // must still be pure red, 0xF800 in 5-6-5.
  EXPECT_EQ(shot[size_t(25) * 640 + 15], 0xF800);
}

TEST_F(Display, OnlyTheClipRectangleIsPresented) {
  grInit(640, 480, 16, 0, nullptr);
  grFillRect(0, 0, 640, 480, 0xFFFF0000);
  grPresent();
  Sprite* screen = grGetScreen();
  // The clip edge limits the fill as well as the presentation, so green reaches columns 0 to 319
  // only.
  screen->clipRight = 320;
  grFillRect(0, 0, 640, 480, 0xFF00FF00);
  screen->clipRight = 640;
  // The clip is widened for this fill alone, so the right half of the back buffer turns blue while
  // the window still shows red there. Column 600 can then tell whether presenting went past the
  // clip.
  grFillRect(320, 0, 640, 480, 0xFF0000FF);  // not presented below
  screen->clipRight = 320;
  grPresent();
  std::vector<uint16_t> shot = Screenshot();
  EXPECT_EQ(shot[10], 0x07E0);
  EXPECT_EQ(shot[600], 0xF800);  // the window kept what it showed
}

TEST_F(Display, DoneReleasesEverythingAndLeavesFullScreen) {
  grInit(640, 480, 16, 1, nullptr);
  Sprite* s = grCreateSprite(4, 4, "");
  std::snprintf(s->fileName, sizeof s->fileName, "data/x.tga");
  // The extra references show that grDone empties the registry whatever the counts are.
  grAddRef(s);
  grAddRef(s);
  grSetDebug(true);
  grDone();
  EXPECT_FALSE(plat::IsFullScreen());
  EXPECT_EQ(grRegistrySize(), 0);
  EXPECT_EQ(grGetScreen(), nullptr);
  EXPECT_EQ(grGetTarget(), nullptr);
  EXPECT_EQ(TakeLog(), "grDone() : data/x.tga");  // slot 0, the screen, is not named
  // A new start after shutdown works.
  grInit(640, 480, 16, 0, nullptr);
  EXPECT_EQ(grRegistrySlot(0), grGetScreen());
  EXPECT_EQ(grRegistryCapacity(), 500);
}

TEST_F(Display, RegistryDumpOnlyWithTheDebugFlag) {
  grInit(640, 480, 16, 0, nullptr);
  Sprite* a = grCreateSprite(3, 2, "");
  Sprite* b = grCreateSprite(5, 6, "");
  std::snprintf(b->fileName, sizeof b->fileName, "data/b.tga");
  // Frees slot 1 between the screen and b. The dump must skip the gap and still list b under its
  // own index, 2.
  grRelease(a);
  grDBGOut();
  EXPECT_EQ(TakeLog(), "");
  EXPECT_FALSE(grGetDebug());
  grSetDebug(true);
  grDBGOut();
  EXPECT_EQ(TakeLog(),
            "\n---------------------- grDBGOut : START ----------------------\n"
            "Sprite[0]: 640x480 \n"
            "Sprite[2]: 5x6 data/b.tga\n"
            "---------------------- grDBGOut : FINISH ----------------------\n");
}

TEST_F(Display, PresentWithoutTargetIsHarmless) {
  std::vector<uint16_t> frame;
  int w = 0, h = 0;
  grPresent();  // before the display exists
  EXPECT_FALSE(plat::HeadlessLastFrame(frame, w, h)) << "nothing may be presented";

  grInit(640, 480, 16, 0, nullptr);
  grFillRect(0, 0, 640, 480, 0xFFFF0000);
  grPresent();
  // Asserted together with the size, since the checks that follow index into the frame.
  ASSERT_TRUE(plat::HeadlessLastFrame(frame, w, h));
  ASSERT_EQ(frame.size(), size_t(640 * 480));
  EXPECT_EQ(frame[0], Rgb(255, 0, 0));

  // The screen turns blue, but with no target nothing is presented: the window keeps red.
  grFillRect(0, 0, 640, 480, 0xFF0000FF);
  // The fill has to come before this, while the screen is still the target; otherwise an unchanged
  // red frame would prove nothing.
  grSetTarget(nullptr);
  grPresent();
  ASSERT_TRUE(plat::HeadlessLastFrame(frame, w, h));
  EXPECT_EQ(frame[0], Rgb(255, 0, 0));
  EXPECT_EQ(frame[640 * 480 - 1], Rgb(255, 0, 0));
}

}  // namespace
