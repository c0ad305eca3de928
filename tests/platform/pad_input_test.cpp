#include "platform/pad_input.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/codes.h"

namespace plat {
namespace {

using Keys = std::vector<PadKey>;

PadKey Down(int vk) {
  return {vk, true};
}
PadKey Up(int vk) {
  return {vk, false};
}

TEST(PadInput, EachButtonIsItsKeyOrNothing) {
  struct Case {
    PadButton button;
    int vk;  // 0: the game leaves the button alone
  };
  const Case cases[] = {
      {PadButton::A, kKeyEnter},
      {PadButton::B, kKeyEscape},
      {PadButton::Start, kKeyEscape},
      {PadButton::LeftShoulder, 'A'},
      {PadButton::RightShoulder, 'A'},
      {PadButton::Up, kKeyUp},
      {PadButton::Down, kKeyDown},
      {PadButton::Left, kKeyLeft},
      {PadButton::Right, kKeyRight},
      {PadButton::X, 0},
      {PadButton::Y, 0},
      {PadButton::Back, 0},
      {PadButton::Guide, 0},
      {PadButton::LeftStick, 0},
      {PadButton::RightStick, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.button));
    PadInput pad;
    pad.Plug(7);
    EXPECT_EQ(PadButtonKey(c.button), c.vk);
    const Keys down = pad.Button(7, c.button, true);
    const Keys up = pad.Button(7, c.button, false);
    EXPECT_EQ(down, c.vk ? Keys{Down(c.vk)} : Keys{});
    EXPECT_EQ(up, c.vk ? Keys{Up(c.vk)} : Keys{});
  }
}

// A held button is one key down, however long it is held, and one key up: the game repeats
// held keys itself, so the controller never sends repeats of its own.
TEST(PadInput, AButtonInTheStateItHasGivesNothing) {
  PadInput pad;
  pad.Plug(0);
  EXPECT_EQ(pad.Button(0, PadButton::Left, false), Keys{});  // up without a down
  EXPECT_EQ(pad.Button(0, PadButton::Left, true), Keys{Down(kKeyLeft)});
  EXPECT_EQ(pad.Button(0, PadButton::Left, true), Keys{});
  EXPECT_EQ(pad.Button(0, PadButton::Left, false), Keys{Up(kKeyLeft)});
  EXPECT_EQ(pad.Button(0, PadButton::Left, false), Keys{});
  EXPECT_EQ(pad.Button(0, PadButton::Count, true), Keys{});
}

// Each step moves one axis of the left stick, as the controller reports them.
struct StickStep {
  PadAxis axis;
  int value;
  Keys keys;
};

void PlayStick(const char* what, const std::vector<StickStep>& steps) {
  SCOPED_TRACE(what);
  PadInput pad;
  pad.Plug(1);
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(pad.Axis(1, steps[i].axis, steps[i].value), steps[i].keys);
  }
}

TEST(PadInput, StickHasADeadZoneAndHysteresis) {
  constexpr PadAxis X = PadAxis::LeftX, Y = PadAxis::LeftY;
  constexpr int kPress = PadInput::kStickPress, kRelease = PadInput::kStickRelease;
  PlayStick(
      "a small push does nothing; past the press point it is the arrow, held until "
      "it falls under the release point",
      {{X, 3000, {}},
       {X, kPress - 1, {}},
       {X, kPress, {Down(kKeyRight)}},
       {X, 32767, {}},
       {X, kRelease, {}},
       {X, kPress - 1, {}},
       {X, kRelease - 1, {Up(kKeyRight)}},
       {X, kPress - 1, {}},
       {X, 0, {}}});
  PlayStick("left and up are the negative sides, the extreme included",
            {{X, -32768, {Down(kKeyLeft)}},
             {X, 0, {Up(kKeyLeft)}},
             {Y, -kPress, {Down(kKeyUp)}},
             {Y, -kRelease + 1, {Up(kKeyUp)}},
             {Y, kPress, {Down(kKeyDown)}},
             {Y, 0, {Up(kKeyDown)}}});
  PlayStick("flicked across, the old side goes up before the new goes down",
            {{X, 30000, {Down(kKeyRight)}}, {X, -30000, {Up(kKeyRight), Down(kKeyLeft)}}});
  PlayStick("along a diagonal it keeps its way until the other axis clearly leads",
            {{X, 20000, {Down(kKeyRight)}},
             {Y, 20000 + PadInput::kStickTurn, {}},
             {Y, 20001 + PadInput::kStickTurn, {Up(kKeyRight), Down(kKeyDown)}},
             {X, 24500, {}},
             {Y, 18000, {Up(kKeyDown), Down(kKeyRight)}}});
  PlayStick(
      "a push along both axes takes the stronger; when the held one falls back the "
      "other takes over",
      {{Y, 12000, {}},
       {X, 17000, {Down(kKeyRight)}},
       {X, 0, {Up(kKeyRight)}},
       {Y, 0, {}},
       {X, -20000, {Down(kKeyLeft)}},
       {Y, -20000, {}},
       {X, 0, {Up(kKeyLeft), Down(kKeyUp)}}});
  PlayStick("the right stick and the triggers do nothing", {{PadAxis::RightX, 32767, {}},
                                                            {PadAxis::RightY, -32768, {}},
                                                            {PadAxis::LeftTrigger, 32767, {}},
                                                            {PadAxis::RightTrigger, 32767, {}}});
}

