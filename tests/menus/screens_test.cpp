/*
 * Drives the menu screens through a real widget tree without a game loop. A test puts a screen on
 * the root window, sends it commands or 25 ms updates, and then checks the top screen, the shared
 * User() and MenuScreens() state and profiles.ini. The root window must exist and be reachable
 * through the menu hooks before a screen is shown. A command may replace the screen that receives
 * it, so the tests fetch the top screen again afterwards instead of using the old pointer.
 * IniFlushCache comes before values are read back, so that they come from the file.
 */
#include "menus/screens.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "content/resources.h"
#include "content/rollout.h"
#include "game/game.h"
#include "gfx/display.h"
#include "gfx/font.h"
#include "menus/menu_hooks.h"
#include "menus/profiles.h"
#include "res/ini.h"
#include "snd/sound.h"
#include "snd/sound_device.h"
#include "tests/menus/scratch.h"
#include "ui/widgets.h"

namespace {

using menus_test::ChannelVolume;
using menus_test::ScratchFolder;

// A null widget gives the same empty string as a blank caption, so a lookup that fails shows up as
// a failed comparison and not as a crash.
std::string Caption(const UIWnd* w) {
  char text[UIWnd::kTextSize] = {};
  if (w) w->GetTextNarrow(text, sizeof text);
  return text;
}

// A root window with the game's resource set and menu font, as after start-up.
class Screens : public ScratchFolder {
 protected:
  // The base SetUp has to run first: it enters the scratch folder, where the relative font path
  // resolves, and it resets the graphics layer that grInit then starts.
  void SetUp() override {
    ScratchFolder::SetUp();
    MenuScreensReset();
    grInit(640, 480, 16, 0, nullptr);
    menuFont_ = grLoadFont("data/menu_font_n.tga");
    UISetMenuFont(menuFont_);
    LoadGameResources();
    root_ = std::make_unique<UIWnd>();
    // The hook reads root_ when it is called, so it follows the window and gives null once that is
    // reset. It holds this, so it must not outlive the fixture.
    GetMenuHooks().root = [this] { return root_.get(); };
    // The scratch folder has no profiles.ini yet, so no player is current until a test adds one.
    LoadUserInfo(nullptr);
  }
  // The widgets go first, while the resources, font and display they refer to still exist. The
  // base class comes last, because it resets the layers and leaves the folder.
  void TearDown() override {
    root_.reset();
    ReleaseGameResources();
    SoundShutdown();  // the music of one case must not reach the next
    UISetMenuFont(nullptr);
    if (menuFont_) grRelease(menuFont_);
    grDone();
    MenuScreensReset();
    ScratchFolder::TearDown();
  }

  // The last child is the topmost screen; an empty root gives null.
  UIWnd* Top() const {
    return root_->ChildCount() ? root_->Child(root_->ChildCount() - 1) : nullptr;
  }
  template <class T>
  T* TopAs() const {
    // A cast of null is null, so the result is null both for an empty root and for a screen of
    // another type.
    return dynamic_cast<T*>(Top());
  }
  void Step(int updates = 1) {
    // Each update stands for 25 ms, so Step(40) is one second of menu time.
    for (int i = 0; i < updates; ++i) root_->Update(25);
  }
  // The top screen's child as the source of a command, as when it is activated.
  int Command(const char* child) {
    UIWnd* screen = Top();
    UIWnd* source = screen ? screen->FindChild(child) : nullptr;
    EXPECT_NE(source, nullptr) << child;
    // A missing child has already failed the test above; the 0 only avoids a crash. Neither
    // pointer is touched after the call, since the command may have destroyed the screen.
    return source ? screen->OnCommand(source) : 0;
  }
  void AddPlayers(const std::vector<std::string>& names) {
    // Each new player becomes the current one, so the last name in the list is current afterwards.
    // A failed assertion leaves only this helper, and the test itself goes on.
    for (const std::string& n : names) ASSERT_TRUE(CreatePlayer(n.c_str())) << n;
  }
  // The roll-out panel on top: "name" for the first-name panel, else its preset and mode;
  // empty when the top screen is no panel.
  std::string Panel() const {
    UIWnd* top = Top();
    if (dynamic_cast<CEnterYourNameRollOut*>(top)) return "name";
    if (auto* panel = dynamic_cast<CExitRollOut*>(top))
      return panel->presetPath + " " + std::to_string(panel->mode);
    return "";
  }
  template <class T>
  T* Show() {
    // Ownership moves into the window tree, so the screen is fetched back from the root. The
    // result is null if something else ended up on top.
    ShowScreen(std::make_unique<T>());
    return TopAs<T>();
  }

