// The window tree: focus walks, adding and removing children, press and release, routing,
// covering, captions and names.
#include "ui/wnd.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/ui/ui_fixture.h"

using namespace uitest;

namespace {

class WndTest : public UITest {};

// Each probe gets sound names built from its own name, so a recorded entry such as "hover_c2"
// tells which child changed state and by which transition.
void GiveHoverSounds(const std::vector<Probe*>& probes) {
  for (Probe* p : probes) {
    CopyField(p->sndNormalActive, "hover_" + std::string(p->name));
    CopyField(p->sndActivePress, "press_" + std::string(p->name));
  }
}

// One focus walk: states holds one entry for each child, target and direction go straight into
// SetFocus, and expectedFocus is -1 when no child may take the focus. GoogleTest finds PrintTo
// through the argument's type, so a failure shows the label instead of raw bytes.
struct WalkCase {
  const char* label;
  std::vector<int> states;
  int target;
  int direction;
  int expectedFocus;
  friend void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.label; }
};

class SetFocusWalk : public UITest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(SetFocusWalk, FromNoFocus) {
  const WalkCase& c = GetParam();
  Probe box("box");
  auto kids = AddProbes(box, c.states);
  // Adding children leaves the focus on the last one added, so it is reset here to make the walk
  // start from no focus.
  box.focus = -1;
  box.SetFocus(c.target, c.direction);
  EXPECT_EQ(box.focus, c.expectedFocus);
  for (int i = 0; i < int(kids.size()); i++) {
    // The chosen child must become active and the rest must keep the state they began with. When
    // expectedFocus is -1 no index matches, so the whole list has to be untouched.
    const int want = i == c.expectedFocus ? UISTATE_ACTIVE : c.states[i];
    EXPECT_EQ(kids[i]->state, want) << "child " << i;
  }
  EXPECT_EQ(box.focusChanges, c.expectedFocus >= 0 ? 1 : 0);
}

