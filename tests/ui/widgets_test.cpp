// The widgets: sliders, switches, selectors with arrows, the editor, word wrap, key frames,
// hints and the factory.
#include "ui/widgets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "gfx/state.h"
#include "res/ini.h"
#include "tests/ui/ui_files.h"
#include "tests/ui/ui_fixture.h"

using namespace uitest;

namespace {

// The path is relative, so it resolves against the folder that UITest::SetUp made current for the
// running case. Two cases can therefore use the same file name without meeting on disk; the
// "files" folder itself is created by WriteText or WriteTga.
std::string Scratch(const std::string& file) {
  return "files/" + file;
}

// Adds a reset of the graphics state and an empty INI cache to the clean UI layer of UITest. Cases
// in one process may name different files by the same relative path, so parsed INI text must not
// survive from one case to the next.
class WidgetTest : public UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    grReset();
    IniFlushCache();
  }
  // Runs after the locals of the test body are gone, so windows built there have already let go of
  // their pictures and fonts. The UI globals are reset before the graphics state they may still
  // refer to.
  void TearDown() override {
    UITest::TearDown();
    IniFlushCache();
    grReset();
  }
};

// A parent that records the commands of its children.
struct Screen {
  // Has no parent, so Probe::OnCommand logs the sender here and answers with commandResult, which
  // is 1. Commands that children send upwards end in this log, in the order they were sent.
  Probe root{"screen"};
  template <class T>
  T* Add(std::unique_ptr<T> w) {
    // Ownership passes to root; the returned pointer keeps the concrete type and stays valid as
    // long as the child remains in root.
    return root.Add(std::move(w));
  }
  size_t commands() const { return root.commands.size(); }
};

// A slider with three items of the given widths, focused and active, 200 pixels wide at x 100.
UIProgress* AddSlider(Screen& s) {
  // The box spans x 100 to 300 and y 50 to 70, so a pointer at px stands for the value (px - 100)
  // / 200.
  auto slider = std::make_unique<UIProgress>();
  slider->x = 100;
  slider->y = 50;
  slider->width = 200;
  slider->height = 20;
  for (int i = 0; i < 3; i++) {
    auto item = std::make_unique<UIWndSprite>();
    item->width = int16_t(i == 2 ? 10 : 200);
    slider->AddChild(std::move(item));
  }
  UIProgress* p = s.Add(std::move(slider));
  // Set by hand because the slider handles keys in the active state alone. The sound name belongs
  // to a press made from that state.
  p->state = UISTATE_ACTIVE;
  std::strcpy(p->sndActivePress, "slide");
  return p;
}

// ---- Slider ---------------------------------------------------------------------------------

TEST_F(WidgetTest, SliderKeysAndClicksSnapNearTheEnds) {
  // A key moves the value by 0.1 and a click sets it from the pointer. Results outside 0 to 1 are
  // clamped: 0.95 + 0.1 gives 1, and px 40 gives -0.3 and so 0. Near the ends a value inside the
  // range snaps too: px 103 is 0.015 but must become exactly 0, and px 297 is 0.985 but must
  // become 1.
  const struct {
    const char* label;
    float start;
    int key;
    int px;
    float expected;
  } cases[] = {
      {"RightFrom0.95SnapsTo1", 0.95f, kKeyRight, 0, 1.0f},
      {"LeftFrom0.05SnapsTo0", 0.05f, kKeyLeft, 0, 0.0f},
      {"RightFrom0.5", 0.5f, kKeyRight, 0, 0.6f},
      {"LeftFrom0.5", 0.5f, kKeyLeft, 0, 0.4f},
      {"ClickLeftOfTheSlider", 0.5f, kKeyLeftButton, 40, 0.0f},
      {"ClickRightOfTheSlider", 0.5f, kKeyLeftButton, 400, 1.0f},
      {"ClickInTheMiddle", 0.0f, kKeyLeftButton, 200, 0.5f},
      {"ClickNearTheLeftEnd", 0.5f, kKeyLeftButton, 103, 0.0f},
      {"ClickNearTheRightEnd", 0.5f, kKeyLeftButton, 297, 1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // A press leaves the slider in the pressed state, where it ignores further keys, so each case
    // needs a new one.
    Screen s;
    UIProgress* p = AddSlider(s);
    // Moves the clock off zero before the press, since a repeatStamp of 0 stands for no key being
    // held.
    p->time = 100;
    p->value = c.start;
    // The sound log is one static list shared by the whole process; without this the sounds of
    // earlier cases would be counted again.
    Sounds().clear();
    // The key cases pass px 0, which has no effect on them. Clicks left and right of the box are
    // still handled, unlike those on a switch.
    EXPECT_EQ(p->OnKeyDown(c.key, UIPackPos(c.px, 55)), 1);
    EXPECT_NEAR(p->value, c.expected, 1e-6);
    EXPECT_EQ(p->state, UISTATE_PRESSED);
    EXPECT_EQ(s.commands(), 1u);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"slide"});
  }
}

TEST_F(WidgetTest, SliderIgnoresKeysUnlessActive) {
  Screen s;
  UIProgress* p = AddSlider(s);
  p->value = 0.5f;
  // These are the states other than active. State 3 is pressed, so a second key arriving during a
  // press is refused as well.
  for (int st : {0, 1, 3}) {
    p->state = int8_t(st);
    EXPECT_EQ(p->OnKeyDown(kKeyRight, 0), 0);
  }
  p->state = UISTATE_ACTIVE;
  EXPECT_EQ(p->OnKeyDown(kKeyUp, 0), 0);
  EXPECT_FLOAT_EQ(p->value, 0.5f);
  EXPECT_EQ(s.commands(), 0u);
}