  Font* menuFont_ = nullptr;
  std::unique_ptr<UIWnd> root_;
};

TEST_F(Screens, LoadingOpensTheGatesThenDarkensIntoTheMainMenu) {
  auto* first = Show<UIFirstMenu>();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(first->loadingBar, nullptr);
  MenuScreens().loadingProgress = 0.5f;
  Step(10);
  EXPECT_FLOAT_EQ(first->loadingBar->GetValue(), 0.5f);
  EXPECT_EQ(first->gatesTime, 0);  // nothing moves before the loading is done
  EXPECT_EQ(first->time, 0);
  MenuScreens().loadingProgress = 1.0f;
  // The gates gain 20 for each update: 49 updates give 980. The 50th ends the movement at 1001,
  // and only then does the fade start.
  Step(49);
  EXPECT_EQ(first->gatesTime, 980);
  Step(1);
  EXPECT_EQ(first->gatesTime, 1001);
  EXPECT_EQ(first->fade, 0);
  // The fade gains 4 for each update, so 63 updates give 252. The 64th completes it and puts the
  // main menu in place of this screen, after which first no longer points to a live object.
  Step(63);
  EXPECT_EQ(first->fade, 252);
  EXPECT_EQ(Top(), first);
  Step(1);
  EXPECT_NE(TopAs<UIMainMenu>(), nullptr);
  EXPECT_EQ(root_->ChildCount(), 1);
}

TEST_F(Screens, TheFirstMainMenuFadesInAndWaitsForAName) {
  auto* menu = Show<UIMainMenu>();
  // The fade falls from 255 by 4 for each update: 255 - 63 * 4 = 3. The next update stops at 0
  // instead of going negative, and the name panel waits for the one after that.
  Step(63);
  EXPECT_EQ(MenuScreens().mainMenuFade, 3);
  EXPECT_EQ(Panel(), "");
  Step(1);
  EXPECT_EQ(MenuScreens().mainMenuFade, 0);
  Step(1);
  EXPECT_EQ(Panel(), "name");
  Step(3);  // the panel covers the menu: no second one
  EXPECT_EQ(root_->ChildCount(), 2);
  // Without a player every command is ignored.
  for (const char* child : {"exit", "options", "start"}) {
    // The command goes to the menu directly, because Command() would send it to the panel on top.
    EXPECT_EQ(menu->OnCommand(menu->FindChild(child)), 1) << child;
    EXPECT_EQ(root_->ChildCount(), 2) << child;
    EXPECT_EQ(Panel(), "name") << child;
  }
}

TEST_F(Screens, MainMenuCommandsOpenTheirScreens) {
  AddPlayers({"Ann"});
  const struct {
    const char* child;
    const char* opened;  // class of the new top screen, or the panel asked for
  } cases[] = {{"options", "options"},
               {"score", "score"},
               {"help", "help"},
               {"player", "player"},
               {"exit", "data/roll/presets/exit.ini 0"},
               {"escape", "data/roll/presets/exit.ini 0"}};
  for (const auto& c : cases) {
    // Each case needs a new menu, since the command before it left another screen or a panel on
    // top.
    Show<UIMainMenu>();
    Command(c.child);
    // Stays empty when no known screen opened, so a command without effect fails its case too.
    std::string what;
    if (TopAs<UIOptionsMenu>()) what = "options";
    if (TopAs<UIScoreMenu>()) what = "score";
    if (TopAs<UIHelpMenu>()) what = "help";
    if (TopAs<UIPlayerMenu>()) what = "player";
    if (!Panel().empty()) what = Panel();
    EXPECT_EQ(what, c.opened) << c.child;
  }
}

TEST_F(Screens, TheSwitchesChooseGameTypeAndDifficulty) {
  AddPlayers({"Ann"});
  // Set before the menu is made, because the switches take their first positions from the current
  // user.
  User().gameType = GAME_PUZZLE;
  User().difficulty = DIFFICULTY_HARD;
  auto* menu = Show<UIMainMenu>();
  UIWnd* type = menu->FindChild("gametype");
  UIWnd* difficulty = menu->FindChild("difficulty");
  ASSERT_NE(type, nullptr);
  ASSERT_NE(difficulty, nullptr);
  EXPECT_EQ(type->focus, GAME_PUZZLE);
  EXPECT_EQ(difficulty->focus, DIFFICULTY_HARD);
  EXPECT_STREQ(menu->Focused()->name, "start");
  // The position of a switch is its value: moving the focus changes nothing in User() until the
  // command makes the menu read it.
  difficulty->focus = DIFFICULTY_EASY;
  EXPECT_EQ(menu->OnCommand(difficulty), 0);
  type->focus = GAME_ARCADE;
  EXPECT_EQ(menu->OnCommand(type), 0);
  EXPECT_EQ(User().difficulty, DIFFICULTY_EASY);
  EXPECT_EQ(User().gameType, GAME_ARCADE);
}

TEST_F(Screens, StartGoesToTheResumeScreenOnlyPastLevelOne) {
  AddPlayers({"Ann"});
  Show<UIMainMenu>();
  Command("start");  // top level 1: straight to the game
  EXPECT_EQ(TopAs<UIResumeMenu>(), nullptr);
  EXPECT_NE(TopAs<Game>(), nullptr);
  EXPECT_EQ(root_->ChildCount(), 1);

  // Score 420, 2 brooms and top level 7. The third number differs on purpose: the resume screen
  // offers and preselects level 7, not level 3.
  User().Record() = {420, 2, 3, 7};
  Show<UIMainMenu>();
  Command("start");
  auto* resume = TopAs<UIResumeMenu>();
  ASSERT_NE(resume, nullptr);
  EXPECT_EQ(root_->ChildCount(), 1);
  EXPECT_EQ(User().currentLevel, 7);
  EXPECT_EQ(User().brooms, 2);
  UIWnd* select = resume->FindChild("levelselect");
  ASSERT_NE(select, nullptr);
  ASSERT_EQ(select->ChildCount(), 7);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(Caption(select->Child(i)), std::to_string(i + 1));
  // The entries are levels 1 to 7, so the focus is the level minus one: 6 stands for level 7.
  EXPECT_EQ(select->focus, 6);
  EXPECT_EQ(Caption(resume->FindChild("varlevelnum")), "7");
  EXPECT_EQ(Caption(resume->FindChild("varscores")), "420");
  EXPECT_STREQ(resume->Focused()->name, "continue");
}

TEST_F(Screens, ReplayingAnEarlierLevelStartsWithoutScoreAndBrooms) {
  AddPlayers({"Ann"});
  User().Record() = {420, 2, 7, 7};
  Show<UIMainMenu>();
  Command("start");
  auto* resume = TopAs<UIResumeMenu>();
  ASSERT_NE(resume, nullptr);
  UIWnd* select = resume->FindChild("levelselect");
  select->focus = 2;  // level 3
  // Choosing a level below the top one shows a score of 0, but the record still holds 420, which
  // is why going back to level 7 below brings the score back.
  resume->OnCommand(select);
  EXPECT_EQ(User().currentLevel, 3);
  EXPECT_EQ(Caption(resume->FindChild("varlevelnum")), "3");
  EXPECT_EQ(Caption(resume->FindChild("varscores")), "0");
  select->focus = 6;
  resume->OnCommand(select);
  EXPECT_EQ(Caption(resume->FindChild("varscores")), "420");
  select->focus = 2;
  resume->OnCommand(select);
  // Only this command makes the choice final: score and brooms are cleared in the record and in
  // the running game, while the top level stays 7, so the later levels remain open.
  Command("continue");
  EXPECT_EQ(User().Record().scores, 0);
  EXPECT_EQ(User().Record().broomCount, 0);
  EXPECT_EQ(User().totalScore, 0);
  EXPECT_EQ(User().brooms, 0);
  EXPECT_EQ(User().Record().topMap, 7);
}

TEST_F(Screens, ANewGameResetsTheRecordAndSavesIt) {
  AddPlayers({"Ann"});
  User().Record() = {420, 2, 7, 7};
  Show<UIMainMenu>();
  Command("start");
  Command("startnewgame");
  EXPECT_EQ(User().currentLevel, 1);
  EXPECT_EQ(User().highestLevel, 1);
  IniFlushCache();
  // The key is built from game type and difficulty; a new player starts with arcade and medium.
  EXPECT_EQ(IniGetStdString("profiles.ini", "Ann", "ARCADE_MEDIUMTOPMAP"), "1");
}

TEST_F(Screens, ResumeBackAndEscapeLeadToANewMainMenu) {
  AddPlayers({"Ann"});
  for (const char* child : {"back", "escape"}) {
    // A top level above 1 is needed, or "start" would skip the resume screen and go straight to
    // the game.
    User().Record() = {0, 0, 5, 5};
    Show<UIMainMenu>();
    Command("start");
    ASSERT_NE(TopAs<UIResumeMenu>(), nullptr);
    Command(child);
    EXPECT_NE(TopAs<UIMainMenu>(), nullptr) << child;
    EXPECT_EQ(root_->ChildCount(), 1) << child;
  }
}

// ---- Options ----------------------------------------------------------------------------------

TEST_F(Screens, OptionsShowTheRecordAndCancelRestoresIt) {
  AddPlayers({"Ann"});
  User().soundVolume = 0.8f;
  User().musicVolume = 0.3f;
  // Passes the volumes on to the sound layer, so that the check after "escape" has real channel
  // values to compare with.
  ApplyUserInfo();
  Show<UIMainMenu>();
  Command("options");
  auto* options = TopAs<UIOptionsMenu>();
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(root_->ChildCount(), 2);  // on top of the main menu
  // The captions show volumes in tenths: 0.8 reads as 8 and 0.3 as 3.
  EXPECT_EQ(Caption(options->FindChild("varsound")), "8");
  EXPECT_EQ(Caption(options->FindChild("varmusic")), "3");
  EXPECT_EQ(options->FindChild("bubbles")->focus, 0);  // style 2
  EXPECT_EQ(options->FindChild("scrmode")->focus, 1);  // full screen
  EXPECT_EQ(options->FindChild("strscrmode")->select, 2);
  EXPECT_EQ(options->previewY, IniGetInt("data/options.ini", "bubbles", "y") - 3);
  EXPECT_EQ(options->preview[0], Resources().pieceStyle[1][1]);

  UIWnd* sound = options->FindChild("sound");
  sound->SetValue(0.2f);
  options->OnCommand(sound);
  // The slider takes effect at once, before "ok", so that the player can hear the choice.
  // Cancelling therefore has to undo it actively.
  EXPECT_FLOAT_EQ(ChannelVolume(0), 0.2f);
  EXPECT_EQ(Caption(options->FindChild("varsound")), "2");
  UIWnd* music = options->FindChild("music");
  music->SetValue(0.0f);
  options->OnCommand(music);
  EXPECT_FLOAT_EQ(ChannelVolume(1), 0.0f);
  UIWnd* mode = options->FindChild("scrmode");
  mode->focus = 0;
  options->OnCommand(mode);
  EXPECT_EQ(grGetFullScreen() & 1, 0);  // at once
  UIWnd* style = options->FindChild("bubbles");
  // The switch runs against the style numbers: focus 0 is style 2 and focus 1 is style 1.
  // pieceStyle is indexed by style minus one, so the preview moves from pieceStyle[1] to
  // pieceStyle[0].
  style->focus = 1;
  options->OnCommand(style);
  EXPECT_EQ(User().bubbles, 1);
  EXPECT_EQ(options->preview[0], Resources().pieceStyle[0][1]);

  // Read after the changes and just before "escape", so the comparison shows that cancelling
  // itself writes nothing to the file.
  const std::string before = menus_test::ReadFile("profiles.ini");
  Command("escape");
  EXPECT_NE(TopAs<UIMainMenu>(), nullptr);
  EXPECT_FLOAT_EQ(ChannelVolume(0), 0.8f);
  EXPECT_EQ(grGetFullScreen() & 1, 1);
  EXPECT_EQ(User().bubbles, 2);
  EXPECT_EQ(menus_test::ReadFile("profiles.ini"), before);  // nothing stored
}

// With a sound device (no output, no thread), so the music really plays and stops.
class ScreensWithSound : public Screens {
 protected:
  void SetUp() override {
    SoundDeviceOptions quiet;
    quiet.openOutput = false;
    quiet.serviceThread = false;
    quiet.deviceWithoutOutput = true;
    SoundShutdown();  // a clean library: no music left from a case without the device
    // The music checks mean nothing without a device, so a failure here is fatal and googletest
    // skips the test body.
    ASSERT_TRUE(sndInitWith(quiet));
    Screens::SetUp();
  }
  // Both parts are needed: there may be no current music at all, and a current one may have been
  // stopped.
  static bool MusicPlaying() { return CurrentMusic() && SoundIsPlaying(CurrentMusic()); }
};

TEST_F(ScreensWithSound, CancellingOptionsRestoresTheMusicAsItWas) {
  AddPlayers({"Ann"});
  for (const bool playingAtOpen : {true, false}) {
    Show<UIMainMenu>();  // starts the menu music
    ASSERT_TRUE(MusicPlaying());
    if (!playingAtOpen) StopMusic();
    Command("options");
    auto* options = TopAs<UIOptionsMenu>();
    ASSERT_NE(options, nullptr);
    UIWnd* music = options->FindChild("music");
    music->SetValue(0.0f);
    options->OnCommand(music);
    EXPECT_FALSE(MusicPlaying()) << "a music volume of 0 stops the music at once";
    // Raising the volume from 0 starts the music in both passes, even where it was stopped before
    // the screen opened. The second pass therefore has playing music that "escape" must stop
    // again.
    music->SetValue(0.5f);
    options->OnCommand(music);
    EXPECT_TRUE(MusicPlaying());
    // The slider still shows 0.5: the music that was stopped when the screen opened stays
    // stopped, whatever the slider says.
    Command("escape");
    EXPECT_EQ(MusicPlaying(), playingAtOpen);
    EXPECT_FLOAT_EQ(ChannelVolume(1), User().musicVolume);
  }
}

TEST_F(Screens, OptionsOkStoresTheControls) {
  AddPlayers({"Ann"});
  Show<UIMainMenu>();
  Command("options");
  auto* options = TopAs<UIOptionsMenu>();
  ASSERT_NE(options, nullptr);
  // The sliders are set without sending their commands, so the stored values show that "ok" reads
  // the controls itself.
  options->FindChild("sound")->SetValue(0.5f);
  options->FindChild("music")->SetValue(0.25f);
  UIWnd* mode = options->FindChild("scrmode");
  mode->focus = 0;
  options->OnCommand(mode);
  UIWnd* style = options->FindChild("bubbles");
  style->focus = 1;
  options->OnCommand(style);
  Command("ok");
  EXPECT_NE(TopAs<UIMainMenu>(), nullptr);
  IniFlushCache();
  EXPECT_EQ(IniGetStdString("profiles.ini", "Ann", "MAIN_SOUNDVOLUME"), "0.500000");
  EXPECT_EQ(IniGetStdString("profiles.ini", "Ann", "MAIN_MUSICVOLUME"), "0.250000");
  EXPECT_EQ(IniGetStdString("profiles.ini", "Ann", "MAIN_SCREENMODE"), "0");
  EXPECT_EQ(IniGetStdString("profiles.ini", "Ann", "MAIN_BUBBLES"), "1");
  // The chosen style has to reach the pieces the game draws with as well as the profile.
  EXPECT_EQ(Resources().piece[1], Resources().pieceStyle[0][1]);
  EXPECT_EQ(grGetFullScreen() & 1, 0);
}

// ---- Player list ------------------------------------------------------------------------------

std::vector<std::string> RowNames(const UIPlayerMenu* menu) {
  // Only the rows in view are listed, top first, so six players give four names.
  std::vector<std::string> names;
  for (const UIWnd* row : menu->rows) names.push_back(Caption(row));
  return names;
}

TEST_F(Screens, ThePlayerListScrollsFourRowsAtATime) {
  AddPlayers({"A", "B", "C", "D", "E", "F"});
  auto* list = Show<UIPlayerMenu>();
  // The newest player comes first. "down" and "up" move the view by one row, so with six players
  // and four rows the offsets run from 0 to 6 - 4 = 2, where "down" is disabled.
  EXPECT_EQ(RowNames(list), (std::vector<std::string>{"F", "E", "D", "C"}));
  EXPECT_EQ(list->FindChild("up")->state, UISTATE_DISABLED);
  EXPECT_EQ(list->FindChild("down")->state, UISTATE_NORMAL);
  EXPECT_EQ(MenuScreens().playerListScroll, 0);
  EXPECT_EQ(list->rows.front()->select, 1);  // the current player's row
  Command("down");
  // Scrolling builds a new list screen, so the old pointer cannot be used any more.
  list = TopAs<UIPlayerMenu>();
  EXPECT_EQ(RowNames(list), (std::vector<std::string>{"E", "D", "C", "B"}));
  Command("down");
  list = TopAs<UIPlayerMenu>();
  EXPECT_EQ(RowNames(list), (std::vector<std::string>{"D", "C", "B", "A"}));
  EXPECT_EQ(list->FindChild("down")->state, UISTATE_DISABLED);
  EXPECT_EQ(list->FindChild("up")->state, UISTATE_NORMAL);
  Command("up");
  EXPECT_EQ(RowNames(TopAs<UIPlayerMenu>()), (std::vector<std::string>{"E", "D", "C", "B"}));
  EXPECT_EQ(root_->ChildCount(), 1);
}

TEST_F(Screens, AnEarlyCurrentPlayerIsScrolledIntoView) {
  AddPlayers({"A", "B", "C", "D", "E", "F"});
  LoadUserInfo("B");
  auto* list = Show<UIPlayerMenu>();
  // B is fifth from the top, one row below the first view. An offset of 1 would already show it,
  // but the list opens at 2, the last possible offset.
  EXPECT_EQ(RowNames(list), (std::vector<std::string>{"D", "C", "B", "A"}));
}

TEST_F(Screens, NewNamesAreRefusedWithTheirPanel) {
  AddPlayers({"Ann"});
  // Names become section names in profiles.ini, which is why brackets and equal signs are refused
  // along with blank names and a leading space. The comparison ignores case, so "aNN" meets Ann
  // and "main" meets the MAIN section.
  const struct {
    const char* typed;
    const char* panel;
  } cases[] = {{"   ", "wrongname"},  {"", "wrongname"},    {"a[b", "wrongname"},
               {"x=y", "wrongname"},  {" Bo", "wrongname"}, {"aNN", "nameexists"},
               {"main", "nameexists"}};
  for (const auto& c : cases) {
    // The refusal leaves its panel on top, so every case starts from a new list.
    auto* list = Show<UIPlayerMenu>();
    list->editField->SetText(c.typed);
    const std::string before = menus_test::ReadFile("profiles.ini");
    Command("new");
    EXPECT_EQ(Panel(), std::string("data/roll/presets/") + c.panel + ".ini 0") << c.typed;
    EXPECT_EQ(menus_test::ReadFile("profiles.ini"), before) << c.typed;
    EXPECT_STREQ(User().currentPlayer, "Ann");
  }
}

TEST_F(Screens, ThirtyPlayersFillTheFile) {
  for (int i = 0; i < 30; ++i) AddPlayers({"p" + std::to_string(i)});
  auto* list = Show<UIPlayerMenu>();
  // The name is valid and not taken, so only the number of players can refuse it. The command
  // comes from "edit" here instead of "new" and goes through the same check.
  list->editField->SetText("newcomer");
  Command("edit");
  EXPECT_EQ(Panel(), "data/roll/presets/maxplayers.ini 0");
  EXPECT_FALSE(PlayerExists("newcomer"));
}

TEST_F(Screens, ANewPlayerBecomesTheCurrentOne) {
  AddPlayers({"Ann"});
  // Differs from the value a new player gets, so the check below can tell a fresh record from
  // Ann's settings carried over.
  User().gameType = GAME_PUZZLE;
  auto* list = Show<UIPlayerMenu>();
  EXPECT_EQ(static_cast<UIEditIE*>(list->editField)->maxLength, 10);
  list->editField->SetText("Bo");
  Command("new");
  EXPECT_STREQ(User().currentPlayer, "Bo");
  EXPECT_EQ(User().gameType, GAME_ARCADE);  // a fresh record
  EXPECT_TRUE(PlayerExists("Bo"));
  EXPECT_EQ(MenuScreens().welcomeText, "Welcome to the teahouse, Bo!");
  EXPECT_EQ(RowNames(TopAs<UIPlayerMenu>()), (std::vector<std::string>{"Bo", "Ann"}));
}

TEST_F(Screens, ARowSwitchesPlayerWhateverItIsCalled) {
  // These players are named like the list's own commands. A row has to be recognised by its widget
  // and not by its text, or choosing this player would delete one.
  AddPlayers({"delete", "new"});
  auto* list = Show<UIPlayerMenu>();
  ASSERT_EQ(RowNames(list), (std::vector<std::string>{"new", "delete"}));
  User().bubbles = 1;  // a change of "new" that the switch saves
  // Passed directly, because a search for "delete" by name could find the button instead of the
  // row.
  list->OnCommand(list->rows[1]);
  EXPECT_STREQ(User().currentPlayer, "delete");
  EXPECT_TRUE(PlayerExists("delete"));
  EXPECT_TRUE(PlayerExists("new"));
  IniFlushCache();
  EXPECT_EQ(IniGetStdString("profiles.ini", "new", "MAIN_BUBBLES"), "1");
}

TEST_F(Screens, DeletingPlayersDownToNone) {
  AddPlayers({"Ann", "Bo"});
  Show<UIPlayerMenu>();
  Command("delete");  // Bo, the current player: Ann (section 1) follows
  EXPECT_STREQ(User().currentPlayer, "Ann");
  EXPECT_FALSE(PlayerExists("Bo"));
  EXPECT_EQ(MenuScreens().welcomeText, "Welcome to the teahouse, Ann!");
  // A change that is not yet saved. Deleting the last player must drop it: writing it out would
  // bring the section back, and the value returns to 2 below.
  User().bubbles = 1;
  Command("delete");
  // The last player is gone for good: no section comes back, no greeting stays.
  EXPECT_STREQ(User().currentPlayer, "");
  // The MAIN section counts as a profile, so 1 means that no player is left.
  EXPECT_EQ(ProfileCount(), 1);
  EXPECT_FALSE(PlayerExists("Ann"));
  EXPECT_EQ(MenuScreens().welcomeText, "");
  EXPECT_EQ(User().bubbles, 2);
  IniFlushCache();
  EXPECT_EQ(IniGetStdString("profiles.ini", "MAIN", "MAIN_PLAYER"), "");
}

TEST_F(Screens, PlayerListBackGoesToANewMainMenu) {
  AddPlayers({"Ann"});
  Show<UIMainMenu>();
  Command("player");
  ASSERT_EQ(root_->ChildCount(), 2);
  MenuScreens().playerListScroll = 3;
  Command("back");
  EXPECT_NE(TopAs<UIMainMenu>(), nullptr);
  EXPECT_EQ(root_->ChildCount(), 1);
  EXPECT_EQ(MenuScreens().playerListScroll, -1);
}

// ---- Help and scores ------------------------------------------------------------------------

TEST_F(Screens, HelpOpensOnPageOneOfEightAndTurnsPages) {
  AddPlayers({"Ann"});
  Show<UIMainMenu>();
  Command("help");
  auto* help = TopAs<UIHelpMenu>();
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->page, 0);
  UIWnd* selector = help->FindChild("arrow");
  ASSERT_NE(selector, nullptr);
  ASSERT_EQ(selector->ChildCount(), 8);
  EXPECT_EQ(selector->focus, 0);
  // Pages count from 0 in the code and from 1 in the captions, so page 0 reads "Page 1 of 8".
  EXPECT_EQ(Caption(selector->Child(0)), "Page 1 of 8");
  EXPECT_EQ(Caption(selector->Child(7)), "Page 8 of 8");
  EXPECT_EQ(help->Focused(), selector);
  EXPECT_NE(help->FindChild("line10"), nullptr);
  selector->focus = 1;
  help->OnCommand(selector);
  // Turning a page puts a new help screen in place of the old one. The count of 2 below shows that
  // it was not stacked on top.
  help = TopAs<UIHelpMenu>();
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->page, 1);
  EXPECT_EQ(help->FindChild("arrow")->focus, 1);
  EXPECT_EQ(root_->ChildCount(), 2);
  Command("back");
  EXPECT_NE(TopAs<UIMainMenu>(), nullptr);
}

