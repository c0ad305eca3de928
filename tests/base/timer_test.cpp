/*
 * Checks the elapsed and total readings of the timer on the headless platform, whose clock the
 * tests move by hand with HeadlessAdvance. The platform is started before TimerInit in each test
 * and shut down after it.
 */
#include "base/timer.h"

#include <gtest/gtest.h>

#include "platform/headless.h"
#include "platform/platform.h"

namespace {

class Timer : public testing::Test {
 protected:
  void SetUp() override {
    plat::Options o;
    o.backend = plat::Backend::Headless;
    ASSERT_TRUE(plat::Init(o));
    TimerInit();
  }
  void TearDown() override { plat::Shutdown(); }
};

TEST_F(Timer, ElapsedConsumesTheIntervalAndTotalKeepsCounting) {
  plat::HeadlessAdvance(40);
  EXPECT_FLOAT_EQ(TimerElapsedMs(), 40.0f);
  EXPECT_FLOAT_EQ(TimerElapsedMs(), 0.0f);  // the second reading in a row is empty
  plat::HeadlessAdvance(25);
  plat::HeadlessAdvance(10);
  // The total is 40 + 25 + 10 = 75, while the elapsed reading below covers the 35 since the last
  // one.
  EXPECT_FLOAT_EQ(TimerTotalMs(), 75.0f);
  EXPECT_FLOAT_EQ(TimerElapsedMs(), 35.0f);
  EXPECT_FLOAT_EQ(TimerTotalMs(), 75.0f);  // reading the total consumes nothing
}

TEST_F(Timer, InitRestartsBothCounts) {
  plat::HeadlessAdvance(500);
  TimerInit();
  EXPECT_FLOAT_EQ(TimerTotalMs(), 0.0f);
  EXPECT_FLOAT_EQ(TimerElapsedMs(), 0.0f);
}

}  // namespace