// One key press, however many buttons, sticks or controllers hold it.
TEST(PadInput, AKeyHeldTwiceGoesDownOnceAndUpWithTheLast) {
  PadInput pad;
  pad.Plug(0);
  pad.Plug(1);
  EXPECT_EQ(pad.Button(0, PadButton::Left, true), Keys{Down(kKeyLeft)});
  EXPECT_EQ(pad.Axis(0, PadAxis::LeftX, -30000), Keys{});
  EXPECT_EQ(pad.Button(1, PadButton::Left, true), Keys{});
  EXPECT_EQ(pad.Button(0, PadButton::Left, false), Keys{});
  EXPECT_EQ(pad.Axis(0, PadAxis::LeftX, 0), Keys{});
  EXPECT_EQ(pad.Button(1, PadButton::Left, false), Keys{Up(kKeyLeft)});
  // B and Start are both Escape.
  EXPECT_EQ(pad.Button(0, PadButton::B, true), Keys{Down(kKeyEscape)});
  EXPECT_EQ(pad.Button(0, PadButton::Start, true), Keys{});
  EXPECT_EQ(pad.Button(0, PadButton::B, false), Keys{});
  EXPECT_EQ(pad.Button(0, PadButton::Start, false), Keys{Up(kKeyEscape)});
}

TEST(PadInput, UnpluggingLetsGoOfWhatTheControllerHeld) {
  PadInput pad;
  pad.Plug(3);
  pad.Plug(4);
  EXPECT_TRUE(pad.Plugged(3));
  pad.Button(3, PadButton::A, true);
  pad.Button(3, PadButton::RightShoulder, true);
  pad.Axis(3, PadAxis::LeftY, 32767);
  pad.Button(4, PadButton::Down, true);  // the other one holds Down too
  pad.Button(3, PadButton::X, true);     // a button with no key
  const Keys ups = pad.Unplug(3);
  EXPECT_EQ(ups, (Keys{Up(kKeyEnter), Up('A')}));
  EXPECT_FALSE(pad.Plugged(3));
  // What the controller that is gone still sends (late events) does nothing.
  EXPECT_EQ(pad.Button(3, PadButton::A, false), Keys{});
  EXPECT_EQ(pad.Button(3, PadButton::B, true), Keys{});
  EXPECT_EQ(pad.Axis(3, PadAxis::LeftX, 32767), Keys{});
  EXPECT_EQ(pad.Unplug(3), Keys{});
  // Down is still held by the other controller, until it lets go.
  EXPECT_EQ(pad.Button(4, PadButton::Down, false), Keys{Up(kKeyDown)});
  // Plugged in again, it starts at rest with nothing held.
  pad.Plug(3);
  pad.Plug(3);
  EXPECT_EQ(pad.Button(3, PadButton::A, false), Keys{});
  EXPECT_EQ(pad.Axis(3, PadAxis::LeftX, 100), Keys{});
  EXPECT_EQ(pad.Button(3, PadButton::A, true), Keys{Down(kKeyEnter)});
  EXPECT_EQ(pad.Unplug(3), Keys{Up(kKeyEnter)});
  // The stick's hold goes with its controller too.
  pad.Axis(4, PadAxis::LeftX, -32768);
  EXPECT_EQ(pad.Unplug(4), Keys{Up(kKeyLeft)});
}

}  // namespace
}  // namespace plat