TEST_F(Screens, EveryHelpPageHasItsChildrenAndText) {
  // One list for each page, in page order, with a sample of the children that the page must have.
  const std::vector<std::vector<const char*>> sections = {{"img1", "img2", "line1", "line10"},
                                                          {"img1", "img2", "line1", "line10"},
                                                          {"line1", "line10"},
                                                          {"line1", "line10"},
                                                          {"x2", "bomb2", "random1", "move2"},
                                                          {"title", "broom1", "lock6"},
                                                          {"title", "lock21", "lock27", "trash5"},
                                                          {"line1", "line10"}};
  for (int page = 0; page < 8; ++page) {
    UIHelpMenu help(page);
    for (const char* s : sections[size_t(page)]) {
      UIWnd* w = help.FindChild(s);
      ASSERT_NE(w, nullptr) << page << " " << s;
      EXPECT_EQ(w->state, UISTATE_DISABLED);
    }
    // Pages 0 to 3 and 7 are checked through "line1". Pages 4 to 6 have no such entry here, so the
    // second name in their list is used: "bomb2", "broom1" and "lock21".
    EXPECT_FALSE(
        Caption(help.FindChild(page < 4 || page == 7 ? "line1" : sections[size_t(page)][1]))
            .empty())
        << page;
  }
}