TEST_F(WidgetTest, HoldingRightRepeatsEvery200Ms) {
  // Held for 650 ms from 0.3: 0.4 at once, then 0.5, 0.6 and 0.7 at 200, 400 and 600 ms.
  Screen s;
  UIProgress* p = AddSlider(s);
  // Four steps of 25 ms bring the clock to 100, so the press does not fall at time zero.
  for (int i = 0; i < 4; i++) p->Update(25);
  p->value = 0.3f;
  p->OnKeyDown(kKeyRight, 0);
  EXPECT_NEAR(p->value, 0.4f, 1e-5);
  const int32_t pressedAt = p->time;
  std::vector<std::pair<int, float>> changes;  // (ms after the press, value)
  // Already counts the command sent by the press itself, so the loop records the repeats alone.
  size_t seen = s.commands();
  while (p->time - pressedAt < 650) {
    // Read before the step, because a repeat is judged by the clock as it stood when Update began.
    // Eight steps bring it to 200 ms after the press, and the ninth, which starts there, makes the
    // change to 0.5.
    const int at = p->time - pressedAt;
    p->Update(25);
    // A repeat reports to the parent just as a press does, so a grown command count marks the step
    // in which the value moved.
    if (s.commands() != seen) {
      seen = s.commands();
      changes.emplace_back(at, p->value);
    }
  }
  ASSERT_EQ(changes.size(), 3u);
  const float expected[3] = {0.5f, 0.6f, 0.7f};
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(changes[i].first, 200 * (i + 1));
    EXPECT_NEAR(changes[i].second, expected[i], 1e-5);
  }
  // Releasing the key ends the repeat and moves the slider back to active.
  p->OnKeyUp(kKeyRight, 0);
  EXPECT_EQ(p->repeatStamp, 0);
  EXPECT_EQ(p->state, UISTATE_ACTIVE);
  const float held = p->value;
  // These 500 ms are longer than two repeat periods, so a repeat that was still running would show
  // up as a changed value.
  for (int i = 0; i < 20; i++) p->Update(25);
  EXPECT_FLOAT_EQ(p->value, held);
}

TEST_F(WidgetTest, HoldingLeftRepeatsDownToZero) {
  Screen s;
  UIProgress* p = AddSlider(s);
  p->Update(25);
  p->value = 0.25f;
  p->OnKeyDown(kKeyLeft, 0);
  // The sign of the stamp holds the direction: negative while left is held, zero when nothing
  // repeats.
  EXPECT_LT(p->repeatStamp, 0);
  EXPECT_NEAR(p->value, 0.15f, 1e-5);
  // The 24 steps start between 0 and 575 ms after the press, which leaves room for repeats at 200
  // and 400 ms: 0.15 goes to 0.05, and then -0.05 is clamped to 0.
  for (int i = 0; i < 8 * 3; i++) p->Update(25);
  EXPECT_FLOAT_EQ(p->value, 0.0f);  // SetValue clamps at the end
}

TEST_F(WidgetTest, SliderFollowsTheDraggedPointer) {
  Screen s;
  UIProgress* p = AddSlider(s);
  p->value = 0.5f;
  // The first argument tells that the button is held. The pointer at 150 gives (150 - 100) / 200 =
  // 0.25, with no press needed beforehand.
  EXPECT_EQ(p->OnMouseMove(1, UIPackPos(150, 0)), 1);
  EXPECT_FLOAT_EQ(p->value, 0.25f);
  p->OnMouseMove(1, UIPackPos(500, 0));
  EXPECT_FLOAT_EQ(p->value, 1.0f);
  // The packed position must keep its sign: -20 gives -0.6, clamped to 0, whereas an unsigned
  // reading would be a huge x and end at 1.
  p->OnMouseMove(1, UIPackPos(-20, 0));
  EXPECT_FLOAT_EQ(p->value, 0.0f);
  p->value = 0.7f;
  p->OnMouseMove(0, UIPackPos(150, 0));  // no button held: the value stays
  EXPECT_FLOAT_EQ(p->value, 0.7f);
  EXPECT_EQ(s.commands(), 4u);  // every move reports
}

TEST_F(WidgetTest, SliderSetValueClamps) {
  // Stands alone, without parent or items, so clamping must not depend on either.
  UIProgress p;
  const std::pair<float, float> cases[] = {{-1.0f, 0.0f}, {0.5f, 0.5f}, {1.5f, 1.0f}};
  for (auto [in, out] : cases) {
    p.SetValue(in);
    EXPECT_FLOAT_EQ(p.GetValue(), out);
  }
}

// ---- Switch ---------------------------------------------------------------------------------

UISwitch* AddSwitch(Screen& s, int items) {
  auto sw = std::make_unique<UISwitch>();
  // The box spans x 10 to 110 and y 10 to 30. The tests below use (20, 15) as a point inside it
  // and (200, 15) as one outside.
  sw->x = 10;
  sw->y = 10;
  sw->width = 100;
  sw->height = 20;
  // Adding an item makes it the current one, so focus ends on the last item, and at -1 when there
  // are none. Tests that need another start set focus themselves.
  for (int i = 0; i < items; i++) sw->AddChild(std::make_unique<UIWndSprite>());
  UISwitch* p = s.Add(std::move(sw));
  p->state = UISTATE_ACTIVE;
  return p;
}

