// The HUD's own state machines: the clock, the rising points, the combo texts, the level
// bar's drawing and the tutorial note's layout.
#include "content/hud.h"

#include <gtest/gtest.h>

#include "content/tutorial.h"
#include "game/events.h"
#include "game/state.h"
#include "gfx/display.h"
#include "gfx/draw.h"
#include "gfx/sprite.h"
#include "gfx/state.h"

namespace {

TEST(TimeDisplay, ShowsMinutesAndSecondsAfterItsNextTick) {
  struct Case {
    int seconds, minutes, secondsPart;
  };
  // The shown time is split before the count goes down: 75 shows as 1 and 15 while seconds becomes
  // 74. There is no hour part, so 3600 shows as 60 and 0.
  for (const Case c : {Case{75, 1, 15}, Case{605, 10, 5}, Case{3600, 60, 0}, Case{59, 0, 59}}) {
    TimeDisplay t;
    t.tickPeriod = 1000;
    t.seconds = c.seconds;
    // 975 is one step of 25 short of the period, so this update must change nothing; the next one
    // fills it exactly and the accumulator returns to 0.
    t.Update(975);
    EXPECT_EQ(t.minutes, 0) << c.seconds << ": no tick before the period is full";
    t.Update(25);
    EXPECT_EQ(t.minutes, c.minutes) << c.seconds;
    EXPECT_EQ(t.secondsPart, c.secondsPart) << c.seconds;
    EXPECT_EQ(t.seconds, c.seconds - 1) << c.seconds;
    EXPECT_EQ(t.msAcc, 0);
  }
}

TEST(TimeDisplay, PausedOrFrozenDoesNotTick) {
  TimeDisplay paused;
  paused.seconds = 10;
  paused.paused = true;
  paused.Update(1000);
  TimeDisplay frozen;
  // A count of -1 marks a frozen clock. Like the paused one it does not even gather milliseconds,
  // so no partial tick is waiting when it starts again.
  frozen.seconds = -1;
  frozen.Update(1000);
  EXPECT_EQ(paused.seconds, 10);
  EXPECT_EQ(paused.msAcc, 0);
  EXPECT_EQ(frozen.seconds, -1);
  EXPECT_EQ(frozen.msAcc, 0);
}

TEST(ScorePopups, RiseSwayAndEndAfterSixtySteps) {
  ScorePopups p;
  p.Clear();
  p.Show(100, 200, 90);
  // After Clear the first Show takes slot 0, and the reference follows that slot through the
  // updates.
  const ScorePopup& s = p.slots[0];
  EXPECT_STREQ(s.text, "+90");
  // Sways right for five steps, rests for five, then left.
  const int expectX[] = {101, 102, 103, 104, 105, 105, 105, 105, 105, 105, 104};
  for (int step = 0; step < 11; ++step) {
    p.Update();
    EXPECT_EQ(s.x, expectX[step]) << step;
    EXPECT_EQ(s.y, 200 - 2 * (step + 1)) << step;
  }
  // These 48 updates bring the total to 59. The sixtieth ends the popup at 2 * 60 = 120 above its
  // start.
  for (int step = 11; step < 59; ++step) p.Update();
  EXPECT_TRUE(s.active) << "still up after 59 steps";
  p.Update();
  EXPECT_FALSE(s.active);
  EXPECT_EQ(s.y, 200 - 120);
}

TEST(ScorePopups, TheThirtyThirdInOneStepIsDropped) {
  ScorePopups p;
  p.Clear();
  // The texts run from "+1" to "+33", so a missing "+33" shows that the last one was dropped and
  // no older popup was overwritten.
  for (int i = 0; i < 33; ++i) p.Show(i, 0, i + 1);
  EXPECT_EQ(p.ActiveCount(), kScorePopups);
  for (const ScorePopup& s : p.slots) EXPECT_STRNE(s.text, "+33");
  // A slot freed is taken again.
  p.slots[5].active = false;
  p.Show(7, 7, 33);
  EXPECT_STREQ(p.slots[5].text, "+33");
}

TEST(ComboTexts, ALoneTextGrowsHoldsAndShrinks) {
  ComboTexts c;
  c.Reset();
  c.Show(10, 20, COMBO_X2);
  const ComboText& t = c.slots[0];
  int steps = 0;
  while (t.growing) {
    c.Update();
    ++steps;
  }
  EXPECT_EQ(steps, 20);
  EXPECT_GE(t.scaleX, 1.0f);
  steps = 0;
  // Forty steps up to 1000 make 25 for each update, counted from the end of the growing phase.
  while (c.holdTimer < 1000) {
    c.Update();
    ++steps;
  }
  EXPECT_EQ(steps, 40);
  steps = 0;
  while (t.active) {
    c.Update();
    ++steps;
  }
  EXPECT_GE(steps, 20);
  EXPECT_LE(steps, 21);  // the float steps may leave a sliver above 0 for one more step
  // Once the last text has gone, latest returns to -1 and the hold timer to 0, ready for the next
  // Show.
  EXPECT_EQ(c.latest, -1);
  EXPECT_EQ(c.holdTimer, 0);
}

TEST(ComboTexts, ANewerTextCutsTheOlderShortAndAThirdIsDropped) {
  ComboTexts c;
  c.Reset();
  c.Show(0, 0, COMBO_NORMAL);
  for (int i = 0; i < 5; ++i) c.Update();
  // The second text takes slot 1 and becomes the latest. With both slots taken, the third Show
  // changes neither the slots nor latest.
  c.Show(50, 50, COMBO_X3);
  EXPECT_EQ(c.latest, 1);
  c.Show(90, 90, COMBO_SUPER);
  EXPECT_EQ(c.slots[0].kind, COMBO_NORMAL);
  EXPECT_EQ(c.slots[1].kind, COMBO_X3);
  EXPECT_EQ(c.latest, 1);
  // The older one stops growing at once and its hold jumps to the end, so it shrinks next.
  c.Update();
  EXPECT_FALSE(c.slots[0].growing);
  c.Update();
  EXPECT_EQ(c.holdTimer, 1000);
  const float before = c.slots[0].scaleX;
  c.Update();
  EXPECT_LT(c.slots[0].scaleX, before);
}

// Drawing into a small screen of our own.
class HudDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    grReset();
    grInit(640, 480, 16, 0, nullptr);
  }
  void TearDown() override {
    grDone();
    grReset();
  }
  static uint16_t At(int x, int y) {
    Sprite* s = grGetScreen();
    // The pitch counts bytes, so it is halved to step through rows of 16-bit pixels. Callers lock
    // the screen before reading.
    return s->pixels[size_t(y) * (s->pitch / 2) + x];
  }
  // A 20 x 280 picture of one colour.
  static SpriteRef Bar(uint32_t color) {
    SpriteRef s = CreateSprite(20, 280, "bar");
    // The current target is kept and put back, or later drawing would go into the bar picture and
    // not to the screen.
    Sprite* old = grGetTarget();
    grSetTarget(s.get());
    grFillRect(0, 0, 20, 280, color);
    grSetTarget(old);
    return s;
  }
};