TEST_F(Screens, HelpAnimationCountersStepWithTheirPeriods) {
  UIHelpMenu help(4);
  // Four updates make 100 ms, the period of frameA and frameC. frameB needs 1000 ms and has not
  // moved yet.
  for (int i = 0; i < 4; ++i) help.Update(25);
  EXPECT_EQ(help.frameA, 1);
  EXPECT_EQ(help.frameC, 1);
  EXPECT_EQ(help.frameB, 0);
  for (int i = 0; i < 36; ++i) help.Update(25);  // 1000 ms
  // frameA runs through the eight values 0 to 7, so 10 steps leave it at 10 - 8 = 2, while frameC
  // simply counts to 10.
  EXPECT_EQ(help.frameA, 2);                     // 10 steps, after 7 back to 0
  EXPECT_EQ(help.frameB, 1);
  EXPECT_EQ(help.frameC, 10);
}

std::vector<std::string> ScoreRows(UIScoreMenu* menu, const char* part) {
  // The cells of a column share one name, so FindChild could not give them all. Going through the
  // children keeps them in rank order.
  std::vector<std::string> rows;
  for (int i = 0; i < menu->ChildCount(); ++i)
    if (std::strcmp(menu->Child(i)->name, part) == 0) rows.push_back(Caption(menu->Child(i)));
  return rows;
}