TEST_F(WidgetTest, SwitchWrapsAroundBothWays) {
  // Enter and a click inside count as a step forward. With three items, forward from 2 wraps to 0
  // and back from 0 wraps to 2.
  const struct {
    const char* label;
    int start;
    int key;
    int expected;
  } cases[] = {
      {"RightAtLastGoesToFirst", 2, kKeyRight, 0}, {"LeftAtFirstGoesToLast", 0, kKeyLeft, 2},
      {"RightInTheMiddle", 1, kKeyRight, 2},       {"LeftInTheMiddle", 1, kKeyLeft, 0},
      {"EnterGoesForward", 2, kKeyEnter, 0},       {"ClickInsideGoesForward", 0, kKeyLeftButton, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Screen s;
    UISwitch* sw = AddSwitch(s, 3);
    sw->focus = int8_t(c.start);
    ASSERT_EQ(sw->OnKeyDown(c.key, UIPackPos(20, 15)), 1);
    // The press merely marks the switch and its current item as pressed. The move to the next item
    // and the report to the parent wait for the release, which is why no command has arrived yet.
    EXPECT_EQ(sw->state, UISTATE_PRESSED);
    EXPECT_EQ(sw->Child(c.start)->state, UISTATE_PRESSED);
    EXPECT_EQ(s.commands(), 0u);
    sw->OnKeyUp(c.key, UIPackPos(20, 15));
    EXPECT_EQ(sw->focus, c.expected);
    EXPECT_EQ(sw->state, UISTATE_ACTIVE);
    // The release hands the active state to the newly current item, not to the one that was
    // pressed.
    EXPECT_EQ(sw->Child(c.expected)->state, UISTATE_ACTIVE);
    ASSERT_EQ(s.commands(), 1u);
    EXPECT_EQ(s.root.commands[0], sw);
  }
}

TEST_F(WidgetTest, SwitchActsOnlyWhenActiveAndVisible) {
  Screen s;
  UISwitch* sw = AddSwitch(s, 3);
  sw->state = UISTATE_NORMAL;
  EXPECT_EQ(sw->OnKeyDown(kKeyRight, 0), 0);
  sw->state = UISTATE_ACTIVE;
  sw->hidden = 1;
  EXPECT_EQ(sw->OnKeyDown(kKeyRight, 0), 0);
  sw->hidden = 0;
  EXPECT_EQ(sw->OnKeyDown(kKeyLeftButton, UIPackPos(200, 15)), 0);  // click outside
  EXPECT_EQ(sw->OnKeyDown(kKeyUp, 0), 0);
  EXPECT_EQ(sw->OnKeyUp(kKeyRight, 0), 0);  // not pressed
  EXPECT_EQ(s.commands(), 0u);
  // Pressed, a release outside changes nothing and leaves it pressed.
  sw->OnKeyDown(kKeyLeftButton, UIPackPos(20, 15));
  EXPECT_EQ(sw->OnKeyUp(kKeyLeftButton, UIPackPos(200, 15)), 0);
  EXPECT_EQ(sw->state, UISTATE_PRESSED);
}

// With no items there is nothing to wrap around: focus must stay at -1, and the step must not
// divide by an item count of zero. The press and release still complete and report, so a parent
// waiting for the command gets it.
TEST_F(WidgetTest, SwitchWithoutItemsStillReports) {
  Screen s;
  UISwitch* sw = AddSwitch(s, 0);
  sw->OnKeyDown(kKeyRight, 0);
  sw->OnKeyUp(kKeyRight, 0);
  EXPECT_EQ(sw->focus, -1);
  EXPECT_EQ(sw->state, UISTATE_ACTIVE);
  EXPECT_EQ(s.commands(), 1u);
  EXPECT_EQ(sw->Update(25), 0);
  EXPECT_EQ(sw->Draw(), 0);
}

TEST_F(WidgetTest, SwitchUpdatesOnlyItsCurrentItem) {
  Screen s;
  UISwitch* sw = AddSwitch(s, 0);
  auto* a = sw->Add(std::make_unique<Probe>("a"));
  auto* b = sw->Add(std::make_unique<Probe>("b"));
  // Adding b made it current, so focus is put back on a.
  sw->focus = 0;
  // Probe returns covers from Update, so the 1 expected below shows that the switch passes on the
  // result of its current item.
  a->covers = 1;
  EXPECT_EQ(sw->Update(25), 1);
  EXPECT_EQ(sw->time, 25);
  EXPECT_EQ(a->updates, 1);
  EXPECT_EQ(b->updates, 0);
  sw->Draw();
  EXPECT_EQ(a->draws, 1);
  EXPECT_EQ(b->draws, 0);
  // A hidden switch returns before its clock advances, so time stays at 25.
  sw->hidden = 1;
  EXPECT_EQ(sw->Update(25), 0);
  EXPECT_EQ(sw->time, 25);
}

TEST_F(WidgetTest, SwitchLoadsItsItemsFromTheLayout) {
  const std::string ini = Scratch("switch.ini");
  const std::string pic = Scratch("item.tga");
  WriteSolidTga(pic, 30, 12, {200, 10, 10});
  // The numbered keys name the sections of the items. Values missing there come from the switch:
  // slow gets x 40 and y 60 from it, while fast sets x 45 and width 50 itself and takes y 60 and
  // height 12. The switch has no size of its own and gets 30 x 12 from the first item's picture.
  WriteText(ini,
            "[speed]\nx=40\ny=60\n0=slow\n1=fast\n2=\n3=never\n"
            "[slow]\nname=Slow\nnormal=" +
                pic +
                "\n"
                "[fast]\nname=Fast\nx=45\nxs=50\n");
  UISwitch sw;
  sw.Load(ini.c_str(), "speed");
  ASSERT_EQ(sw.ChildCount(), 2);  // the empty key 2 ends the list
  EXPECT_EQ(sw.focus, 1);         // the last item added is current
  EXPECT_EQ(sw.width, 30);        // from the first item's picture
  EXPECT_EQ(sw.height, 12);
  UIWnd* slow = sw.Child(0);
  UIWnd* fast = sw.Child(1);
  // The window name is the section name; the "name" key of the section holds the caption, as the
  // check on "Fast" below shows.
  EXPECT_STREQ(slow->name, "slow");
  EXPECT_EQ(slow->x, 40);
  EXPECT_EQ(slow->y, 60);
  EXPECT_EQ(fast->x, 45);
  EXPECT_EQ(fast->y, 60);
  EXPECT_EQ(fast->width, 50);
  EXPECT_EQ(fast->height, 12);
  EXPECT_EQ(slow->state, UISTATE_NORMAL);
  char caption[16];
  fast->GetTextNarrow(caption, sizeof caption);
  EXPECT_STREQ(caption, "Fast");
}

// ---- Selector with arrows -------------------------------------------------------------------

TEST_F(WidgetTest, SelectorLaysOutArrowsAndItems) {
  const std::string ini = Scratch("select.ini");
  const std::string arrow = Scratch("arrow.tga");
  WriteSolidTga(arrow, 16, 20, {10, 200, 10});
  WriteText(ini,
            "[mode]\nx=100\ny=200\nxs=160\nys=24\n0=one\n1=two\n2=three\n"
            "[left]\nx=2\ny=3\nnormal=" +
                arrow +
                "\n"
                "[right]\nx=-2\ny=3\nnormal=" +
                arrow +
                "\n"
                "[one]\nname=One\n[two]\nname=Two\n[three]\nname=Three\n");
  Screen s;
  UISwitchSelect* sel = s.Add(std::make_unique<UISwitchSelect>());
  sel->Load(ini.c_str(), "mode");
  // The left arrow is placed from the selector's corner, 100 + 2 and 200 + 3. The right arrow is
  // placed from the right edge less its own width, so its x of -2 moves it inwards: 100 + 160 - 16
  // - 2 = 242.
  EXPECT_EQ(sel->leftArrow.x, 102);
  EXPECT_EQ(sel->leftArrow.y, 203);
  EXPECT_EQ(sel->rightArrow.x, 100 + 160 - 16 - 2);
  EXPECT_EQ(sel->rightArrow.y, 203);
  EXPECT_EQ(sel->leftArrow.parent, sel);
  // The arrows are members with the selector as parent, not children, so they do not appear in the
  // child count or in the cycle of items.
  ASSERT_EQ(sel->ChildCount(), 3);
  for (int i = 0; i < 3; i++) {
    // Items fill the room between the arrows: they start one arrow width in, 100 + 16, and lose
    // both widths, 160 - 32 = 128. The arrows' own offsets of 2 play no part.
    EXPECT_EQ(sel->Child(i)->x, 116);
    EXPECT_EQ(sel->Child(i)->y, 200);
    EXPECT_EQ(sel->Child(i)->width, 160 - 32);
    EXPECT_EQ(sel->Child(i)->height, 24);
  }
  // Since the arrows are not children, moving the children would leave them behind; Move has to
  // shift them as well.
  sel->Move(10, -5);
  EXPECT_EQ(sel->leftArrow.x, 112);
  EXPECT_EQ(sel->rightArrow.y, 198);
  EXPECT_EQ(sel->Child(0)->x, 126);
  EXPECT_EQ(sel->x, 110);
}

TEST_F(WidgetTest, SelectorArrowsPressReleaseAndReportFirst) {
  Screen s;
  UISwitchSelect* sel = s.Add(std::make_unique<UISwitchSelect>());
  sel->x = 0;
  sel->width = 100;
  sel->height = 20;
  // Built by hand instead of from a layout: the left arrow covers x 0 to 10 and the right one x 90
  // to 100, so 5 hits the left arrow and 50 hits neither.
  sel->leftArrow.width = sel->rightArrow.width = 10;
  sel->leftArrow.height = sel->rightArrow.height = 20;
  sel->rightArrow.x = 90;
  for (int i = 0; i < 3; i++) sel->AddChild(std::make_unique<UIWndSprite>());
  sel->focus = 0;
  // Goes through SetState rather than the field, because the state must also reach the current
  // item and both arrows.
  sel->SetState(UISTATE_ACTIVE);
  EXPECT_EQ(sel->Child(0)->state, UISTATE_ACTIVE);
  EXPECT_EQ(sel->leftArrow.state, UISTATE_ACTIVE);
  EXPECT_EQ(sel->rightArrow.state, UISTATE_ACTIVE);

  // Right key: the right arrow shows pressed, then both report on release, arrow first.
  EXPECT_EQ(sel->OnKeyDown(kKeyRight, 0), 1);
  EXPECT_EQ(sel->rightArrow.state, UISTATE_PRESSED);
  EXPECT_EQ(sel->leftArrow.state, UISTATE_ACTIVE);
  sel->OnKeyUp(kKeyRight, 0);
  EXPECT_EQ(sel->focus, 1);
  ASSERT_EQ(s.commands(), 2u);
  EXPECT_EQ(s.root.commands[0], &sel->rightArrow);
  EXPECT_EQ(s.root.commands[1], sel);

  // A click on the left arrow goes back.
  sel->OnKeyDown(kKeyLeftButton, UIPackPos(5, 5));
  EXPECT_EQ(sel->leftArrow.state, UISTATE_PRESSED);
  sel->OnKeyUp(kKeyLeftButton, UIPackPos(5, 5));
  EXPECT_EQ(sel->focus, 0);
  ASSERT_EQ(s.commands(), 4u);
  EXPECT_EQ(s.root.commands[2], &sel->leftArrow);

  // A click between the arrows goes forward like a switch.
  sel->OnKeyDown(kKeyLeftButton, UIPackPos(50, 5));
  sel->OnKeyUp(kKeyLeftButton, UIPackPos(50, 5));
  // One command more, not two: a click that hits no arrow is reported by the selector alone.
  EXPECT_EQ(sel->focus, 1);
  EXPECT_EQ(s.commands(), 5u);
}

// ---- Editor ---------------------------------------------------------------------------------

class EditorTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    font_ = MakeMemoryFont(8);
    edit_ = screen_.Add(std::make_unique<UIEditIE>());
    edit_->SetFont(font_);
    // Wide enough for 124 glyphs of 8 pixels, so short texts are not cut by the width.
    edit_->width = 1000;
    edit_->state = UISTATE_ACTIVE;
  }
  void TearDown() override {
    // screen_ is a member of the fixture and outlives this method, so the editor is destroyed
    // here, before the font's reference is released and the graphics state is reset. edit_ must
    // not be used afterwards.
    screen_.root.children.clear();
    grRelease(font_);
    WidgetTest::TearDown();
  }
  std::string Text() const {
    // Larger than the longest caption, 127 characters and a terminator, so the copy cannot hide an
    // overlong text.
    char out[130];
    edit_->GetTextNarrow(out, sizeof out);
    return out;
  }
  void Type(const char* s) {
    // The cast keeps codes above 127 positive, since negative codes are refused. Results are
    // ignored, so refused characters simply go missing from the text.
    for (; *s; s++) edit_->OnChar(uint8_t(*s), 0);
  }
  Font* font_ = nullptr;
  Screen screen_;
  UIEditIE* edit_ = nullptr;
};

