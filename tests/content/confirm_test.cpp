// The panels that ask: quit and abort (yes / no over a dimmed owner), the first player's name
// and the error messages.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "content/rollout.h"
#include "tests/content/panel_fixture.h"
#include "ui/widgets.h"

using namespace paneltest;

namespace {

// An owner screen that counts its draws and paints itself white.
class Owner : public UIBaseMenu {
 public:
  // The count shows how often a panel draws its owner, and plain white gives the dimming test a
  // known colour to start from.
  int Draw() override {
    draws++;
    grFillRect(0, 0, 640, 480, 0xFFFFFFFF);
    return 1;
  }
  int draws = 0;
};

// Replaces the panel hooks with recorders, so that a test can compare calls_ with the exact calls
// a panel made and their order.
class Confirm : public PanelTest {
 protected:
  void SetUp() override {
    // The base SetUp resets the hooks, so it must run before they are filled in below. Its
    // TearDown resets them again, which drops these lambdas and the this pointer they hold.
    PanelTest::SetUp();
    owner_ = root_.Add(std::make_unique<Owner>());
    PanelHooks& h = GetPanelHooks();
    h.quitGame = [this] { calls_.push_back("quit"); };
    h.toMainMenu = [this] { calls_.push_back("menu"); };
    h.closePanel = [this](UIWnd* panel) {
      // The path is read before RemoveChild, since the panel may not outlive its removal. For the
      // same reason a test must not use its panel reference once a close has been recorded.
      calls_.push_back(std::string("close ") + static_cast<CVertRollOut*>(panel)->presetPath);
      root_.RemoveChild(panel);
    };
    h.createPlayer = [this](const char* name) { calls_.push_back(std::string("create ") + name); };
    // "Mei" is the one name that counts as taken in these tests.
    h.playerExists = [](const char* name) { return std::string(name) == "Mei"; };
  }
  template <class T, class... A>
  T& Show(A&&... args) {
    // The root window takes ownership, and the returned reference is good for as long as the panel
    // remains its child.
    T& panel = *root_.Add(std::make_unique<T>(std::forward<A>(args)...));
    root_.Update(25);
    return panel;
  }
  // Press and release, as the shell sends them.
  void Tap(int key) {
    root_.OnKeyDown(key, 0);
    root_.OnKeyUp(key, 0);
  }
  std::string Focus(UIWnd& panel) {
    UIWnd* f = panel.Focused();
    return f ? f->name : "(none)";
  }

  Owner* owner_ = nullptr;
  std::vector<std::string> calls_;
};

TEST_F(Confirm, OpensAtOnceWithNoFocusedAndLeftRightToggleYesAndNo) {
  auto& p = Show<CExitRollOut>(owner_, kPresetExit, CExitRollOut::MODE_QUIT);
  EXPECT_FALSE(p.settled);
  EXPECT_TRUE(p.isOpening);
  EXPECT_EQ(Focus(p), "no");
  // Both arrows toggle instead of moving in a direction: Left goes from "no" to "yes", and a
  // second Left goes back to "no". Down, pressed on "yes", also leads to "no".
  const struct {
    int key;
    const char* focus;
  } steps[] = {{kKeyLeft, "yes"}, {kKeyLeft, "no"},   {kKeyRight, "yes"},
               {kKeyRight, "no"}, {kKeyRight, "yes"}, {kKeyDown, "no"}};
  for (const auto& s : steps) {
    Tap(s.key);
    EXPECT_EQ(Focus(p), s.focus) << "after key " << s.key;
    EXPECT_EQ(p.FindChild(s.focus)->state, UISTATE_ACTIVE);
  }
  EXPECT_TRUE(calls_.empty());
}

TEST_F(Confirm, YesQuitsOrAbortsByModeNoAndEscapeClose) {
  struct Case {
    const char* preset;
    int mode;
    int key;  // Enter on the focused button, or Escape
    bool toYes;
    // The one call expected in calls_. In the last row the focus has been moved to "yes", yet
    // Escape still closes the panel and does not abort.
    const char* call;
  } cases[] = {
      {kPresetExit, CExitRollOut::MODE_QUIT, kKeyEnter, true, "quit"},
      {kPresetAbort, CExitRollOut::MODE_ABORT, kKeyEnter, true, "menu"},
      {kPresetExit, CExitRollOut::MODE_QUIT, kKeyEnter, false, "close data/roll/presets/exit.ini"},
      {kPresetAbort, CExitRollOut::MODE_ABORT, kKeyEscape, true,
       "close data/roll/presets/abort.ini"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.preset) + " key " + std::to_string(c.key));
    calls_.clear();
    auto& p = Show<CExitRollOut>(owner_, c.preset, c.mode);
    if (c.toYes) Tap(kKeyLeft);
    Tap(c.key);
    EXPECT_EQ(calls_, std::vector<std::string>{c.call});
    // The quit and menu recorders leave the panel in place, so it is removed here. After a "close"
    // call the hook has already done so, and in both cases just the owner remains.
    if (std::string(c.call).rfind("close", 0) != 0) root_.RemoveChild(&p);
    EXPECT_EQ(root_.ChildCount(), 1);
  }
}