TEST_F(Screens, ScoreTableRanksPlayersAmongTheBuiltInNames) {
  AddPlayers({"Ann", "Bo"});
  const int tie = IniGetInt("data/plist.ini", "player3", "score");
  User().Record().scores = tie;
  // The ranking works from the stored profiles, so the score has to be saved before the table
  // opens.
  SaveUserInfo("Bo");
  auto* table = static_cast<UIScoreMenu*>(OpenOnTop(OpenScores(-1, false)));
  ASSERT_NE(table, nullptr);
  const std::vector<std::string> names = ScoreRows(table, "name");
  ASSERT_EQ(names.size(), 10u);
  EXPECT_EQ(names[0], IniGetStdString("data/plist.ini", "player1", "name"));
  EXPECT_EQ(names[2], "Bo");  // a tie ranks the player first
  EXPECT_EQ(names[3], IniGetStdString("data/plist.ini", "player3", "name"));
  const std::vector<std::string> numbers = ScoreRows(table, "number");
  for (int r = 0; r < 10; ++r) EXPECT_EQ(numbers[size_t(r)], std::to_string(r + 1) + ".");
  // Bo takes rank 3 and moves the built-in names from the third on down by one, so the ninth ends
  // in row ten and the tenth drops out.
  EXPECT_EQ(names[9], IniGetStdString("data/plist.ini", "player9", "name"));  // Ann scored 0
  for (int i = 0; i < table->ChildCount(); ++i) {
    UIWnd* w = table->Child(i);
    if (Caption(w) == "Bo") {
      // Marks the row of a player, as opposed to a built-in name.
      EXPECT_EQ(w->select, 2);
    }
  }
  EXPECT_EQ(table->FindChild("gametype")->focus, GAME_ARCADE);
}

