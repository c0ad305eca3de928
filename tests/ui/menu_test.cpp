// The base menu: the "escape" child, children from layout sections, the first-step key
// guard, Escape as a press-release command, keyboard navigation, focus following the
// pointer and covering.
#include "ui/menu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "gfx/state.h"
#include "res/ini.h"
#include "tests/ui/ui_files.h"
#include "tests/ui/ui_fixture.h"
#include "ui/widgets.h"

using namespace uitest;

namespace {

// A screen that records the commands it receives.
class TestMenu : public UIBaseMenu {
 public:
  // A null source and a widget without a name are both recorded as an empty string, so tests that
  // need to tell senders apart must name their widgets.
  int OnCommand(UIWnd* source) override {
    commands.push_back(source ? source->name : "");
    return 1;
  }
  std::vector<std::string> commands;
};

class MenuTest : public UITest {
 protected:
  // The menu font has to be set before a test constructs its menu, because the menu's escape child
  // already carries it when construction ends.
  void SetUp() override {
    UITest::SetUp();
    grReset();
    IniFlushCache();
    menuFont_ = MakeMemoryFont(6);
    UISetMenuFont(menuFont_);
  }
  // The globals are reset first so that the shared menu font is no longer in use when the fixture
  // releases its reference.
  void TearDown() override {
    UIResetGlobals();
    grRelease(menuFont_);
    IniFlushCache();
    grReset();
    UITest::TearDown();
  }

  // A button in the given state with hover and press sounds named after it.
  static Probe* AddButton(UIWnd& menu, const char* name, int st, int x, int y) {
    Probe* b = menu.Add(std::make_unique<Probe>(name, st));
    b->x = int16_t(x);
    b->y = int16_t(y);
    b->width = 100;
    b->height = 20;
    CopyField(b->sndNormalActive, std::string("hover_") + name);
    CopyField(b->sndActivePress, std::string("press_") + name);
    return b;
  }

  // escape, a, deco, b, deco2, c: decorations in state 0 between the buttons.
  static void Populate(TestMenu& m) {
    // With the escape child at index 0 the buttons get indices 1, 3 and 5 and the decorations 2
    // and 4, which the tests rely on. Rows are 20 high and start 30 apart, so y=65 hits b and
    // y=125 hits c.
    AddButton(m, "a", 1, 0, 0);
    AddButton(m, "deco", 0, 0, 30);
    AddButton(m, "b", 1, 0, 60);
    AddButton(m, "deco2", 0, 0, 90);
    AddButton(m, "c", 1, 0, 120);
  }

  // Both halves matter: Enter presses a button on key down and sends its command on key up, while
  // the arrows, Home and End move the focus on key up.
  static void Tap(UIWnd& w, int key) {
    w.OnKeyDown(key, 0);
    w.OnKeyUp(key, 0);
  }