TEST_F(Confirm, TheEscapeCommandClosesAndOtherCommandsAreIgnored) {
  auto& p = Show<CExitRollOut>(owner_, kPresetExit, CExitRollOut::MODE_QUIT);
  // A command from a child that is not a button returns 0 and leaves the panel open; the escape
  // child returns 1 and closes it.
  EXPECT_EQ(p.OnCommand(p.FindChild("text")), 0);
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(p.OnCommand(p.EscapeChild()), 1);
  EXPECT_EQ(calls_, std::vector<std::string>{"close data/roll/presets/exit.ini"});
  EXPECT_EQ(root_.ChildCount(), 1);
}

TEST_F(Confirm, WithoutTheScreenSwitchAPanelRemovesItselfFromItsParent) {
  // With the hook empty nothing is recorded, so the result is read from the root's children: the
  // owner alone is left.
  GetPanelHooks().closePanel = nullptr;
  Show<CExitRollOut>(owner_, kPresetExit, CExitRollOut::MODE_QUIT);
  Tap(kKeyEnter);  // "no" is focused
  EXPECT_EQ(root_.ChildCount(), 1);
  EXPECT_EQ(root_.Child(0), owner_);
}

TEST_F(Confirm, DrawsItsOwnerDimmedBelowItselfAndCoversTheScreen) {
  auto& p = Show<CExitRollOut>(owner_, kPresetExit, CExitRollOut::MODE_QUIT);
  // The screen is first filled with another colour, so the corner can match only if the owner was
  // really painted during this draw.
  grFillRect(0, 0, 640, 480, 0xFF000000 | 0x123456);
  EXPECT_EQ(root_.Draw(), 1);
  // The owner is a child of the root and also the owner of the panel, yet it must be painted just
  // once.
  EXPECT_EQ(owner_->draws, 1);
  // White dimmed by 100 of 255 of black, away from the scroll.
  const uint16_t corner = Pixel(2, 2);
  // Unpacks a 5-6-5 pixel. White keeps 155 of 255 parts, so the expected values are about 18, 38
  // and 18; the tolerance of 1 allows for rounding.
  const int red = corner >> 11, green = (corner >> 5) & 63, blue = corner & 31;
  EXPECT_NEAR(red, 31 * 155 / 255, 1);
  EXPECT_NEAR(green, 63 * 155 / 255, 1);
  EXPECT_NEAR(blue, 31 * 155 / 255, 1);
  // Drawing is the panel's own business: the root does not draw the owner again.
  EXPECT_EQ(root_.Child(1), &p);
}

// Error panels have only "ok": the yes/no toggle finds no child and leaves the focus.
TEST_F(Confirm, AnErrorPanelFocusesOkAndAnyCommandClosesIt) {
  for (const char* preset : {kPresetWrongName, kPresetNameExists, kPresetMaxPlayers}) {
    SCOPED_TRACE(preset);
    calls_.clear();
    auto& p = Show<CErrorRollOut>(owner_, preset);
    EXPECT_EQ(Focus(p), "ok");
    EXPECT_EQ(p.FindChild("yes"), nullptr);
    // Neither arrow may move the focus or record a call, so the Enter below still reaches "ok".
    Tap(kKeyLeft);
    Tap(kKeyRight);
    EXPECT_EQ(Focus(p), "ok");
    EXPECT_TRUE(calls_.empty());
    Tap(kKeyEnter);
    EXPECT_EQ(calls_, std::vector<std::string>{std::string("close ") + preset});
    EXPECT_EQ(root_.ChildCount(), 1);
  }
  auto& p = Show<CErrorRollOut>(owner_, kPresetWrongName);
  calls_.clear();
  // Escape closes an error panel just as "ok" does, with a single recorded call.
  Tap(kKeyEscape);
  EXPECT_EQ(calls_.size(), 1u);
  (void)p;
}

// ---- The first player's name ----

class NamePanel : public Confirm {
 protected:
  CEnterYourNameRollOut& ShowNamePanel() { return Show<CEnterYourNameRollOut>(owner_); }
  void Type(const std::string& text) {
    // The unsigned type keeps characters above 127 from turning into negative codes.
    for (unsigned char c : text) root_.OnChar(c, 0);
  }
};

TEST_F(NamePanel, TheNameFieldTakesNineCharactersAndHasARedCaret) {
  auto& p = ShowNamePanel();
  auto* edit = dynamic_cast<UIEditIE*>(p.FindChild("edit"));
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(Focus(p), "edit");
  // The limit is one more than the characters accepted: of the twelve typed below, nine are kept.
  EXPECT_EQ(edit->maxLength, 10);
  EXPECT_EQ(edit->caretColor, 0xFFFF0000u);
  Type("Abcdefghijkl");
  EXPECT_EQ(TextOf(edit), "Abcdefghi");
}