TEST_F(EditorTest, MaxLengthCountsTheTerminator) {
  // A limit of 10 leaves nine characters and the terminator; the last three of the twelve typed
  // are dropped.
  edit_->maxLength = 10;
  Type("abcdefghijkl");
  EXPECT_EQ(Text(), "abcdefghi");
  EXPECT_EQ(edit_->caret, 9);
  EXPECT_EQ(edit_->OnChar('z', 0), 0);
}

TEST_F(EditorTest, RefusesControlCodesAndCharactersThatDoNotFit) {
  // Checks both borders of the accepted range: 31 and 256 are refused, 32 (the space) and 255 are
  // taken.
  EXPECT_EQ(edit_->OnChar(31, 0), 0);
  EXPECT_EQ(edit_->OnChar(256, 0), 0);
  EXPECT_EQ(edit_->OnChar(-1, 0), 0);
  EXPECT_EQ(edit_->OnChar(' ', 0), 1);
  EXPECT_EQ(edit_->OnChar(255, 0), 1);
  // 8 pixels a glyph: at width 40 four glyphs (32) fit, a fifth (40) is as wide as the box.
  edit_->width = 40;
  edit_->SetText("");
  edit_->caret = 0;
  Type("abcdef");
  EXPECT_EQ(Text(), "abcd");
}