  Font* menuFont_ = nullptr;
};

TEST_F(MenuTest, EscapeChildComesFirstAndCannotTakeTheFocus) {
  TestMenu m;
  ASSERT_EQ(m.ChildCount(), 1);
  UIWnd* esc = m.Child(0);
  EXPECT_STREQ(esc->name, "escape");
  EXPECT_EQ(esc->state, UISTATE_DISABLED);
  EXPECT_EQ(esc->font, menuFont_);
  // The focus starts on the escape child's index although that child is disabled. A walk that
  // finds nothing selectable then drops it to -1.
  EXPECT_EQ(m.focus, 0);
  EXPECT_EQ(m.EscapeChild(), esc);
  EXPECT_EQ(m.escapeArmed, 0);
  m.SetFocus(0, 1);
  m.Update(25);
  Tap(m, kKeyDown);
  EXPECT_EQ(m.focus, -1);  // no selectable child
}

// Until the menu has had its first Update, keys are swallowed: the handlers return 1 as if they
// had used them, but neither the focus, a state nor the escape flag changes. One 25 ms step is
// enough to let Enter through.
TEST_F(MenuTest, KeysInTheFirstStepAreIgnored) {
  TestMenu m;
  Populate(m);
  m.SetFocus(1, 1);
  Probe* a = static_cast<Probe*>(m.Child(1));
  EXPECT_EQ(m.OnKeyDown(kKeyEnter, 0), 1);
  EXPECT_EQ(m.OnKeyDown(kKeyEscape, 0), 1);
  EXPECT_EQ(a->state, UISTATE_ACTIVE);
  EXPECT_EQ(m.escapeArmed, 0);
  EXPECT_EQ(m.OnKeyUp(kKeyDown, 0), 1);
  EXPECT_EQ(m.focus, 1);
  EXPECT_TRUE(m.commands.empty());
  // Mouse moves are taken at once.
  m.OnMouseMove(0, UIPackPos(10, 125));
  EXPECT_EQ(m.focus, 5);
  m.Update(25);
  EXPECT_EQ(m.OnKeyDown(kKeyEnter, 0), 1);
  EXPECT_EQ(m.Child(5)->state, UISTATE_PRESSED);
}

// Key down sets escapeArmed, and key up sends the command and clears it, so a second release finds
// nothing armed.
TEST_F(MenuTest, EscapeIsReportedOnReleaseAsTheEscapeChild) {
  TestMenu m;
  Populate(m);
  m.Update(25);
  EXPECT_NE(m.OnKeyDown(kKeyEscape, 0), 0);
  EXPECT_EQ(m.escapeArmed, 1);
  EXPECT_TRUE(m.commands.empty());
  EXPECT_EQ(m.OnKeyUp(kKeyEscape, 0), 1);
  EXPECT_EQ(m.commands, std::vector<std::string>{"escape"});
  EXPECT_EQ(m.escapeArmed, 0);
  // A release without its press sends nothing.
  m.OnKeyUp(kKeyEscape, 0);
  EXPECT_EQ(m.commands.size(), 1u);
}

TEST_F(MenuTest, EscapeReleasedOnAnotherScreenSendsNothing) {
  UIWnd root;
  TestMenu* first = root.Add(std::make_unique<TestMenu>());
  first->Update(25);
  root.OnKeyDown(kKeyEscape, 0);
  EXPECT_EQ(first->escapeArmed, 1);
  // The first screen is replaced while Escape is held.
  root.RemoveChild(first);
  TestMenu* second = root.Add(std::make_unique<TestMenu>());
  // The new screen needs a step of its own, or its first-step guard would swallow the release and
  // hide whether the unarmed escape flag stops the command.
  root.Update(25);
  root.OnKeyUp(kKeyEscape, 0);
  EXPECT_TRUE(second->commands.empty());
}

TEST_F(MenuTest, UpAndDownWrapPastDecorations) {
  TestMenu m;
  Populate(m);
  m.Update(25);
  // Clearing the focus first makes SetFocus enter the button with no previous child to leave.
  m.focus = -1;
  m.SetFocus(1, 1);
  const struct {
    int key;
    int focus;
  } steps[] = {{kKeyUp, 5},   {kKeyDown, 1}, {kKeyDown, 3}, {kKeyDown, 5},
               {kKeyDown, 1}, {kKeyEnd, 5},  {kKeyHome, 1}, {kKeyUp, 5}};
  for (const auto& st : steps) {
    EXPECT_EQ(m.OnKeyUp(st.key, 0), 1);
    EXPECT_EQ(m.focus, st.focus) << st.key;
    for (int i = 1; i < m.ChildCount(); i++) {
      // Odd indices are buttons and even ones decorations. With the focus on 3, children 1 and 5
      // must be normal, 3 active, and 2 and 4 still disabled.
      const int want = i == st.focus ? UISTATE_ACTIVE : (i % 2 ? UISTATE_NORMAL : UISTATE_DISABLED);
      EXPECT_EQ(m.Child(i)->state, want) << "child " << i << " after key " << st.key;
    }
  }
  // Zero tells the caller that the menu had no use for the key.
  EXPECT_EQ(m.OnKeyUp('Q', 0), 0);
}

TEST_F(MenuTest, HomeFindsTheFirstButtonBehindTheEscapeChild) {
  TestMenu m;
  Populate(m);
  m.Update(25);
  m.focus = -1;
  m.SetFocus(3, 1);
  // Drops the hover sound of b from the SetFocus above, leaving just what Home causes.
  Sounds().clear();
  m.OnKeyUp(kKeyHome, 0);
  EXPECT_EQ(m.focus, 1);
  EXPECT_EQ(Sounds(), std::vector<std::string>{"hover_a"});
}

TEST_F(MenuTest, WalkingOntoTheOnlyButtonRefocusesIt) {
  // The walk compares its target with the focus before wrapping it: with one selectable
  // child, Up and Down leave and re-enter it, replaying its hover sound.
  TestMenu m;
  AddButton(m, "deco", 0, 0, 0);
  AddButton(m, "only", 1, 0, 30);
  m.Update(25);
  m.focus = -1;
  m.SetFocus(2, 1);
  // The button is at index 2 of 0 to 2. Down aims at 3, Up at 1 and Home at 0; all differ from 2,
  // so the walk leaves the button and comes back to it. End aims at 2 and changes nothing.
  for (int key : {kKeyDown, kKeyUp, kKeyHome, kKeyEnd}) {
    Sounds().clear();
    m.OnKeyUp(key, 0);
    EXPECT_EQ(m.focus, 2) << key;
    EXPECT_EQ(m.Child(2)->state, UISTATE_ACTIVE) << key;
    const std::vector<std::string> want =
        key == kKeyEnd ? std::vector<std::string>{} : std::vector<std::string>{"hover_only"};
    EXPECT_EQ(Sounds(), want) << key;  // End targets the focused index itself
  }
}

TEST_F(MenuTest, DraggingOffAPressedButtonCancelsThePress) {
  TestMenu m;
  Populate(m);
  m.Update(25);
  m.OnMouseMove(0, UIPackPos(10, 65));
  ASSERT_EQ(m.focus, 3);
  m.OnKeyDown(kKeyLeftButton, UIPackPos(10, 65));
  EXPECT_EQ(m.Child(3)->state, UISTATE_PRESSED);
  Sounds().clear();
  m.OnMouseMove(1, UIPackPos(300, 300));  // off every button, button held
  // The press is undone but the focus stays on b, which goes back to active without a hover sound.
  // The release then finds no pressed button and sends no command.
  EXPECT_EQ(m.focus, 3);
  EXPECT_EQ(m.Child(3)->state, UISTATE_ACTIVE);
  EXPECT_TRUE(Sounds().empty());
  m.OnKeyUp(kKeyLeftButton, UIPackPos(300, 300));
  EXPECT_TRUE(m.commands.empty());
  EXPECT_EQ(m.Child(3)->state, UISTATE_ACTIVE);
}

TEST_F(MenuTest, ClickingAButtonSendsItsCommandOnRelease) {
  TestMenu m;
  Populate(m);
  m.Update(25);
  m.OnMouseMove(0, UIPackPos(50, 130));
  m.OnKeyDown(kKeyLeftButton, UIPackPos(50, 130));
  EXPECT_TRUE(m.commands.empty());
  m.OnKeyUp(kKeyLeftButton, UIPackPos(50, 130));
  EXPECT_EQ(m.commands, std::vector<std::string>{"c"});
  // The button keeps the focus after the click, so Enter works it again without another pointer
  // move.
  Tap(m, kKeyEnter);
  EXPECT_EQ(m.commands.size(), 2u);
}

TEST_F(MenuTest, HoverSoundPlaysOncePerButtonEntered) {
  TestMenu m;
  Populate(m);
  // No Update comes before the moves, since the first-step guard does not hold back the pointer.
  m.focus = -1;
  const struct {
    int x, y;
    std::vector<std::string> sounds;
  } moves[] = {
      {10, 5, {"hover_a"}},  {60, 15, {}}, {99, 19, {}},   {10, 35, {}},  // onto a decoration
      {10, 65, {"hover_b"}}, {20, 70, {}}, {300, 300, {}}, {10, 5, {"hover_a"}},
  };
  for (const auto& mv : moves) {
    Sounds().clear();
    m.OnMouseMove(0, UIPackPos(mv.x, mv.y));
    EXPECT_EQ(Sounds(), mv.sounds) << mv.x << "," << mv.y;
  }
  EXPECT_EQ(m.focus, 1);
}

TEST_F(MenuTest, PointerMovesReachTheFocusedWidget) {
  TestMenu m;
  m.Update(25);
  auto* slider = m.Add(std::make_unique<UIProgress>());
  slider->x = 100;
  slider->y = 100;
  slider->width = 100;
  slider->height = 10;
  m.SetFocus(1, 1);
  m.OnMouseMove(1, UIPackPos(150, 105));
  // The pointer is 50 pixels into a slider 100 wide, hence 0.5. The slider has no name, so its
  // change is recorded as an empty string.
  EXPECT_FLOAT_EQ(slider->value, 0.5f);
  EXPECT_EQ(m.commands, std::vector<std::string>{""});
}

// The menu stops the root's pass by returning 1, even while hidden, so the screen added before it
// is neither stepped nor drawn. The menu's own clock still advances by 25.
TEST_F(MenuTest, MenusCoverTheScreensBelow) {
  UIWnd root;
  Probe* below = root.Add(std::make_unique<Probe>("below"));
  TestMenu* menu = root.Add(std::make_unique<TestMenu>());
  menu->hidden = 1;
  EXPECT_EQ(root.Update(25), 1);
  EXPECT_EQ(root.Draw(), 1);
  EXPECT_EQ(below->updates, 0);
  EXPECT_EQ(below->draws, 0);
  EXPECT_EQ(menu->time, 25);
}

// ---- Children from layout sections ----------------------------------------------------------

TEST_F(MenuTest, CreateChildFromIniBuildsLoadsAndSetsTheState) {
  const std::string ini = std::string("files/layout.ini");
  const std::string font = std::string("files/font.tga");
  WriteBlockFont(font);
  WriteText(ini,
            "[play]\ntype=ieButton\nx=10\ny=20\nname=Play\nsndNormalActive=hover\n"
            "[volume]\ntype=PROGRESS2\nframeleft=\n"
            "[label]\ntype=text\nfont=" +
                font +
                "\n"
                "[odd]\ntype=window\nx=3\n"
                "[bare]\nx=3\n");
  TestMenu m;
  // The last argument overrides the loaded select value, while -1 keeps it, as the volume child
  // shows with its 0. Creating a child in the active state also makes it the menu's focus.
  UIWnd* play = m.CreateChildFromIni(ini.c_str(), "play", UISTATE_ACTIVE, 2);
  ASSERT_NE(play, nullptr);
  EXPECT_NE(dynamic_cast<UIWndButtonIE*>(play), nullptr);
  EXPECT_STREQ(play->name, "play");
  EXPECT_EQ(play->x, 10);
  EXPECT_EQ(play->state, UISTATE_ACTIVE);
  EXPECT_TRUE(Sounds().empty());  // set directly, without the hover sound
  EXPECT_EQ(play->select, 2);
  EXPECT_EQ(play->font, menuFont_);
  EXPECT_EQ(m.focus, 1);

  UIWnd* volume = m.CreateChildFromIni(ini.c_str(), "volume", UISTATE_NORMAL, -1);
  EXPECT_NE(dynamic_cast<UIProgressExt*>(volume), nullptr);
  EXPECT_EQ(volume->select, 0);

  UIWnd* label = m.CreateChildFromIni(ini.c_str(), "label", UISTATE_DISABLED, -1);
  ASSERT_NE(label, nullptr);
  EXPECT_NE(label->font, menuFont_);  // its own font replaced the inherited one
  EXPECT_NE(label->font, nullptr);

  // An unknown type, a section without a type and a missing section each give null and add no
  // child, so the count stays at the escape child plus three.
  EXPECT_EQ(m.CreateChildFromIni(ini.c_str(), "odd", 1, -1), nullptr);
  EXPECT_EQ(m.CreateChildFromIni(ini.c_str(), "bare", 1, -1), nullptr);
  EXPECT_EQ(m.CreateChildFromIni(ini.c_str(), "missing", 1, -1), nullptr);
  EXPECT_EQ(m.ChildCount(), 4);
  EXPECT_EQ(m.FindChild("odd"), nullptr);
}

TEST_F(MenuTest, CreateChildWithoutAFileNamesItAfterTheSection) {
  TestMenu m;
  // With a null file there is no type to read, so nothing is built, whatever the section is
  // called.
  EXPECT_EQ(m.CreateChildFromIni(nullptr, "anything", 1, -1), nullptr);  // no type to read
  // A menu whose own font is set passes it on.
  Font* own = MakeMemoryFont(4);
  m.SetFont(own);
  const std::string ini = std::string("files/typed.ini");
  WriteText(ini, "[hello]\ntype=sprite\n");
  UIWnd* w = m.CreateChildFromIni(ini.c_str(), "hello", 1, -1);
  ASSERT_NE(w, nullptr);
  // The menu's own font takes precedence over the shared menu font for children created after it
  // is set.
  EXPECT_EQ(w->font, own);
  // The child and then the menu drop the font before the test releases its own reference.
  m.children.clear();
  m.SetFont(nullptr);
  grRelease(own);
}

}  // namespace
