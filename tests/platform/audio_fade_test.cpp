#include "platform/audio_fade.h"

#include <gtest/gtest.h>

#include <vector>

namespace plat {
namespace {

// The gain falls one step per frame from the full level to 0 and stays there; a fade
// spread over several buffers is the same ramp as in one.
TEST(AudioFade, RampFallsPerFrameAcrossBuffersAndEndsSilent) {
  for (int split : {1, 3, 7, 10}) {
    SCOPED_TRACE(split);
    AudioFade fade;
    std::vector<int16_t> a(10 * 2, 1000);
    fade.Apply(a.data(), 10, 2);  // no fade: untouched
    EXPECT_EQ(a, std::vector<int16_t>(20, 1000));
    EXPECT_FALSE(fade.Active());
    fade.Start(10);
    EXPECT_TRUE(fade.Active());
    EXPECT_FALSE(fade.Silent());
    std::vector<int16_t> s(12 * 2, 1000);
    fade.Apply(s.data(), split, 2);
    fade.Apply(s.data() + split * 2, 12 - split, 2);
    const std::vector<int16_t> want = {900, 900, 800, 800, 700, 700, 600, 600, 500, 500, 400, 400,
                                       300, 300, 200, 200, 100, 100, 0,   0,   0,   0,   0,   0};
    EXPECT_EQ(s, want);
    EXPECT_TRUE(fade.Silent());
    fade.Reset();
    EXPECT_FALSE(fade.Active());
    std::vector<int16_t> after(4, -1000);
    fade.Apply(after.data(), 2, 2);
    EXPECT_EQ(after, std::vector<int16_t>(4, -1000));
  }
}

TEST(AudioFade, NegativeSamplesAndAZeroLengthFade) {
  AudioFade fade;
  fade.Start(0);  // at least one frame: the next frame is already silent
  std::vector<int16_t> s = {-32768, 32767, -5, 5};
  fade.Apply(s.data(), 2, 2);
  EXPECT_EQ(s, (std::vector<int16_t>{0, 0, 0, 0}));
  fade.Start(2);
  std::vector<int16_t> t = {-32768, -32768, -32768};
  fade.Apply(t.data(), 3, 1);
  EXPECT_EQ(t, (std::vector<int16_t>{-16384, 0, 0}));
}

}  // namespace
}  // namespace plat