TEST_F(EditorTest, ACaptionNeverGrowsPastItsBuffer) {
  edit_->maxLength = 1000;
  // Both other limits are lifted out of the way: 200 glyphs need 1600 pixels, so the text must
  // stop because its buffer is full, at 127 characters. At the fixture's width of 1000 it would
  // stop at 124.
  edit_->width = 2000;
  for (int i = 0; i < 200; i++) edit_->OnChar('x', 0);
  EXPECT_EQ(edit_->TextLength(), 127);
}

TEST_F(EditorTest, ACaptionWrittenWithoutTerminatorIsCutAt127) {
  edit_->width = 2000;
  // Leaves no terminator in the whole field, so a length scan without a bound would run past its
  // end. The editor must treat the text as 127 long and pull the caret back from 200: Backspace
  // leaves 126, one character fits again, and the next is refused.
  for (uint16_t& unit : edit_->text) unit = 'q';
  edit_->caret = 200;
  EXPECT_EQ(edit_->OnKeyDown(kKeyBack, 0), 1);
  EXPECT_EQ(edit_->TextLength(), 126);
  EXPECT_EQ(edit_->OnChar('z', 0), 1);
  EXPECT_EQ(edit_->OnChar('z', 0), 0);
  EXPECT_EQ(edit_->TextLength(), 127);
  // Filled again because the editing above put a terminator back. With no space to break at, the
  // single word of 127 * 8 = 1016 pixels stays on one line although it is wider than 1000.
  for (uint16_t& unit : edit_->text) unit = 'q';
  const auto lines = UITextStatic::WrapLines(font_, edit_->text, 1000);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].second, 127);
}

