#include "app/input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/platform.h"

namespace {

void Type(const std::string& s) {
  for (unsigned char c : s) TypedCharPush(c);
}

TEST(TypedWords, MatchTheLastCharactersIgnoringCase) {
  struct Case {
    const char* typed;
    const char* word;
    bool match;
  } cases[] = {
      {"qzskip", "qzskip", true},   {"QZSKIP", "qzskip", true},
      {"xxQzSkIp", "qzskip", true},  // only the last characters count
      {"qzskipx", "qzskip", false}, {"qzski", "qzskip", false},
      {"gfxtrace", "", false},  // the empty word never matches
      {"[`", "{@", false},      // only a-z fold: '[' is not '{'
      {"a1", "A1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " / " + c.word);
    TypedWordsReset();
    Type(c.typed);
    EXPECT_EQ(TypedWordMatches(c.word), c.match);
  }
}

TEST(TypedWords, BufferHolds31Characters) {
  TypedWordsReset();
  const std::string word31 = "abcdefghijklmnopqrstuvwxyzabcde";
  Type("zz" + word31);
  EXPECT_TRUE(TypedWordMatches(word31.c_str()));
  EXPECT_FALSE(TypedWordMatches(("z" + word31).c_str()));  // 32: longer than the buffer
  TypedWordsReset();
  EXPECT_FALSE(TypedWordMatches("a"));
}

std::vector<plat::Message> g_sent;
int32_t Record(uint32_t msg, uint32_t wparam, uint32_t lparam) {
  g_sent.push_back({msg, wparam, lparam});
  return 0;
}

class Joystick : public testing::Test {
 protected:
  static constexpr uint32_t kCentre = 32767;  // (65535 - 0) / 2
  void SetUp() override {
    plat::Options o;
    o.backend = plat::Backend::Headless;
    ASSERT_TRUE(plat::Init(o));
    plat::SetWndProc(&Record);
    g_sent.clear();
  }
  void TearDown() override {
    JoystickStop();
    plat::SetWndProc(nullptr);
    plat::Shutdown();
  }
  void Set(uint32_t x, uint32_t y, uint32_t buttons) {
    plat::JoyState s;
    s.x = x, s.y = y, s.buttons = buttons;
    plat::HeadlessSetJoystick(1, &s, plat::JoyCaps{});
  }
  // Each poll's messages as (message, key, parameter).
  std::vector<std::tuple<uint32_t, uint32_t, uint32_t>> Poll() {
    g_sent.clear();
    JoystickPoll();
    std::vector<std::tuple<uint32_t, uint32_t, uint32_t>> out;
    for (const auto& m : g_sent) out.emplace_back(m.msg, m.wparam, m.lparam);
    return out;
  }
};

using Msgs = std::vector<std::tuple<uint32_t, uint32_t, uint32_t>>;
constexpr uint32_t DOWN = plat::MSG_KEYDOWN, UP = plat::MSG_KEYUP;

TEST_F(Joystick, StickThresholdsAreFlooredSteps) {
  Set(kCentre, kCentre, 0);
  ASSERT_TRUE(JoystickInit());
  EXPECT_EQ(JoystickDeviceId(), 0);
  Set(kCentre - 1, kCentre, 0);
  EXPECT_EQ(Poll(), (Msgs{{DOWN, kKeyJoyLeft, 15}}));
  Set(kCentre, kCentre, 0);
  EXPECT_EQ(Poll(), (Msgs{{UP, kKeyJoyLeft, 0}}));
  Set(kCentre + 31, kCentre, 0);
  EXPECT_EQ(Poll(), Msgs{});
  Set(kCentre + 32, kCentre, 0);
  EXPECT_EQ(Poll(), (Msgs{{DOWN, kKeyJoyRight, 15}}));
  // Straight from right to left: the right key goes up before the left goes down.
  Set(0, kCentre, 0);
  EXPECT_EQ(Poll(), (Msgs{{UP, kKeyJoyRight, 0}, {DOWN, kKeyJoyLeft, 15}}));
  // The y axis uses the same centre: up is negative, down positive; x first, then y.
  Set(kCentre, 65535, 0);
  EXPECT_EQ(Poll(), (Msgs{{UP, kKeyJoyLeft, 0}, {DOWN, kKeyJoyDown, 15}}));
  Set(kCentre, 10, 0);
  EXPECT_EQ(Poll(), (Msgs{{UP, kKeyJoyDown, 0}, {DOWN, kKeyJoyUp, 15}}));
}

TEST_F(Joystick, ButtonsOneToFourSendTheirKeys) {
  Set(kCentre, kCentre, 0);
  ASSERT_TRUE(JoystickInit());
  Set(kCentre, kCentre, 1 | 4 | 16);  // button 5 has no key
  EXPECT_EQ(Poll(), (Msgs{{DOWN, kKeyJoyButton1, 15}, {DOWN, kKeyJoyButton3, 15}}));
  Set(kCentre, kCentre, 4 | 8);
  EXPECT_EQ(Poll(), (Msgs{{UP, kKeyJoyButton1, 15}, {DOWN, kKeyJoyButton4, 15}}));
  Set(kCentre, kCentre, 4 | 8);
  EXPECT_EQ(Poll(), Msgs{});
}

TEST_F(Joystick, NoneOrUnreadableMeansNoInput) {
  plat::HeadlessSetJoystick(0, nullptr, plat::JoyCaps{});
  EXPECT_FALSE(JoystickInit());
  EXPECT_EQ(JoystickDeviceId(), -1);
  plat::HeadlessSetJoystick(2, nullptr, plat::JoyCaps{});
  EXPECT_FALSE(JoystickInit());
  Set(0, 0, 1);
  EXPECT_EQ(Poll(), Msgs{});
  // Stopped: nothing is polled any more.
  Set(kCentre, kCentre, 0);
  ASSERT_TRUE(JoystickInit());
  JoystickStop();
  Set(0, 0, 1);
  EXPECT_EQ(Poll(), Msgs{});
}

// The centre is half the x range, used for both axes, even when the range does not start at
// 0; levels are floored, so the first unit below the centre already pushes.
TEST_F(Joystick, CentreIsHalfTheXRangeForBothAxes) {
  plat::JoyCaps caps;
  caps.xMin = 100;
  caps.xMax = 301;  // (301 - 100) / 2 = 100, truncated
  plat::JoyState rest;
  rest.x = rest.y = 100;
  plat::HeadlessSetJoystick(1, &rest, caps);
  ASSERT_TRUE(JoystickInit());
  struct Case {
    uint32_t x, y;
    Msgs want;
  } cases[] = {
      {99, 100, {{DOWN, kKeyJoyLeft, 15}}},
      {100, 100, {{UP, kKeyJoyLeft, 0}}},
      {131, 131, {}},
      {132, 132, {{DOWN, kKeyJoyRight, 15}, {DOWN, kKeyJoyDown, 15}}},
      {200, 0, {{UP, kKeyJoyDown, 0}, {DOWN, kKeyJoyUp, 15}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    plat::JoyState s;
    s.x = c.x, s.y = c.y;
    plat::HeadlessSetJoystick(1, &s, caps);
    EXPECT_EQ(Poll(), c.want);
  }
}

// A reading that fails sends nothing and keeps the last good state, so the next good
// reading is compared with what was really seen.
TEST_F(Joystick, AFailedReadingChangesNothing) {
  Set(kCentre, kCentre, 0);
  ASSERT_TRUE(JoystickInit());
  Set(kCentre, kCentre, 1);
  EXPECT_EQ(Poll(), (Msgs{{DOWN, kKeyJoyButton1, 15}}));
  plat::HeadlessSetJoystick(1, nullptr, plat::JoyCaps{});
  EXPECT_EQ(Poll(), Msgs{});
  Set(0, kCentre, 1);
  EXPECT_EQ(Poll(), (Msgs{{DOWN, kKeyJoyLeft, 15}}));  // button 1 is still the held one
}

TEST(SystemCursor, RemembersWhetherItIsShown) {
  SystemCursorReset();
  EXPECT_TRUE(SystemCursorShown());
  ShowSystemCursor(1);
  EXPECT_TRUE(SystemCursorShown());
  ShowSystemCursor(0);
  EXPECT_FALSE(SystemCursorShown());
  ShowSystemCursor(5);
  EXPECT_TRUE(SystemCursorShown());
}

}  // namespace