TEST_F(Screens, ManySectionsLeaveRoomForFewerBuiltInNames) {
  // Sections and built-in names share 30 places. With 24 players there are 25 sections, which
  // leaves 5 places for names 6 to 10; 28 players leave 1, and 29 or more leave none. The lowest
  // built-in names are the ones kept.
  const struct {
    int players;  // sections are players + MAIN
    std::vector<int> builtIn;
  } cases[] = {{24, {6, 7, 8, 9, 10}}, {28, {10}}, {29, {}}, {40, {}}};
  for (const auto& c : cases) {
    std::string file = "[MAIN]\r\nMAIN_PLAYER=p0\r\n";
    for (int i = 0; i < c.players; ++i) file += "[p" + std::to_string(i) + "]\r\n";
    menus_test::WriteFile("profiles.ini", file);
    // The file was written past the ini layer, so what the previous case left in the cache has to
    // go first.
    IniFlushCache();
    std::vector<ScoreEntry> entries = RankScores(GAME_ARCADE);
    ASSERT_EQ(entries.size(), size_t(c.players) + c.builtIn.size()) << c.players;
    std::vector<std::string> want;
    for (int k : c.builtIn)
      want.push_back(
          IniGetStdString("data/plist.ini", ("player" + std::to_string(k)).c_str(), "name"));
    std::vector<std::string> got;
    // The sections hold no scores, so all players have 0 and this filter leaves just the built-in
    // names.
    for (const ScoreEntry& e : entries)
      if (e.score > 0) got.push_back(e.name);
    EXPECT_EQ(got, want) << c.players;      // ranked, highest first
    UIScoreMenu table(GAME_ARCADE, false);  // never past its table, whatever the count
    const std::vector<std::string> numbers = ScoreRows(&table, "number");
    const std::vector<std::string> names = ScoreRows(&table, "name");
    ASSERT_EQ(numbers.size(), 10u);
    for (size_t r = 0; r < 10; ++r) {
      // Rows without a score to show keep their rank number.
      EXPECT_EQ(numbers[r], std::to_string(r + 1) + ".");
      EXPECT_EQ(names[r], r < want.size() ? want[r] : "") << c.players << " row " << r;
    }
  }
}