TEST_F(HudDrawing, TheBarEmptiesFromTheTop) {
  SpriteRef bar = Bar(0xFFFFFFFF);
  // On a black screen a pixel of 0 means that the white bar was not drawn there.
  grFillRect(0, 0, 640, 480, 0xFF000000);
  LevelBar state;
  state.height = 280;
  state.SetPercent(99);
  // 99 percent of 280 rows is 277.2, kept as 277, so three rows are empty. With the top at 50, row
  // 52 is still black, rows 53 to 329 hold the bar and row 330 lies below it.
  ASSERT_EQ(state.shown, 277);
  DrawLevelBar(state, 100, 50, bar.get(), nullptr);
  grLock(grGetScreen());
  EXPECT_EQ(At(105, 50 + 2), 0) << "the top three rows are empty";
  EXPECT_NE(At(105, 50 + 3), 0);
  EXPECT_NE(At(105, 50 + 279), 0);
  EXPECT_EQ(At(105, 50 + 280), 0);
  grUnlock(grGetScreen());
}

TEST(Tutorial, TheNoteOfTheGameScreen) {
  grReset();
  CTutorial note(130, 90, 300, 50);
  CTutorial::Placement p[CTutorial::kPlacements];
  note.Layout(p);
  const CTutorial::Placement* centre = nullptr;
  const CTutorial::Placement* pointer = nullptr;
  // The pieces are looked up by kind, so apart from the pointer being last the test does not
  // depend on their order.
  for (const auto& q : p) {
    if (q.piece == CTutorial::CENTER) centre = &q;
    if (q.piece == CTutorial::POINTER) pointer = &q;
  }
  ASSERT_TRUE(centre && pointer);
  // The inside spans (140, 100) to (439, 149).
  EXPECT_EQ(centre->x, 140);
  EXPECT_EQ(centre->y, 100);
  EXPECT_EQ(centre->x + centre->w - 1, 439);
  EXPECT_EQ(centre->y + centre->h - 1, 149);
  EXPECT_EQ(pointer->x, 356);
  EXPECT_EQ(pointer->y, 159);
  // The pointer has to come after the other pieces so that they do not paint over it.
  EXPECT_EQ(p[CTutorial::kPlacements - 1].piece, CTutorial::POINTER) << "drawn last";
  EXPECT_TRUE(note.visible);
  grReset();
}

}  // namespace
