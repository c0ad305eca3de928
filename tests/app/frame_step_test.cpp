#include "app/frame_step.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

int StepsOver(float dt, int frames) {
  FrameAccumulator f;
  int steps = 0;
  for (int i = 0; i < frames; ++i) steps += f.Advance(dt);
  return steps;
}

TEST(FrameStep, TenMillisecondFramesRunOneStepAhead) {
  // One second of 10 ms frames: 40 steps of time, plus the step the first frame runs.
  EXPECT_EQ(StepsOver(10.0f, 100), 41);
  FrameAccumulator f;
  std::vector<int> stepping;
  for (int frame = 1; frame <= 13; ++frame) {
    if (f.Advance(10.0f)) stepping.push_back(frame);
  }
  EXPECT_EQ(stepping, (std::vector<int>{1, 3, 5, 8, 10, 13}));
}

TEST(FrameStep, LongFramesAreCutTo300Milliseconds) {
  struct Case {
    float first, second;
    int firstSteps, secondSteps;
  } cases[] = {
      // The first frame starts at 0, so 300 ms runs 13 steps; from then on always 12.
      {300.0f, 300.0f, 13, 12}, {1000.0f, 1000.0f, 13, 12}, {0.0f, 1000.0f, 1, 12},
      {0.0f, 0.0f, 1, 0},       {25.0f, 25.0f, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.first << " then " << c.second);
    FrameAccumulator f;
    EXPECT_EQ(f.Advance(c.first), c.firstSteps);
    EXPECT_EQ(f.Advance(c.second), c.secondSteps);
    EXPECT_GE(f.accumulator, -25.0f);
    EXPECT_LT(f.accumulator, 0.0f);
  }
}

TEST(FrameStep, CentringRuleUsesTheWindowsOwnSize) {
  struct Case {
    int value;
    int64_t screen, size;
    int want;
  } cases[] = {
      {-1, 1920, 640, 640},
      {1920, 1920, 640, 640},
      {1919, 1920, 640, 1919},
      {0, 1920, 640, 0},
      {-1, 1080, 480, 300},
      {-1, 600, 640, -20},  // truncates to zero
      {-1, 601, 640, -19},
      {5000, 1024, 0, 512},
      // game.ini is outside input: any size it holds is centred without overflowing.
      {-1, 1080, INT_MIN, 1073742364},
      {INT_MIN, 1920, INT_MAX, -1073740863},
      // Desktop pixels: a screen and window magnified by the scale (here 3).
      {-1, 1920 * 3, 640 * 3, 1920},
      {1920 * 3 - 1, 1920 * 3, 640 * 3, 1920 * 3 - 1},
      // A size beyond an int once magnified: the result is kept at an int's end.
      {-1, 1080, -int64_t{1} << 34, INT_MAX},
      {-1, 1080, int64_t{1} << 34, INT_MIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " on " << c.screen);
    EXPECT_EQ(CentreCoordinate(c.value, c.screen, c.size), c.want);
  }
}

}  // namespace