TEST_F(Screens, ScoreBackAfterAGameLeadsToANewMainMenu) {
  AddPlayers({"Ann"});
  // The true marks a table shown after a game. There is no menu below to return to, so "back" has
  // to create one.
  ShowScreen(OpenScores(GAME_PUZZLE, true));
  EXPECT_EQ(TopAs<UIScoreMenu>()->FindChild("gametype")->focus, GAME_PUZZLE);
  Command("back");
  EXPECT_NE(TopAs<UIMainMenu>(), nullptr);
  EXPECT_EQ(root_->ChildCount(), 1);
  // From a menu it returns to the screen below.
  OpenOnTop(OpenScores(-1, false));
  UIWnd* selector = Top()->FindChild("gametype");
  selector->focus = 1;
  // The table for the other game type is fetched from the top again, and "escape" then still finds
  // the main menu below it.
  Top()->OnCommand(selector);
  EXPECT_EQ(TopAs<UIScoreMenu>()->gameType, GAME_PUZZLE);
  Command("escape");
  EXPECT_NE(TopAs<UIMainMenu>(), nullptr);
}

// ---- Pause and closing screens --------------------------------------------------------------

TEST_F(Screens, PauseMenuCommands) {
  AddPlayers({"Ann"});
  const struct {
    const char* child;
    const char* result;
  } cases[] = {{"resume", "closed"},
               {"escape", "closed"},
               {"exit", "data/roll/presets/exit.ini 0"},
               {"abort", "data/roll/presets/abort.ini 1"},
               {"options", "options"},
               {"score", "score"},
               {"help", "help"}};
  for (const auto& c : cases) {
    Show<UIMainMenu>();  // stands for the game screen below
    OpenOnTop(std::make_unique<UIGameMenu>());
    EXPECT_STREQ(Top()->Focused()->name, "resume");
    Command(c.child);
    std::string what;
    // The main menu can be on top only if the pause menu has gone, so it counts as closed.
    if (TopAs<UIMainMenu>()) what = "closed";
    if (TopAs<UIOptionsMenu>()) what = "options";
    if (TopAs<UIScoreMenu>()) what = "score";
    if (TopAs<UIHelpMenu>()) what = "help";
    if (!Panel().empty()) what = Panel();
    EXPECT_EQ(what, c.result) << c.child;
  }
}