// Only a child in state 1 can be chosen. With {1, 2, 3, 1} and target 1, the walk passes the
// active child 1 and the pressed child 2 and stops at 3. A target outside the range is first
// wrapped by the child count: -7 with three children becomes -7 + 9 = 2.
INSTANTIATE_TEST_SUITE_P(
    Walks, SetFocusWalk,
    ::testing::Values(WalkCase{"BackFromMinusOneWrapsToLast", {1, 1, 1, 1, 1}, -1, -1, 4},
                      WalkCase{"PastTheEndWrapsToFirst", {1, 1, 1, 1, 1}, 5, +1, 0},
                      WalkCase{"SkipsDisabledForward", {0, 0, 1, 1, 1}, 0, +1, 2},
                      WalkCase{"SkipsDisabledBackwardAndWraps", {0, 0, 1, 1, 1}, 1, -1, 4},
                      WalkCase{"SkipsActiveAndPressedOthers", {1, 2, 3, 1}, 1, +1, 3},
                      WalkCase{"NoSelectableChildLeavesNoFocus", {0, 0, 0}, 0, +1, -1},
                      WalkCase{"NoSelectableChildDirectionZero", {0, 2}, -1, 0, -1},
                      WalkCase{"FarTargetWrapsModuloCount", {1, 1, 1}, -7, -1, 2}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(WndTest, SetFocusOnEmptyContainerClearsFocus) {
  UIWnd box;
  // A stale index in a window without children. SetFocus has to replace it with -1 rather than
  // leave it pointing at nothing.
  box.focus = 3;
  box.SetFocus(0, 1);
  EXPECT_EQ(box.focus, -1);
}

TEST_F(WndTest, SetFocusMovesActiveStateAndPlaysHoverOfTheNewChildOnly) {
  Probe box("box");
  auto kids = AddProbes(box, {1, 1, 1});
  GiveHoverSounds(kids);
  box.focus = -1;
  box.SetFocus(0, 1);
  ASSERT_EQ(box.focus, 0);
  // The first SetFocus already played a sound and counted a change. Both records are emptied so
  // that the checks below see the second move alone.
  Sounds().clear();
  box.focusChanges = 0;

  box.SetFocus(2, 0);  // direction from the sign of 2 - 0
  EXPECT_EQ(box.focus, 2);
  EXPECT_EQ(kids[0]->state, UISTATE_NORMAL);
  EXPECT_EQ(kids[2]->state, UISTATE_ACTIVE);
  // Child 0 also changes state here, from active to normal, but that transition has no sound, so
  // the list holds one entry.
  EXPECT_EQ(Sounds(), std::vector<std::string>{"hover_c2"});
  EXPECT_EQ(box.focusChanges, 1);
}

TEST_F(WndTest, SetFocusOnTheFocusedIndexKeepsItAndSendsNothing) {
  Probe box("box");
  auto kids = AddProbes(box, {1, 1});
  GiveHoverSounds(kids);
  box.SetFocus(1, 1);  // AddChild left focus on child 1 in state 1: it becomes active
  EXPECT_EQ(kids[1]->state, UISTATE_ACTIVE);
  EXPECT_EQ(Sounds(), std::vector<std::string>{"hover_c1"});
  // The index was 1 before the call and is 1 after it. The child's state changed, yet the parent
  // counts no focus change.
  EXPECT_EQ(box.focusChanges, 0);

  Sounds().clear();
  // Now the child is active already, so repeating the call sets 2 over 2, which plays nothing,
  // even with the opposite direction.
  box.SetFocus(1, -1);
  EXPECT_EQ(box.focus, 1);
  EXPECT_EQ(kids[1]->state, UISTATE_ACTIVE);
  EXPECT_TRUE(Sounds().empty());
  EXPECT_EQ(box.focusChanges, 0);
}

TEST_F(WndTest, SetFocusBackOntoTheSameChildRefocusesIt) {
  // Home behind a decorative child 0: the target (0) differs from the focus (1) before it
  // is wrapped, so the one selectable child is unfocused and focused again.
  Probe box("box");
  auto kids = AddProbes(box, {0, 1});
  GiveHoverSounds(kids);
  // Starting from no focus makes the next call a real move that leaves child 1 active, which is
  // the situation the second call needs.
  box.focus = -1;
  box.SetFocus(1, 1);
  Sounds().clear();
  box.focusChanges = 0;

  box.SetFocus(0, +1);
  EXPECT_EQ(box.focus, 1);
  EXPECT_EQ(kids[1]->state, UISTATE_ACTIVE);
  // Hearing the hover sound again shows that the child really went from active to normal and back,
  // since setting active over active would be silent.
  EXPECT_EQ(Sounds(), std::vector<std::string>{"hover_c1"});
  EXPECT_EQ(box.focusChanges, 1);
}

TEST_F(WndTest, AddChildFocusesTheNewChildWithoutChangingItsState) {
  Probe box("box");
  auto kids = AddProbes(box, {1, 0});
  EXPECT_EQ(box.focus, 1);
  // AddChild takes even a disabled child as the focus, unlike SetFocus, which walks past it. The
  // two therefore differ until SetFocus is called.
  EXPECT_EQ(kids[1]->state, UISTATE_DISABLED);
  EXPECT_EQ(kids[0]->parent, &box);
  EXPECT_EQ(box.focusChanges, 0);
  EXPECT_TRUE(Sounds().empty());
  // A null child is refused with a null result, and the focus stays where the last accepted child
  // put it.
  EXPECT_EQ(box.AddChild(nullptr), nullptr);
  EXPECT_EQ(box.focus, 1);
}

TEST_F(WndTest, AddChildRefusesTheFortyEighthChild) {
  UIWnd box;
  for (int i = 0; i < UIWnd::kMaxChildren; i++)
    ASSERT_NE(box.Add(std::make_unique<Probe>()), nullptr);
  bool destroyed = false;
  // The window is full, so Add returns null. Ownership had already passed into the call, so the
  // refused probe must be destroyed there, which its flag reports.
  EXPECT_EQ(box.Add(std::make_unique<Probe>("extra", 1, &destroyed)), nullptr);
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(box.ChildCount(), UIWnd::kMaxChildren);
  EXPECT_EQ(box.focus, UIWnd::kMaxChildren - 1);
}

TEST_F(WndTest, RemovingTheFocusedLastChildFocusesTheNewLast) {
  Probe box("box");
  bool destroyed = false;
  AddProbes(box, {1, 1});
  Probe* last = box.Add(std::make_unique<Probe>("last", 1, &destroyed));
  ASSERT_EQ(box.focus, 2);
  // Index 2 no longer exists after the removal, so the focus drops to 1. That is a different
  // window from the one focused before, hence the single focus change.
  box.RemoveChild(last);
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(box.ChildCount(), 2);
  EXPECT_EQ(box.focus, 1);
  EXPECT_EQ(box.focusChanges, 1);
}

TEST_F(WndTest, RemovingTheOnlyChildLeavesNoFocus) {
  Probe box("box");
  auto kids = AddProbes(box, {1});
  box.RemoveChild(kids[0]);
  EXPECT_EQ(box.focus, -1);
  EXPECT_EQ(box.ChildCount(), 0);
  // With no child left there is nothing to focus, so the index becomes -1 without a notification.
  EXPECT_EQ(box.focusChanges, 0);
}

TEST_F(WndTest, RemovingAChildBeforeTheFocusKeepsTheIndexSilently) {
  // The focus index stays, so it now names the next child; nothing is sent.
  Probe box("box");
  auto kids = AddProbes(box, {1, 1, 1});
  box.focus = 1;
  box.RemoveChild(kids[0]);
  EXPECT_EQ(box.focus, 1);
  // The list shrinks from three children to two and what was at 2 moves to 1, so the unchanged
  // index 1 now selects kids[2] instead of kids[1].
  EXPECT_EQ(box.Focused(), kids[2]);
  EXPECT_EQ(box.focusChanges, 0);
}

TEST_F(WndTest, RemovingAnUnfocusedChildWhenTheFocusedIsLastSendsNothing) {
  // The focus index drops to the new last child, which is the one that had the focus.
  Probe box("box");
  auto kids = AddProbes(box, {1, 1, 1});
  // The focus was 2, on kids[2]. After the removal the last valid index is 1, where kids[2] now
  // sits, so the same window keeps the focus and no change is sent.
  box.RemoveChild(kids[0]);
  EXPECT_EQ(box.focus, 1);
  EXPECT_EQ(box.Focused(), kids[2]);
  EXPECT_EQ(box.focusChanges, 0);
}

TEST_F(WndTest, RemoveChildLeavesAStrangerAlone) {
  Probe box("box");
  AddProbes(box, {1, 1});
  // The flag is declared before the probe so that it outlives it: the probe sets it when it is
  // destroyed at the end of the test. The stranger lives on the stack, so RemoveChild must not
  // delete a window it doesn't own.
  bool destroyed = false;
  Probe stranger("stranger", 1, &destroyed);
  box.RemoveChild(&stranger);
  box.RemoveChild(nullptr);
  EXPECT_FALSE(destroyed);
  EXPECT_EQ(box.ChildCount(), 2);
  EXPECT_EQ(box.focus, 1);
}

TEST_F(WndTest, DestroyingAWindowDestroysItsSubtree) {
  // The flags live outside the block, because they are read after root has gone and taken mid and
  // both probes with it.
  bool a = false, b = false;
  {
    UIWnd root;
    UIWnd* mid = root.Add(std::make_unique<UIWnd>());
    mid->Add(std::make_unique<Probe>("a", 1, &a));
    mid->Add(std::make_unique<Probe>("b", 1, &b));
  }
  EXPECT_TRUE(a);
  EXPECT_TRUE(b);
}

// ---- Press and release ----------------------------------------------------------------------

struct PressCase {
  const char* label;
  int state;
  int downKey;
  int downX;
  int upKey;
  int upX;
  int stateAfterDown;
  int stateAfterUp;
  bool commandSent;
  friend void PrintTo(const PressCase& c, std::ostream* os) { *os << c.label; }
};

class PressRelease : public UITest, public ::testing::WithParamInterface<PressCase> {};

TEST_P(PressRelease, Button) {
  const PressCase& c = GetParam();
  // The screen is there as the parent that receives the button's command and records who sent it.
  Probe screen("screen");
  Probe* button = screen.Add(std::make_unique<Probe>("ok", c.state));
  button->x = 10;
  button->y = 20;
  button->width = 50;
  button->height = 30;
  std::strcpy(button->sndActivePress, "click");

  const int down = button->OnKeyDown(c.downKey, UIPackPos(c.downX, 25));
  EXPECT_EQ(button->state, c.stateAfterDown);
  // The key is reported as handled only when this press took the button from active to pressed.
  EXPECT_EQ(down, c.stateAfterDown == UISTATE_PRESSED && c.state == UISTATE_ACTIVE ? 1 : 0);
  EXPECT_EQ(Sounds().size(), c.stateAfterDown == UISTATE_PRESSED ? 1u : 0u);

  button->OnKeyUp(c.upKey, UIPackPos(c.upX, 25));
  EXPECT_EQ(button->state, c.stateAfterUp);
  if (c.commandSent) {
    // ASSERT stops the test on a wrong count, so the index on the next line can't read past an
    // empty list.
    ASSERT_EQ(screen.commands.size(), 1u);
    EXPECT_EQ(screen.commands[0], button);
  } else {
    EXPECT_TRUE(screen.commands.empty());
  }
}

// The right edge is exclusive: x 59 is the last pixel inside and 60 is outside. A release outside
// leaves the button pressed and sends nothing. Enter ignores the position, so releasing with it at
// x 200 still sends the command.
INSTANTIATE_TEST_SUITE_P(
    Cases, PressRelease,
    ::testing::Values(PressCase{"EnterOnActivePressesAndReleaseSends", 2, 13, 0, 13, 0, 3, 2, true},
                      PressCase{"EnterOnNormalDoesNothing", 1, 13, 0, 13, 0, 1, 1, false},
                      PressCase{"DisabledIgnoresEverything", 0, 13, 0, 13, 0, 0, 0, false},
                      PressCase{"ClickInsidePressesAndReleaseInsideSends", 2, 1, 10, 1, 59, 3, 2,
                                true},
                      PressCase{"ClickOutsideDoesNothing", 2, 1, 60, 1, 30, 2, 2, false},
                      PressCase{"ReleaseOutsideLeavesItPressed", 2, 1, 30, 1, 60, 3, 3, false},
                      PressCase{"OtherKeyDoesNothing", 2, 32, 0, 32, 0, 2, 2, false},
                      PressCase{"ClickPressedThenEnterReleases", 2, 1, 30, 13, 200, 3, 2, true}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(WndTest, ButtonPassesKeysToItsFocusedChildFirst) {
  Probe outer("outer", UISTATE_ACTIVE);
  Probe* inner = outer.Add(std::make_unique<Probe>("inner", UISTATE_ACTIVE));
  // The focused child handles the key, so the outer window keeps its own state although it is
  // active too.
  EXPECT_EQ(outer.OnKeyDown(kKeyEnter, 0), 1);
  EXPECT_EQ(inner->state, UISTATE_PRESSED);
  EXPECT_EQ(outer.state, UISTATE_ACTIVE);
  EXPECT_EQ(outer.OnKeyUp(kKeyEnter, 0), 1);
  EXPECT_EQ(inner->state, UISTATE_ACTIVE);
  ASSERT_EQ(outer.commands.size(), 1u);
  // The inner button sends its command to its parent, which here is the outer button.
  EXPECT_EQ(outer.commands[0], inner);
}

// ---- Transition sounds ----------------------------------------------------------------------

TEST_F(WndTest, TransitionSounds) {
  struct Case {
    int from, to;
    const char* expected;  // null: silent
  };
  // Just two of these changes make a sound: normal to active and active to pressed. Going straight
  // from normal to pressed or from disabled to active is silent, and so is setting the same state
  // again.
  const Case cases[] = {{1, 2, "hover"}, {2, 3, "press"}, {2, 2, nullptr}, {0, 1, nullptr},
                        {0, 2, nullptr}, {3, 2, nullptr}, {2, 1, nullptr}, {1, 3, nullptr}};
  UIWnd w;
  std::strcpy(w.sndNormalActive, "hover");
  std::strcpy(w.sndActivePress, "press");
  for (const Case& c : cases) {
    Sounds().clear();
    // The start state is written directly, because going through SetState could add a sound of its
    // own.
    w.state = int8_t(c.from);
    w.SetState(c.to);
    EXPECT_EQ(w.state, c.to);
    if (c.expected) {
      EXPECT_EQ(Sounds(), std::vector<std::string>{c.expected}) << c.from << "->" << c.to;
    } else {
      EXPECT_TRUE(Sounds().empty()) << c.from << "->" << c.to;
    }
  }
  // Empty names and an unregistered player are silent.
  UIWnd quiet;
  Sounds().clear();
  quiet.SetState(2);
  EXPECT_TRUE(Sounds().empty());
  UISetSoundPlayer(nullptr);
  // The window still has its hover name and makes the change that sounded above, so silence can
  // come only from the missing player.
  w.state = 1;
  w.SetState(2);
  EXPECT_TRUE(Sounds().empty());
}

// ---- Routing and covering -------------------------------------------------------------------

TEST_F(WndTest, RootRoutesInputToTheFocusedChildOnly) {
  UIWnd root;
  auto screens = AddProbes(root, {2, 2});
  screens[0]->Add(std::make_unique<Probe>("b0", 2));
  // The second screen was added last and so holds the focus. Its button gets the key, while the
  // button on the first screen must stay as it was.
  Probe* b1 = screens[1]->Add(std::make_unique<Probe>("b1", 2));
  EXPECT_EQ(root.OnKeyDown(kKeyEnter, 0), 1);
  EXPECT_EQ(b1->state, UISTATE_PRESSED);
  EXPECT_EQ(screens[0]->Focused()->state, UISTATE_ACTIVE);

  // Without a focused child the root has nobody to pass input to, and each of these handlers
  // returns 0.
  root.focus = -1;
  EXPECT_EQ(root.OnKeyDown(kKeyEnter, 0), 0);
  EXPECT_EQ(root.OnKeyUp(kKeyEnter, 0), 0);
  EXPECT_EQ(root.OnChar('a', 0), 0);
  EXPECT_EQ(root.SetColor(0, 0, 0xFFFFFFFF), 0);
  EXPECT_EQ(root.OnMouseMove(0, 0), 0);
  EXPECT_EQ(root.OnCommand(&root), 0);
}

TEST_F(WndTest, UpdateAndDrawStopAtTheNewestCoveringScreen) {
  UIWnd root;
  auto screens = AddProbes(root, {1, 1, 1});
  screens[1]->covers = 1;
  // Children are visited from the last added backwards. Screen 2 is updated, then screen 1, which
  // covers, ends the walk, and the result 1 says that the walk was cut short.
  EXPECT_EQ(root.Update(25), 1);
  EXPECT_EQ(root.Draw(), 1);
  EXPECT_EQ(root.time, 25);
  EXPECT_EQ(screens[2]->updates, 1);
  EXPECT_EQ(screens[1]->updates, 1);
  EXPECT_EQ(screens[0]->updates, 0);
  EXPECT_EQ(screens[0]->draws, 0);
  EXPECT_EQ(screens[2]->draws, 1);

  screens[1]->covers = 0;
  // Nothing covers now, so the walk reaches screen 0 and returns 0. Its count is 1 because the
  // first call did not reach it.
  EXPECT_EQ(root.Update(25), 0);
  EXPECT_EQ(screens[0]->updates, 1);
}

TEST_F(WndTest, MoveShiftsTheWholeSubtree) {
  UIWnd w;
  w.x = 5;
  w.y = 6;
  UIWnd* c = w.Add(std::make_unique<UIWnd>());
  c->x = 100;
  c->y = 200;
  // Child positions are absolute, not relative to the parent, so Move has to add the same offset
  // to them: 100 - 10 = 90 and 200 + 4 = 204.
  w.Move(-10, 4);
  EXPECT_EQ(w.x, -5);
  EXPECT_EQ(w.y, 10);
  EXPECT_EQ(c->x, 90);
  EXPECT_EQ(c->y, 204);
}

TEST_F(WndTest, HitTestUsesTheAbsoluteSizeRightAndDown) {
  UIWnd w;
  w.x = 50;
  w.y = 10;
  w.width = -100;
  w.height = 20;
  // A negative width counts by its size, still going right from x: the box covers 50 to 149 and 10
  // to 29. Going left instead would put -50 inside and 149 outside.
  const struct {
    int px, py;
    bool hit;
  } cases[] = {{50, 10, true},   {149, 29, true}, {150, 10, false}, {49, 10, false},
               {100, 30, false}, {100, 9, false}, {-50, 10, false}};
  for (const auto& c : cases) EXPECT_EQ(w.HitTest(c.px, c.py), c.hit) << c.px << "," << c.py;
  w.height = -20;
  // The same holds for the height. With -20 the box is still 10 to 29, so 29 hits, while -5, which
  // would lie inside a box going upwards, does not.
  EXPECT_TRUE(w.HitTest(60, 29));
  EXPECT_FALSE(w.HitTest(60, -5));
}

TEST_F(WndTest, FindChildIgnoresCaseOfLettersOnly) {
  UIWnd w;
  AddProbes(w, {1, 1});
  w.Add(std::make_unique<Probe>("Play_Game"));
  EXPECT_EQ(w.IndexOfChild("PLAY_GAME"), 2);
  EXPECT_EQ(w.FindChild("play_game"), w.Child(2));
  EXPECT_EQ(w.FindChild("C1"), w.Child(1));
  // Only letter case is folded, so a hyphen doesn't match the underscore.
  EXPECT_EQ(w.FindChild("play-game"), nullptr);
  EXPECT_EQ(w.IndexOfChild("nothing"), -1);
}

TEST_F(WndTest, NamesAreCutToFifteenCharacters) {
  UIWnd w;
  w.SetName("abcdefghijklmnopqrstuvwxyz");
  EXPECT_STREQ(w.name, "abcdefghijklmno");
}

// ---- Captions -------------------------------------------------------------------------------

TEST_F(WndTest, SetTextFFormatsAndWidensBytes) {
  UIWnd w;
  // The result is the formatted length: "Level" is 5, the space 1, "12" 2 and "!" 1, together 9.
  EXPECT_EQ(w.SetTextF("%s %d%c", "Level", 12, '!'), 9);
  char out[64];
  EXPECT_EQ(w.GetTextNarrow(out, sizeof out), 9);
  EXPECT_STREQ(out, "Level 12!");
  w.SetTextF("%s", "\xe9");
  EXPECT_EQ(w.text[0], 0xE9);  // zero-extended, not sign-extended
}

TEST_F(WndTest, SetTextFIsBoundedAndTheCaptionKeeps127Units) {
  UIWnd w;
  std::string longText(400, 'x');
  // Two limits apply in turn. Formatting stops at 255 characters, which is what is returned, and
  // the caption then keeps the first 127 of them with a terminator at index 127.
  EXPECT_EQ(w.SetTextF("%s", longText.c_str()), 255);
  EXPECT_EQ(w.TextLength(), 127);
  EXPECT_EQ(w.text[127], 0);
  char small[8];
  EXPECT_EQ(w.GetTextNarrow(small, sizeof small), 7);
  EXPECT_STREQ(small, "xxxxxxx");
}

TEST_F(WndTest, EmptyCaptionReadsAsEmptyString) {
  UIWnd w;
  // The buffer starts with text in it, so the test fails if reading an empty caption leaves it
  // unwritten.
  char out[4] = "abc";
  EXPECT_EQ(w.GetTextNarrow(out, sizeof out), 0);
  EXPECT_STREQ(out, "");
}

}  // namespace
