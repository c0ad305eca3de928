/*
 * Feeds presses and releases to a HeldInput and checks that a release, single or through
 * ReleaseAll, is reported once per press.
 */
#include "platform/held_input.h"

#include <gtest/gtest.h>

namespace plat {
namespace {

TEST(HeldInput, RepeatedDownsOfAHeldKeyAreNotNewPresses) {
  HeldInput held;
  EXPECT_TRUE(held.KeyDown(65));
  EXPECT_FALSE(held.KeyDown(65));
  EXPECT_TRUE(held.KeyUp(65));
  EXPECT_FALSE(held.KeyUp(65));  // an up without a down is not passed on
  EXPECT_TRUE(held.KeyDown(65));
  // Even as first presses these are refused: virtual-key codes fit in a byte, and 0 is no key.
  EXPECT_FALSE(held.KeyDown(0));
  EXPECT_FALSE(held.KeyDown(300));
}

TEST(HeldInput, FocusLossReleasesEveryKeyAndButtonOnce) {
  HeldInput held;
  held.KeyDown(18);
  held.KeyDown(37);
  held.ButtonDown(0);
  held.ButtonDown(2);
  EXPECT_EQ(held.ButtonFlags(), uint32_t(MK_LBUTTON | MK_MBUTTON));
  // Mouse position packed as x in the low 16 bits, y in the high: 5 + 7 * 65536 = 458757.
  const uint32_t pos = 5u | (7u << 16);
  std::vector<Message> ups = held.ReleaseAll(pos);
  ASSERT_EQ(ups.size(), 4u);
  EXPECT_EQ(ups[0].msg, uint32_t(MSG_SYSKEYUP));
  EXPECT_EQ(ups[0].wparam, 18u);
  EXPECT_EQ(ups[1].msg, uint32_t(MSG_KEYUP));
  EXPECT_EQ(ups[1].wparam, 37u);
  EXPECT_EQ(ups[2].msg, uint32_t(MSG_LBUTTONUP));
  EXPECT_EQ(ups[2].lparam, pos);
  EXPECT_EQ(ups[2].wparam, uint32_t(MK_MBUTTON));  // still held at that moment
  EXPECT_EQ(ups[3].msg, uint32_t(MSG_MBUTTONUP));
  EXPECT_EQ(ups[3].wparam, 0u);
  EXPECT_TRUE(held.ReleaseAll(pos).empty());
  EXPECT_TRUE(held.KeyDown(37));  // a fresh press after the release
  // ReleaseAll already reported this button's up, so the late one is dropped.
  EXPECT_FALSE(held.ButtonUp(0));
}

}  // namespace
}  // namespace plat