TEST_F(Screens, TheClosingScreenFadesInStaysAndEnds) {
  auto* last = Show<UILastMenu>();
  Step(63);
  EXPECT_EQ(last->fade, 3);
  Step(1);
  EXPECT_EQ(last->fade, 0);
  EXPECT_EQ(last->timer, 0);
  // The timer starts once the fade has reached 0: 59 updates of 25 ms give 1475, and the 60th
  // reaches 1500 and removes the screen, leaving the root empty.
  Step(59);
  EXPECT_EQ(last->timer, 1475);
  Step(1);
  EXPECT_EQ(root_->ChildCount(), 0);
}

TEST_F(Screens, TheClosingScreenKeepsItsLayoutsFont) {
  auto* last = Show<UILastMenu>();
  ASSERT_NE(last->layoutFont.get(), nullptr);
  last->Draw();  // joining the root took the font away; the caption needs it
  EXPECT_EQ(last->font, last->layoutFont.get());
  EXPECT_FALSE(Caption(last).empty());
}

TEST_F(Screens, AKeyEndsTheClosingScreenAtTheNextUpdate) {
  auto* last = Show<UILastMenu>();
  Step(1);
  // The key only moves the screen to its end state, fade 0 and timer 1500. Removal waits for the
  // next update, so the screen is still alive when its key handler returns.
  last->OnKeyDown(32, 0);
  EXPECT_EQ(last->timer, 1500);
  EXPECT_EQ(last->fade, 0);
  Step(1);
  EXPECT_EQ(root_->ChildCount(), 0);
}

// ---- Greeting -------------------------------------------------------------------------------

TEST(WelcomeText, OnlyOneStringDirectiveIsFilledIn) {
  // The name is filled in only if the format has a single plain %s; %% becomes one percent sign.
  // With a second %s, another directive, a width or a lone % at the end, the text comes back
  // unchanged, so a format never asks for an argument that was not passed.
  const struct {
    const char* format;
    const char* want;
  } cases[] = {
      {"Hello, %s!", "Hello, Mei!"},
      {"%s", "Mei"},
      {"100%% %s", "100% Mei"},
      {"Hello", "Hello"},
      {"%s and %s", "%s and %s"},
      {"%d %s", "%d %s"},
      {"%n%s", "%n%s"},
      {"%s %", "%s %"},
      {"%08s", "%08s"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatWelcome(c.format, "Mei"), c.want) << c.format;
}

}  // namespace