TEST_F(NamePanel, LeftAndRightMoveTheCaretOfTheNameField) {
  auto& p = ShowNamePanel();
  auto* edit = dynamic_cast<UIEditIE*>(p.FindChild("edit"));
  ASSERT_NE(edit, nullptr);
  Type("Lin");
  EXPECT_EQ(edit->caret, 3);
  // Two steps left take the caret from 3 to 1. The "u" goes in there and moves it to 2, giving
  // "Luin", and one step right makes it 3.
  Tap(kKeyLeft);
  Tap(kKeyLeft);
  EXPECT_EQ(edit->caret, 1);
  Type("u");
  EXPECT_EQ(TextOf(edit), "Luin");
  Tap(kKeyRight);
  EXPECT_EQ(edit->caret, 3);
  EXPECT_EQ(Focus(p), "edit");
}

TEST_F(NamePanel, ABlankNameDoesNothingANameWithALetterCreatesThePlayer) {
  auto& p = ShowNamePanel();
  // The blanks stay in the field after the refused Enter. Typing " Kai" later adds a fourth, so
  // the name handed over is four blanks and "Kai", untrimmed.
  Type("   ");
  Tap(kKeyEnter);
  EXPECT_TRUE(calls_.empty());
  EXPECT_EQ(root_.ChildCount(), 2);
  EXPECT_EQ(root_.Child(1), &p);
  // Escape does not leave it either: the game needs a first player.
  Tap(kKeyEscape);
  EXPECT_TRUE(calls_.empty());
  Type(" Kai");
  Tap(kKeyEnter);
  // The order matters: the player is created first and the panel closes afterwards.
  EXPECT_EQ(calls_,
            (std::vector<std::string>{"create     Kai", "close data/roll/presets/newplayer.ini"}));
  EXPECT_EQ(root_.ChildCount(), 1);
}

TEST_F(NamePanel, OkTakesTheNameToo) {
  auto& p = ShowNamePanel();
  Type("Kai");
  EXPECT_EQ(p.OnCommand(p.FindChild("ok")), 1);  // the panel is gone afterwards
  EXPECT_EQ(calls_,
            (std::vector<std::string>{"create Kai", "close data/roll/presets/newplayer.ini"}));
}

// A name the profile file cannot take opens the matching error panel over the name panel,
// which stays for another try.
TEST_F(NamePanel, ANameThatCannotBeTakenOpensItsErrorPanel) {
  struct Case {
    const char* name;
    const char* preset;
  } cases[] = {
      {"Mei", kPresetNameExists}, {"MAIN", kPresetNameExists}, {"main", kPresetNameExists},
      {"a[b", kPresetWrongName},  {"x]", kPresetWrongName},    {"k=v", kPresetWrongName},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calls_.clear();
    auto& p = ShowNamePanel();
    Type(c.name);
    Tap(kKeyEnter);
    EXPECT_TRUE(calls_.empty());
    // The three children are the owner, the name panel and the error panel on top. The error
    // panel's owner is the name panel, not the screen below.
    ASSERT_EQ(root_.ChildCount(), 3);
    auto* error = dynamic_cast<CErrorRollOut*>(root_.Child(2));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->presetPath, c.preset);
    EXPECT_EQ(error->owner, &p);
    // Its "ok" closes it and the name panel is on top again.
    root_.Update(25);
    Tap(kKeyEnter);
    EXPECT_EQ(root_.ChildCount(), 2);
    EXPECT_EQ(root_.Focused(), &p);
    // The name panel is still open after the error closes, so it is removed to give the next case
    // the same starting point.
    root_.RemoveChild(&p);
  }
}

TEST(NewPlayerName, TheErrorPanelANameCallsFor) {
  struct Case {
    const char* name;
    int profiles;
    bool exists;
    const char* preset;
  } cases[] = {
      {"Kai", 1, false, nullptr},
      {"Kai Lin", 30, false, nullptr},
      {"", 1, false, kPresetWrongName},
      {" \t\n", 1, false, kPresetWrongName},
      {"[Kai]", 1, false, kPresetWrongName},
      {"a=b", 31, true, kPresetWrongName},
      {"Kai", 31, false, kPresetMaxPlayers},
      {"Kai", 31, true, kPresetMaxPlayers},
      {"Kai", 5, true, kPresetNameExists},
      {"mAiN", 5, false, kPresetNameExists},
      {"MAINS", 5, false, nullptr},
      {nullptr, 1, false, kPresetWrongName},
  };
  for (const Case& c : cases) {
    const char* got = NewPlayerNameError(c.name, c.profiles, c.exists);
    // A null result means that the name is accepted; it is turned into text so that both sides
    // compare as plain strings.
    EXPECT_STREQ(got ? got : "(none)", c.preset ? c.preset : "(none)")
        << (c.name ? c.name : "null") << " " << c.profiles << " " << c.exists;
  }
}

}  // namespace