TEST_F(EditorTest, CaretKeysAndDeletion) {
  Type("hello");
  // The steps build on one another, so their order matters: each starts from the text and caret
  // the previous one left. Deleting returns 0 when there is nothing to delete, whereas a caret key
  // at the end of its range still returns 1.
  const struct {
    int key;
    int result;
    const char* text;
    int caret;
  } steps[] = {
      {kKeyDelete, 0, "hello", 5},  // nothing after the caret
      {kKeyRight, 1, "hello", 5},   // not beyond the end
      {kKeyLeft, 1, "hello", 4},   {kKeyBack, 1, "helo", 3},
      {kKeyHome, 1, "helo", 0},    {kKeyBack, 0, "helo", 0},  // nothing before it
      {kKeyLeft, 1, "helo", 0},    {kKeyDelete, 1, "elo", 0},
      {kKeyEnd, 1, "elo", 3},      {kKeyUp, 0, "elo", 3},
  };
  for (const auto& st : steps) {
    EXPECT_EQ(edit_->OnKeyDown(st.key, 0), st.result) << st.key;
    EXPECT_EQ(Text(), st.text) << st.key;
    EXPECT_EQ(edit_->caret, st.caret) << st.key;
  }
  // Typing inserts at the caret and moves it along: "elo" with the caret after the e becomes
  // "eXYlo", and the caret goes from 1 to 3.
  edit_->caret = 1;
  Type("XY");
  EXPECT_EQ(Text(), "eXYlo");
  EXPECT_EQ(edit_->caret, 3);
}

TEST_F(EditorTest, EditsInAnyStateButReportsOnlyOnEnterRelease) {
  edit_->state = UISTATE_DISABLED;
  Type("ab");
  EXPECT_EQ(Text(), "ab");
  // The press of Enter is not handled and sends nothing; the report comes from the release, even
  // without a handled press before it.
  EXPECT_EQ(edit_->OnKeyDown(kKeyEnter, 0), 0);
  EXPECT_EQ(screen_.commands(), 0u);
  EXPECT_EQ(edit_->OnKeyUp(kKeyEnter, 0), 1);
  EXPECT_EQ(screen_.commands(), 1u);
  EXPECT_EQ(edit_->OnKeyUp(kKeyEscape, 0), 0);
  EXPECT_EQ(screen_.commands(), 1u);
}

TEST_F(EditorTest, CaretFromValueAndColourFromIndexZero) {
  // The value is rounded to the nearest position and clamped to 0 to 128. The bound is not the
  // text length, which is 0 here.
  const std::pair<float, int> cases[] = {{2.4f, 2}, {2.6f, 3}, {500.0f, 128}, {-3.0f, 0}};
  for (auto [v, c] : cases) {
    edit_->SetValue(v);
    EXPECT_EQ(edit_->caret, c) << v;
  }
  // A caret set beyond the text is kept inside it by editing.
  edit_->SetValue(50.0f);
  Type("ab");
  EXPECT_EQ(Text(), "ab");
  EXPECT_EQ(edit_->caret, 2);
  // Index 1 is ignored, so the caret keeps its white default until index 0 is set.
  edit_->SetColor(1, 0, 0xFF00FF00);
  EXPECT_EQ(edit_->caretColor, 0xFFFFFFFFu);
  edit_->SetColor(0, 0, 0xFF00FF00);
  EXPECT_EQ(edit_->caretColor, 0xFF00FF00u);
}

// ---- Word wrap ------------------------------------------------------------------------------

TEST_F(WidgetTest, WrapKeepsTheWordThatOverflowsOnItsLine) {
  Font* f = MakeMemoryFont(10);  // 10 pixels a letter, 5 a space
  // A line is closed after the word that makes it wider than the limit, and the space after that
  // word is dropped. "ab cd" measures 20 + 5 + 20 = 45: at width 44 it is too wide and ends the
  // line, while at 45 it is not, so "ef" joins and ends the line instead. With two spaces the
  // second one opens the next line.
  const struct {
    const char* label;
    const char* text;
    int width;
    std::vector<std::string> lines;
  } cases[] = {
      {"SingleOverWideWord", "Teahouse", 20, {"Teahouse"}},
      {"FitsOnOneLine", "ab cd", 100, {"ab cd"}},
      {"OverflowingWordStays", "ab cd ef gh", 40, {"ab cd", "ef gh"}},
      {"EveryWordTooWide", "abcde fghij", 20, {"abcde", "fghij"}},
      {"ExactWidthIsNotTooWide", "ab cd ef gh", 45, {"ab cd ef", "gh"}},
      {"OnePixelLess", "ab cd ef gh", 44, {"ab cd", "ef gh"}},
      {"Empty", "", 40, {}},
      {"DoubleSpace", "ab  cd", 15, {"ab", " cd"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    UIWnd w;
    w.SetText(c.text);
    std::vector<std::string> got;
    // Lines come back as pairs of first index and count into the text passed in, not as copies, so
    // w has to stay alive while they are read.
    for (auto [first, count] : UITextStatic::WrapLines(f, w.text, c.width)) {
      std::string line;
      for (int i = 0; i < count; i++) line += char(w.text[first + i]);
      got.push_back(line);
    }
    EXPECT_EQ(got, c.lines);
  }
  grRelease(f);
}

// ---- Key frames -----------------------------------------------------------------------------

TEST_F(WidgetTest, KeyFramesMoveTheWindowFromItsTimeBeforeEachStep) {
  const std::string ini = Scratch("anim.ini");
  const std::string keys = Scratch("anim_keys.ini");
  WriteText(ini, "[bird]\nanimkey=" + keys + "\n");
  WriteText(keys,
            "[0]\ntime=0\nx=0\ny=10\nvisible=1\n"
            "[1]\ntime=1000\nx=100\ny=30\nvisible=1\n"
            "[2]\ntime=0\nx=7\n[3]\ntime=1500\n");
  UIAnimWnd w;
  w.Load(ini.c_str(), "bird");
  ASSERT_EQ(w.keyCount, 2);               // frame 2 has time 0 and ends the list
  std::vector<std::pair<int, int>> seen;  // (time before the step, x after it)
  // The 41 steps start at 0, 25 and so on up to 1000 ms, so the last one begins exactly at the end
  // of the animation.
  for (int step = 0; step < 41; step++) {
    const int before = w.time;
    w.Update(25);
    seen.emplace_back(before, w.x);
  }
  EXPECT_EQ(seen[20].first, 500);
  // Halfway between the frames: 100 * 500 / 1000 = 50.
  EXPECT_EQ(seen[20].second, 50);
  // Read after the last step, which starts at 1000 ms. That wraps to 0, so y is back at the 10 of
  // the first frame, and x is 0.
  EXPECT_EQ(w.y, 10);
  EXPECT_EQ(seen[40].first, 1000);
  EXPECT_EQ(seen[40].second, 0);
  EXPECT_EQ(seen[10].second, 25);
  EXPECT_EQ(w.hidden, 0);
}

TEST_F(WidgetTest, KeyFramesHideTheWindowOnInvisibleStretches) {
  UIAnimWnd w;
  w.keyCount = 3;
  // The fields are x, y, time and visible, in that order.
  w.keys[0] = {0, 0, 0, 1};
  w.keys[1] = {-40, 0, 100, 0};
  w.keys[2] = {40, 0, 200, 1};
  // A stretch is shown or hidden by the frame it starts from, so 100 to 200 ms is hidden by frame
  // 1. At 199 ms x is -40 + 80 * 99 / 100 = 39.2, stored as 39. A time of 250 lies past the last
  // frame and wraps to 50, which gives -20.
  const struct {
    int time, x;
    uint8_t hidden;
  } cases[] = {{0, 0, 0}, {50, -20, 0}, {150, 0, 1}, {199, 39, 1}, {250, -20, 0}};
  for (const auto& c : cases) {
    w.time = c.time;
    w.Update(25);
    EXPECT_EQ(w.x, c.x) << c.time;
    EXPECT_EQ(w.hidden, c.hidden) << c.time;
  }
  UIAnimWnd still;
  // A single frame has no second one to move towards, so the window keeps its place.
  still.keyCount = 1;
  still.x = 9;
  still.Update(25);
  EXPECT_EQ(still.x, 9);
}

// ---- Hint -----------------------------------------------------------------------------------

TEST_F(WidgetTest, HintShowsWhileItsButtonIsActiveOrPressed) {
  const std::string ini = Scratch("hint.ini");
  WriteText(ini, "[play]\nname=Play\nprompt=play_hint\n[play_hint]\nname=Start a game\nx=5\n");
  Font* f = MakeMemoryFont(6);
  UIWndButtonIE button;
  // Set before Load, which hands the font on to the hint it creates.
  button.SetFont(f);
  button.Load(ini.c_str(), "play");
  ASSERT_NE(button.prompt, nullptr);
  EXPECT_EQ(button.prompt->state, UISTATE_DISABLED);
  EXPECT_EQ(button.prompt->font, f);
  EXPECT_EQ(button.prompt->x, 5);
  const std::pair<int, uint8_t> cases[] = {{0, 1}, {1, 1}, {2, 0}, {3, 0}};
  for (auto [st, hidden] : cases) {
    button.state = int8_t(st);
    // The hint is shown or hidden in this call; writing the state field by itself does not change
    // it.
    button.OnFocusChange();
    EXPECT_EQ(button.prompt->hidden, hidden) << st;
  }
  // Loading again without a hint drops the old one.
  WriteText(ini, "[play]\nname=Play\n");
  // The file was rewritten under the same path, so the cached text has to go before the second
  // Load.
  IniFlushCache();
  button.Load(ini.c_str(), "play");
  EXPECT_EQ(button.prompt, nullptr);
  // The button lives until the end of the test, so it gives up the font here, before the last
  // reference is released.
  button.SetFont(nullptr);
  grRelease(f);
}

TEST_F(WidgetTest, HintsThatNameEachOtherStopNesting) {
  const std::string ini = Scratch("loop.ini");
  // Each section names the other as its hint, so loading would nest without end unless the depth
  // is limited.
  WriteText(ini, "[a]\nprompt=b\n[b]\nprompt=a\n");
  UIWndButtonPrompt button;
  button.Load(ini.c_str(), "a");
  int depth = 0;
  for (UIWndButtonPrompt* p = &button; p->prompt; p = p->prompt.get()) depth++;
  EXPECT_GE(depth, 1);
  EXPECT_LE(depth, 5);
}

TEST_F(WidgetTest, ButtonReadsItsEndPieces) {
  const std::string ini = Scratch("ie.ini");
  const std::string l = Scratch("l.tga"), r = Scratch("r.tga");
  WriteSolidTga(l, 6, 20, {1, 2, 200});
  WriteSolidTga(r, 7, 20, {1, 200, 2});
  WriteText(ini, "[ok]\nleftnormal=" + l + "\nrightpress=" + r + "\n");
  UIWndButtonIE b;
  b.Load(ini.c_str(), "ok");
  // Slots 4 to 7 hold the left pieces and 8 to 11 the right ones, in state order: normal is 1, so
  // leftnormal lands in 4 + 1 = 5, and pressed is 3, so rightpress lands in 8 + 3 = 11. The
  // different widths tell the two pictures apart.
  for (int i = 4; i < 12; i++) {
    if (i == 5) {
      ASSERT_NE(b.images[i], nullptr);
      EXPECT_EQ(b.images[i]->width, 6);
    } else if (i == 11) {
      ASSERT_NE(b.images[i], nullptr);
      EXPECT_EQ(b.images[i]->width, 7);
    } else {
      EXPECT_EQ(b.images[i], nullptr) << i;
    }
  }
}

// ---- Framed slider --------------------------------------------------------------------------

TEST_F(WidgetTest, FramedSliderFramesItselfWhileFocused) {
  const std::string ini = Scratch("framed.ini");
  const std::string pic = Scratch("frame.tga");
  WriteSolidTga(pic, 16, 38, {90, 60, 30});
  WriteText(ini, "[volume]\nframeleft=" + pic + "\nframecenter=" + pic + "\n");
  Screen s;
  auto* slider = s.Add(std::make_unique<UIProgressExt>(ini.c_str(), "volume"));
  slider->SetName("Volume");
  EXPECT_NE(slider->frameLeft, nullptr);
  EXPECT_NE(slider->frameCenter, nullptr);
  EXPECT_EQ(slider->frameRight, nullptr);
  // Adding this window moves the parent's focus to it. The slider is framed all the same, because
  // it compares its name with that of the focused window, ignoring case, rather than comparing the
  // windows themselves.
  auto* other = s.Add(std::make_unique<Probe>("VOLUME"));  // same name, other window
  slider->Update(25);
  EXPECT_EQ(slider->framed, 1);
  other->SetName("other");
  slider->Update(25);
  EXPECT_EQ(slider->framed, 0);
  // Now the slider itself is the focused child, so the names match again.
  s.root.focus = 0;
  slider->Update(25);
  EXPECT_EQ(slider->framed, 1);
}

TEST_F(WidgetTest, HiddenButtonsOfEveryKindIgnoreInput) {
  for (const char* type : {"ieButton", "switch", "progress", "switchselect", "ieEdit"}) {
    SCOPED_TRACE(type);
    Screen s;
    UIWnd* w = s.Add(CreateWidget(type));
    w->width = 100;
    w->height = 20;
    // Gives the kinds that work on items one to act on.
    w->AddChild(std::make_unique<UIWndSprite>());
    w->state = UISTATE_ACTIVE;
    w->hidden = 1;
    for (int key : {kKeyEnter, kKeyRight, kKeyLeft, kKeyLeftButton, kKeyBack}) {
      EXPECT_EQ(w->OnKeyDown(key, UIPackPos(5, 5)), 0) << key;
      EXPECT_EQ(w->OnKeyUp(key, UIPackPos(5, 5)), 0) << key;
    }
    EXPECT_EQ(w->OnChar('a', 0), 0);
    w->OnMouseMove(1, UIPackPos(50, 5));
    EXPECT_EQ(w->state, UISTATE_ACTIVE);
    EXPECT_EQ(w->GetValue(), 0.0f);
    EXPECT_EQ(s.commands(), 0u);
    // Shown again, the same window has to respond, which proves that the zeros above came from
    // hiding. The editor reaches 3 with the Right key, the release of Enter and the character; it
    // does not handle the press of Enter.
    w->hidden = 0;
    EXPECT_EQ(w->OnKeyDown(kKeyEnter, 0) + w->OnKeyDown(kKeyRight, 0) + w->OnKeyUp(kKeyEnter, 0) +
                  w->OnChar('a', 0),
              type == std::string("ieEdit") ? 3 : 2);
  }
  // A plain picture is not a button of that family: hidden, it still presses.
  Screen s;
  UIWndSprite* pic = s.Add(std::make_unique<UIWndSprite>());
  pic->state = UISTATE_ACTIVE;
  pic->hidden = 1;
  EXPECT_EQ(pic->OnKeyDown(kKeyEnter, 0), 1);
}

// ---- Factory --------------------------------------------------------------------------------

TEST_F(WidgetTest, FactoryBuildsTheClassTheTypeNames) {
  // The tag is a null pointer that carries just the type to test for and is not dereferenced. The
  // cast also accepts derived classes, so the negative checks below are needed to rule out a wrong
  // but related class.
  auto is = [](const std::unique_ptr<UIWnd>& w, auto* tag) {
    using T = std::remove_pointer_t<decltype(tag)>;
    return dynamic_cast<T*>(w.get()) != nullptr;
  };
  EXPECT_TRUE(is(CreateWidget("sprite"), (UIWndSprite*)nullptr));
  EXPECT_TRUE(is(CreateWidget("IEBUTTON"), (UIWndButtonIE*)nullptr));
  EXPECT_TRUE(is(CreateWidget("text"), (UITextStatic*)nullptr));
  EXPECT_TRUE(is(CreateWidget("Switch"), (UISwitch*)nullptr));
  EXPECT_FALSE(is(CreateWidget("switch"), (UIProgress*)nullptr));
  EXPECT_TRUE(is(CreateWidget("progress"), (UIProgress*)nullptr));
  EXPECT_FALSE(is(CreateWidget("progress"), (UIProgressExt*)nullptr));
  EXPECT_TRUE(is(CreateWidget("switchselect"), (UISwitchSelect*)nullptr));
  EXPECT_TRUE(is(CreateWidget("ieedit"), (UIEditIE*)nullptr));
  EXPECT_TRUE(is(CreateWidget("animwnd"), (UIAnimWnd*)nullptr));
  // Type names ignore case but must match as a whole: a trailing space or digit makes them
  // unknown, and the result is null instead of a default widget.
  for (const char* unknown : {"progress2", "", "button", "sprite "}) {
    EXPECT_EQ(CreateWidget(unknown), nullptr) << unknown;
  }
  EXPECT_EQ(CreateWidget(nullptr), nullptr);
}

}  // namespace
