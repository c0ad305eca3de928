// The game screen around the level driver: the window tree, its input, the sounds, pointer
// pictures, panels and commands it turns the rules' events into, and its drawing. Each test
// runs in a folder of its own whose data/ is this build's generated tree.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/log.h"
#include "content/panel_hooks.h"
#include "content/resources.h"
#include "content/tutorial.h"
#include "game/board_draw.h"
#include "game/driver.h"
#include "game/game.h"
#include "game/panels.h"
#include "game/rules.h"
#include "game/screen_hooks.h"
#include "game/session.h"
#include "gfx/display.h"
#include "gfx/draw.h"
#include "gfx/font.h"
#include "gfx/sprite.h"
#include "gfx/state.h"
#include "res/ini.h"
#include "tests/support/data_dir.h"
#include "tests/support/golden.h"
#include "ui/wnd.h"

namespace fs = std::filesystem;

namespace {

// Holds a whole game screen under a bare root window and records what the screen sends through its
// hooks, so that tests can act through input and check sounds, pointer pictures and stored
// records.
class GameScreen : public ::testing::Test {
 protected:
  // The folder comes first because the data and the log are opened by relative paths. The hooks
  // are in place before a screen exists, so nothing it reports at its start is lost.
  void SetUp() override {
    folder_ = std::make_unique<testsupport::DataTreeFolder>("teahouse-screen", TEAHOUSE_BINARY_DIR);
    LogReset();
    IniFlushCache();
    grReset();
    grInit(640, 480, 16, 0, nullptr);
    LoadGameResources();
    menuFont_ = LoadFont("data/menu_font_n.tga");
    // The UI gets a bare pointer while menuFont_ keeps the font alive, so TearDown takes the
    // pointer back before it releases the font.
    UISetMenuFont(menuFont_.get());
    ResetSession();
    ResetGameScreenHooks();
    GameScreenHooks& hooks = GetGameScreenHooks();
    hooks.onSound = [this](const char* name, bool play) {
      sounds_.push_back((play ? "+" : "-") + std::string(name));
    };
    hooks.setCursor = [this](int picture) { cursors_.push_back(picture); };
    // The menus are empty windows with a name; the tests need to see which one was opened, not
    // what it shows.
    hooks.mainMenu = [] {
      auto menu = std::make_unique<UIWnd>();
      menu->SetName("mainmenu");
      return menu;
    };
    hooks.gameMenu = [this] {
      ++gameMenus_;
      auto menu = std::make_unique<UIWnd>();
      menu->SetName("gamemenu");
      return menu;
    };
    hooks.storeRecord = [this](const PlayerRecord& r, int, int) { stored_.push_back(r); };
    RegisterPanelHooks(GetPanelHooks());
    root_ = std::make_unique<UIWnd>();
  }
  // Undoes SetUp from the top down. The window tree goes first, because a closing screen still
  // stops its sounds through the hooks and these write into this object.
  void TearDown() override {
    root_.reset();
    ResetGameScreenHooks();
    ResetPanelHooks();
    UISetMenuFont(nullptr);
    menuFont_.reset();
    ReleaseGameResources();
    grDone();
    grReset();
    IniFlushCache();
    LogReset();
    folder_.reset();
  }

  // Starts a level the way a stored record would, with the current and highest level equal. The
  // tutorial flag is set after BeginGame and before CreateGame, so the new screen finds the value
  // the test wants. The returned pointer belongs to the tree and is good until the screen is
  // replaced; after a command has run, ask CurrentGame() again.
  Game* Start(int level, int type = GAME_ARCADE, bool tutorial = false) {
    PlayerRecord record;
    record.currentLevel = record.highestLevel = level;
    BeginGame(type, DIFFICULTY_NORMAL, record);
    Session().state.tutorialPassed = !tutorial;
    root_->AddChild(CreateGame());
    return CurrentGame();
  }
  GameState& G() { return Session().state; }
  // One frame of the shell: an update step, then the drawing.
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) {
      root_->Update(25);
      root_->Draw();
    }
  }
  // Steps until the board waits for the player.
  void PlayUntilReady() {
    // 3000 steps are 75 seconds of game time. The state is tested before stepping, so a board
    // already at rest is not moved on. FAIL leaves this helper but not the test that called it.
    for (int i = 0; i < 3000; ++i) {
      const GameState& g = G();
      if (g.PlayBegun() && g.settled && !g.falling && !g.removing && !g.board.swapping) return;
      Step();
    }
    FAIL() << "the board never came to rest";
  }
  // Press and release come with no step between them, so a key sent this way is never held across
  // an update.
  void Key(int key) {
    root_->OnKeyDown(key, 0);
    root_->OnKeyUp(key, 0);
  }
  void Move(int column, int row) {
    const Point p = CellPoint(G(), column, row);
    root_->OnMouseMove(0, UIPackPos(p.x - 4, p.y));
  }
  void Press(int column, int row) {
    const Point p = CellPoint(G(), column, row);
    root_->OnKeyDown(kKeyLeftButton, UIPackPos(p.x, p.y));
  }
  void Release(int column, int row) {
    const Point p = CellPoint(G(), column, row);
    root_->OnKeyUp(kKeyLeftButton, UIPackPos(p.x, p.y));
  }
  void Click(int column, int row) {
    Move(column, row);
    Press(column, row);
    Release(column, row);
  }
  // The sign is part of the event, so "+elem_select" counts the starts and not the stops.
  int Count(const std::string& event) const {
    int n = 0;
    for (const std::string& s : sounds_) n += s == event;
    return n;
  }
  // The last event about `name` ("+name" played or "-name" stopped), or "".
  std::string Last(const std::string& name) const {
    for (auto it = sounds_.rbegin(); it != sounds_.rend(); ++it)
      if (it->substr(1) == name) return *it;
    return "";
  }
  // Reads the log of the current folder; a log that was never written gives an empty string.
  std::string ReadLog() const {
    std::ifstream in("gerr.log");
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
  }
  // A playable cell with a piece, no lock and no bonus, whose right neighbour is the same.
  CellPos PlainPair() {
    const Board& b = G().board;
    // The two pieces may differ; "the same" means that the neighbour is just as plain. The column
    // stops one short of the edge so that a right neighbour exists. When no pair is found the
    // position is unset, which callers have to check before using it.
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c + 1 < kColumns; ++c) {
        const Cell& a = b.CellAt(c, r);
        const Cell& n = b.CellAt(c + 1, r);
        if (IsPlayable(a) && IsPlayable(n) && a.piece && n.piece && !a.lock && !n.lock &&
            a.bonus == BONUS_NONE && n.bonus == BONUS_NONE)
          return {c, r};
      }
    return {};
  }

  std::unique_ptr<testsupport::DataTreeFolder> folder_;
  FontRef menuFont_;
  std::unique_ptr<UIWnd> root_;
  std::vector<std::string> sounds_;
  std::vector<int> cursors_;
  std::vector<PlayerRecord> stored_;
  int gameMenus_ = 0;
};

TEST_F(GameScreen, TheTutorialHoldsTheCounterUntilAKeyOtherThanEscape) {
  Game* game = Start(1, GAME_ARCADE, true);
  ASSERT_NE(game, nullptr);
  ASSERT_FALSE(game->LoadFailed());
  // Five seconds of game time, enough for a running counter to lose several units.
  Step(200);
  ASSERT_NE(game->Tutorial(), nullptr);
  EXPECT_EQ(G().levelCounter, G().levelLimit) << "the counter waits for the first key";
  EXPECT_EQ(game->timeDisplay.seconds, G().levelLimit - 1);
  EXPECT_TRUE(G().PlayBegun()) << "no intro and no go panel on the tutorial";

  Key(kKeyEscape);
  EXPECT_TRUE(game->Tutorial()->visible) << "Escape does not hide the note";
  EXPECT_EQ(gameMenus_, 1) << "Escape opens the in-game menu";
  // The menu has to leave the tree so that the next key goes to the game and not to the menu.
  root_->RemoveChild(root_->FindChild("gamemenu"));

  Key(kKeyRight);
  EXPECT_FALSE(game->Tutorial()->visible);
  EXPECT_TRUE(G().tutorialPassed);
  // One unit takes 41 steps, so 100 steps are enough for the counter to fall.
  Step(100);
  EXPECT_LT(G().levelCounter, G().levelLimit) << "the counter runs once the note is gone";

  // The same level again in this run: the level-start sequence, no note.
  game->Command(1);
  Step();
  // The restart replaced the screen during the step, so the old pointer must not be used any more.
  Game* again = CurrentGame();
  ASSERT_NE(again, nullptr);
  Step(5);
  EXPECT_EQ(again->Tutorial(), nullptr);
  EXPECT_FALSE(G().introDone);
}

TEST_F(GameScreen, TheTutorialPlacesItsLines) {
  CTutorial note(130, 90, 300, 50);
  UIWnd* line3 = note.FindChild("line3");
  ASSERT_NE(line3, nullptr);
  // The line stands 5 pixels right of and 45 below the place given to the note: 130 + 5 and 90 +
  // 45.
  EXPECT_EQ(line3->x, 135);
  EXPECT_EQ(line3->y, 135);
  EXPECT_EQ(line3->xalign, -1);
  EXPECT_EQ(line3->state, UISTATE_DISABLED);
  EXPECT_GT(line3->TextLength(), 0) << "the line has its translated text";
  for (const char* name : {"line1", "line2", "line4"}) EXPECT_NE(note.FindChild(name), nullptr);
}

// A second click neither drops the selection nor starts a swap; it just plays the sound once more,
// which makes two.
TEST_F(GameScreen, APressOnTheSelectedPieceKeepsItAndPlaysTheSelectSound) {
  Start(3);
  PlayUntilReady();
  const CellPos at = PlainPair();
  ASSERT_TRUE(at.IsSet());
  Click(at.column, at.row);
  ASSERT_TRUE(G().hasSelection);
  EXPECT_EQ(Count("+elem_select"), 1);
  Click(at.column, at.row);
  EXPECT_TRUE(G().hasSelection);
  EXPECT_EQ(G().selected, at);
  EXPECT_EQ(Count("+elem_select"), 2);
}

// No release is sent between the press and the second move, so entering the neighbour's cell alone
// has to start the swap.
TEST_F(GameScreen, DraggingTheSelectedPieceOntoItsNeighbourSwapsThem) {
  Start(3);
  PlayUntilReady();
  const CellPos at = PlainPair();
  ASSERT_TRUE(at.IsSet());
  Move(at.column, at.row);
  Press(at.column, at.row);
  ASSERT_TRUE(G().hasSelection);
  Move(at.column + 1, at.row);  // the button is still down
  EXPECT_TRUE(G().board.swapping);
  EXPECT_EQ(Count("+elem_exchange"), 1);
}

// The key moves the cursor before any step has run. Fourteen steps later it has not moved again,
// and the fifteenth, after 375 ms, repeats the move. The last 30 steps cover two more such
// periods, so a repeat that outlived the release would show.
TEST_F(GameScreen, AHeldArrowMovesAtOnceAndEveryFifteenSteps) {
  Start(3);
  PlayUntilReady();
  const CellPos start = G().cursor;
  root_->OnKeyDown(kKeyRight, 0);
  const CellPos first = G().cursor;
  EXPECT_NE(first, start);
  Step(14);
  EXPECT_EQ(G().cursor, first);
  Step();
  EXPECT_NE(G().cursor, first);
  root_->OnKeyUp(kKeyRight, 0);
  const CellPos released = G().cursor;
  Step(30);
  EXPECT_EQ(G().cursor, released);
}

TEST_F(GameScreen, WithAPieceSelectedAnArrowSwapsInsteadOfMoving) {
  Start(3);
  PlayUntilReady();
  const CellPos at = PlainPair();
  ASSERT_TRUE(at.IsSet());
  Click(at.column, at.row);
  ASSERT_TRUE(G().hasSelection);
  // The arrow stands for a click on the neighbour, so the swap has to run from the selected cell
  // to the one on its right.
  Key(kKeyRight);
  EXPECT_TRUE(G().board.swapping);
  EXPECT_EQ(G().board.swapFrom, at);
  EXPECT_EQ(G().board.swapTo, (CellPos{at.column + 1, at.row}));
  EXPECT_EQ(Count("+elem_exchange"), 1);
}

TEST_F(GameScreen, EscapeDuringASwapStillReachesTheMenu) {
  Start(3);
  PlayUntilReady();
  const CellPos at = PlainPair();
  ASSERT_TRUE(at.IsSet());
  Click(at.column, at.row);
  Click(at.column + 1, at.row);
  ASSERT_TRUE(G().board.swapping);
  // No step has run since the second click, so the swap is still under way when the key arrives.
  Key(kKeyEscape);
  EXPECT_EQ(gameMenus_, 1);
  EXPECT_NE(root_->FindChild("gamemenu"), nullptr);
}

// If the arrows moved the focus to the exit button, Enter would press it. The three checks at the
// end would show that as an opened menu, another screen or a pressed button.
TEST_F(GameScreen, ArrowsAndEnterStayOnTheBoardAndNeverPressTheExitButton) {
  Game* game = Start(3);
  PlayUntilReady();
  ASSERT_NE(game->ExitButton(), nullptr);
  for (int key : {kKeyUp, kKeyDown, kKeyUp, kKeyLeft}) Key(key);
  Key(kKeyEnter);
  EXPECT_TRUE(G().hasSelection) << "Enter selected the cursor's piece";
  Key(kKeyEnter);
  Step();
  EXPECT_EQ(gameMenus_, 0);
  EXPECT_EQ(CurrentGame(), game);
  EXPECT_NE(game->ExitButton()->state, UISTATE_PRESSED);
}

TEST_F(GameScreen, TheBroomKeyWithoutBroomsDoesNothing) {
  Start(3);
  PlayUntilReady();
  ASSERT_EQ(G().brooms, 0);
  Key('A');
  EXPECT_FALSE(G().broomArmed);
  EXPECT_EQ(Count("+broom_selected"), 0);
  EXPECT_TRUE(cursors_.empty());
  // With brooms it arms, and the pointer becomes the broom in every frame until it is
  // put away again.
  G().brooms = 2;
  Key('A');
  EXPECT_TRUE(G().broomArmed);
  EXPECT_EQ(Count("+broom_selected"), 1);
  // Arming alone sets no picture; the pointer is changed while a frame runs, so one step is needed
  // before looking.
  Step();
  ASSERT_FALSE(cursors_.empty());
  EXPECT_EQ(cursors_.back(), CURSOR_BROOM);
  // Putting the broom away changes the pointer at once, with no step in between.
  root_->OnKeyDown(kKeyRightButton, 0);
  EXPECT_FALSE(G().broomArmed);
  EXPECT_EQ(cursors_.back(), CURSOR_NORMAL);
}

TEST_F(GameScreen, TheLowTimeWarningsStopWhenTheLevelEnds) {
  Start(3);
  PlayUntilReady();
  // Writes the value at which a warning starts, because waiting for the counter to fall that far
  // would take far more steps.
  G().levelCounter = 20;
  Step();
  EXPECT_EQ(Last("no_time1"), "+no_time1");
  G().levelCounter = 10;
  Step();
  EXPECT_EQ(Last("no_time2"), "+no_time2");
  CurrentGame()->Command(2);
  // The command does not end the level on the spot, so the loop steps until the flag appears, with
  // a limit in case it never does.
  for (int i = 0; i < 2000 && !G().levelEnded; ++i) Step();
  ASSERT_TRUE(G().levelEnded);
  EXPECT_EQ(Last("no_time1"), "-no_time1");
  EXPECT_EQ(Last("no_time2"), "-no_time2");
  EXPECT_EQ(Last("defeat"), "+defeat");
  Step(50);
  EXPECT_EQ(Last("no_time2"), "-no_time2") << "nothing starts them again";
}

TEST_F(GameScreen, TheLowTimeWarningsStopWhenTheScreenGoes) {
  Start(3);
  PlayUntilReady();
  G().levelCounter = 10;
  Step();
  ASSERT_EQ(Last("no_time2"), "+no_time2");
  // Taking the screen out of the tree destroys it in the middle of a warning. The level never ends
  // here, so the stops have to come from the screen itself on its way out.
  root_->RemoveChild(CurrentGame());
  EXPECT_EQ(CurrentGame(), nullptr);
  EXPECT_EQ(Last("no_time2"), "-no_time2");
  EXPECT_EQ(Last("no_time1"), "-no_time1");
}

TEST_F(GameScreen, AWonLevelGoesOnToTheNextOneThroughTheWinPanel) {
  Game* game = Start(3);
  PlayUntilReady();
  game->Command(3);
  for (int i = 0; i < 2000 && !G().levelEnded; ++i) Step();
  ASSERT_TRUE(G().levelWon);
  EXPECT_EQ(game->ExitButton(), nullptr) << "the exit button goes with the level";
  ASSERT_NE(game->OpenPanel(), nullptr);
  EXPECT_EQ(Last("victory"), "+victory");
  // Enter is sent after the panel has finished its work, so that it leaves the panel and does not
  // cut the counting short.
  Step(200);  // the panel unrolls and counts the time left into points
  Key(kKeyEnter);
  Step();
  ASSERT_NE(CurrentGame(), nullptr);
  EXPECT_EQ(G().levelNumber, 4);
  EXPECT_FALSE(G().levelEnded);
  // One record is stored for the won level, and it already names the next one, 4.
  ASSERT_EQ(stored_.size(), 1u);
  EXPECT_EQ(stored_[0].currentLevel, 4);
  EXPECT_EQ(root_->ChildCount(), 1);
}

TEST_F(GameScreen, ALostLevelLeavesToTheMainMenuThroughTheDefeatPanel) {
  Game* game = Start(3);
  PlayUntilReady();
  game->Command(2);
  for (int i = 0; i < 2000 && !G().levelEnded; ++i) Step();
  ASSERT_TRUE(G().levelLost);
  // Gives the defeat panel 1.5 seconds to open before the key that leaves it.
  Step(60);
  Key(kKeyEnter);
  Step();
  EXPECT_EQ(CurrentGame(), nullptr);
  ASSERT_EQ(root_->ChildCount(), 1);
  EXPECT_STREQ(root_->Child(0)->name, "mainmenu");
  // A lost level stores nothing, so the player's record stays as it was.
  EXPECT_TRUE(stored_.empty());
}

TEST_F(GameScreen, SkipMovesOnOneLevelAndRestartKeepsTheLevel) {
  struct Case {
    int from;
    bool skip;
    int expect;
  };
  // Level 40 is the last one, so a skip from there starts 40 again instead of 41.
  for (const Case c : {Case{3, true, 4}, Case{40, true, 40}, Case{5, false, 5}}) {
    // A fresh root drops the screen of the previous case, which keeps the child count at 1.
    root_ = std::make_unique<UIWnd>();
    Game* game = Start(c.from);
    Step(3);
    if (c.skip) {
      game->SkipLevel();
    } else {
      game->Command(1);
    }
    // A skip waits as command 0 and a restart as command 1; -1 means that nothing is pending.
    EXPECT_EQ(game->PendingCommand(), 0 + (c.skip ? 0 : 1)) << "carried out at the next update";
    Step();
    ASSERT_NE(CurrentGame(), nullptr);
    EXPECT_EQ(CurrentGame()->PendingCommand(), -1) << c.from;
    // The new screen is made inside the update that removes the old one, and it must not be
    // updated in that same frame.
    EXPECT_EQ(G().steps, 0u) << "a new screen, not yet updated: " << c.from;
    EXPECT_EQ(G().levelNumber, c.expect) << c.from;
    EXPECT_EQ(root_->ChildCount(), 1);
  }
}

TEST_F(GameScreen, ALevelThatCannotBeLoadedShowsAMessageAndLeaves) {
  // The level section is sound except that its map does not exist, so the failure comes from
  // loading the map and not from reading the file.
  std::ofstream("broken.ini") << "[default]\ntip_timer=5000\n[1]\nMAP=nowhere.map\nEND=100\n";
  Session().sets[GAME_ARCADE] = LevelSet{};
  std::snprintf(Session().sets[GAME_ARCADE].iniPath, kPathMax, "%s", "broken.ini");
  PlayerRecord record;
  BeginGame(GAME_ARCADE, DIFFICULTY_NORMAL, record);
  Session().state.tutorialPassed = true;
  root_->AddChild(CreateGame());
  Game* game = CurrentGame();
  ASSERT_NE(game, nullptr);
  EXPECT_TRUE(game->LoadFailed());
  EXPECT_NE(ReadLog().find("could not be loaded"), std::string::npos) << ReadLog();
  Step(100);
  EXPECT_FALSE(G().boardReady) << "no board of holes is played";
  Key(kKeyEnter);
  Step();
  EXPECT_EQ(CurrentGame(), nullptr);
  ASSERT_EQ(root_->ChildCount(), 1);
  EXPECT_STREQ(root_->Child(0)->name, "mainmenu");
}

TEST_F(GameScreen, AMissingBackgroundIsPlayedOnAPlainGround) {
  std::ofstream("plain.ini") << "[default]\ntip_timer=5000\n[1]\nMAP=maps/a03.map\n"
                                "BACK=none.jpg\nEND=100\ne1=LAMP\ne2=FAN\ne3=HAT\ne4=TEA\n";
  std::snprintf(Session().sets[GAME_ARCADE].iniPath, kPathMax, "%s", "plain.ini");
  PlayerRecord record;
  BeginGame(GAME_ARCADE, DIFFICULTY_NORMAL, record);
  root_->AddChild(CreateGame());
  Game* game = CurrentGame();
  ASSERT_NE(game, nullptr);
  EXPECT_FALSE(game->LoadFailed());
  // The picture is still null here, so the frames of the start are drawn without a background
  // until the frame is baked.
  EXPECT_EQ(game->Background(), nullptr);
  EXPECT_NE(ReadLog().find("none.jpg"), std::string::npos) << "the log names the file";
  PlayUntilReady();
  EXPECT_NE(game->Background(), nullptr) << "the frame was baked onto a plain ground";
}

// Does its own setup because the fixture would supply the data folder. The process number in the
// name keeps parallel runs apart, and a folder left by an earlier run is emptied first.
TEST(GameScreenWithoutContent, NothingMissingCrashesTheScreen) {
  // A folder with no data at all: no pictures, fonts, layouts, level sets or sounds.
  const fs::path dir =
      fs::temp_directory_path() / ("teahouse-screen-empty-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  LogReset();
  IniFlushCache();
  grReset();
  // Set after grReset and before the loading begins, so that a message about missing data opens no
  // dialog and the test can run on unattended.
  grState().messageBox = [](const char*, const char*) {};
  grInit(640, 480, 16, 0, nullptr);
  LoadGameResources();
  ResetSession();
  ResetGameScreenHooks();
  {
    UIWnd root;
    PlayerRecord record;
    BeginGame(GAME_PUZZLE, DIFFICULTY_HARD, record);
    root.AddChild(CreateGame());
    ASSERT_NE(CurrentGame(), nullptr);
    EXPECT_TRUE(CurrentGame()->LoadFailed());
    for (int i = 0; i < 50; ++i) {
      root.Update(25);
      root.Draw();
    }
    root.OnKeyDown(kKeyEnter, 0);
    root.Update(25);
    EXPECT_EQ(CurrentGame(), nullptr) << "any key leaves";
    EXPECT_EQ(root.ChildCount(), 0) << "no main menu registered: no screen follows";
  }
  std::ifstream in("gerr.log");
  std::stringstream log;
  log << in.rdbuf();
  EXPECT_NE(log.str().find("could not be loaded"), std::string::npos) << log.str();
  EXPECT_NE(log.str().find("data/game.ini"), std::string::npos) << "the layout is named";
  ReleaseGameResources();
  grDone();
  grReset();
  IniFlushCache();
  LogReset();
  // Goes back to the old folder before the temporary one is deleted, so the process is not left in
  // a folder that is gone.
  fs::current_path(old);
  fs::remove_all(dir);
}

// ---- Pictures of the whole screen -------------------------------------------------------

// Whole frames of real levels with a fixed seed, against tests/game/golden/ (regenerate
// with tests/game/regen-screens and look at each picture).
class ScreenPicture : public GameScreen {
 protected:
  Game* StartSeeded(int level, int type = GAME_ARCADE) {
    // The seed has to be set before Start, since the board is dealt from it.
    Session().seed = 20261218;
    return Start(level, type);
  }
  void Expect(const std::string& name) {
    // Draws without stepping, so the picture also shows state that a test wrote by hand after its
    // last step.
    root_->Draw();
    testsupport::ExpectMatchesGolden(
        grGetScreen(), std::string(TEAHOUSE_SOURCE_DIR) + "/tests/game/golden", "screen_" + name);
  }
  template <class Done>
  void StepUntil(Done done, const char* what) {
    // The condition is tested before each step, so the state stays at the first moment that meets
    // it. 4000 steps are 100 seconds of game time.
    for (int i = 0; i < 4000; ++i) {
      if (done()) return;
      Step();
    }
    FAIL() << "never: " << what;
  }
};

TEST_F(ScreenPicture, TheFadeInHalfWay) {
  StartSeeded(2);
  StepUntil([&] { return G().revealRight - G().revealLeft >= 6; }, "half the board revealed");
  EXPECT_FALSE(G().boardReady);
  Expect("fade_in_half");
}

TEST_F(ScreenPicture, TheBakedBoardAtRest) {
  StartSeeded(2);
  PlayUntilReady();
  // A board can come to rest while the texts of its last removals are still fading; waiting for
  // them leaves the bare board in the picture.
  StepUntil(
      [&] {
        const Game* game = CurrentGame();
        return game->popups.ActiveCount() == 0 && !game->combos.slots[0].active &&
               !game->combos.slots[1].active && !G().falling;
      },
      "the points and combo texts gone");
  Expect("baked_board");
}

TEST_F(ScreenPicture, ACascadeWithPointsAndAComboText) {
  StartSeeded(2);
  // No input is sent: the seeded board of level 2 has to set off this cascade by itself. If the
  // dealing changes, this wait can run out instead of the picture differing.
  StepUntil(
      [&] {
        const Game* game = CurrentGame();
        return game->popups.ActiveCount() >= 2 && game->combos.slots[0].active &&
               game->combos.slots[0].scaleX >= 1.0f;
      },
      "points and a grown combo text");
  Expect("cascade");
}

TEST_F(ScreenPicture, TheTipAfterIdling) {
  StartSeeded(3);
  PlayUntilReady();
  // The player stays idle until the tip appears; its animation clock then fixes the moment at 300
  // ms or the first step after it.
  StepUntil([&] { return G().tipShowing && G().tipAnimClock >= 300; }, "the tip");
  Expect("tip");
}

TEST_F(ScreenPicture, ABombsRemovalFlash) {
  StartSeeded(3);
  PlayUntilReady();
  // The piece nearest the middle of the lower half.
  CellPos at;
  int best = 1 << 30;
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c) {
      // The squared distance to column 6, row 8, so a piece there scores 0 and one beside it 1.
      // The strict comparison keeps the first of several equally near pieces, and so the choice is
      // the same in each run.
      const int d = (c - 6) * (c - 6) + (r - 8) * (r - 8);
      if (G().board.CellAt(c, r).piece != 0 && d < best) {
        best = d;
        at = {c, r};
      }
    }
  ASSERT_TRUE(at.IsSet());
  G().board.CellAt(at.column, at.row).bonus = BONUS_BOMB;
  // Old marks are cleared first so that the flash shows the cells of the bomb alone.
  G().board.ClearMarks();
  Explode(G(), at.column, at.row);
  G().removing = true;
  // The removal is placed 300 ms in by hand and no step follows, so the picture catches that exact
  // moment.
  G().removalClock = 300;
  Expect("bomb_flash");
}

TEST_F(ScreenPicture, TheLowTimeBlink) {
  StartSeeded(3);
  PlayUntilReady();
  // The bar drains a pixel a step: by the time it shows the time left, about 20 units.
  G().levelCounter = 27;
  StepUntil(
      [&] {
        const LevelBar& bar = G().levelBar;
        return bar.shown == bar.target && bar.blinkOn && bar.blinkPhase;
      },
      "the glow over a drained bar");
  Expect("low_time");
}

TEST_F(ScreenPicture, EachSeasonsParticles) {
  struct Case {
    int level;
    const char* name;
  };
  // Level 6 is a bonus level of the evening: fireflies, and the time counts down.
  for (const Case c : {Case{2, "spring"}, Case{11, "summer"}, Case{21, "autumn"},
                       Case{31, "winter"}, Case{6, "evening_bonus"}}) {
    root_ = std::make_unique<UIWnd>();
    // The seed is set again for each level, so a picture does not depend on the levels shown
    // before it.
    StartSeeded(c.level);
    PlayUntilReady();
    Step(400);  // ten seconds: the particles have come into the picture
    Expect(std::string("season_") + c.name);
  }
}

// ---- Drawing ------------------------------------------------------------------------------

// Solid pictures of our own, so that what is drawn can be told apart on the screen.
class BoardDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    grReset();
    grInit(640, 480, 16, 0, nullptr);
  }
  void TearDown() override {
    // The pictures are released while the display is still up.
    made_.clear();
    grDone();
    grReset();
  }
  // Paints a picture by making it the drawing target for a moment. The old target is put back, or
  // later drawing would land in the picture and not on the screen. made_ keeps the picture alive,
  // so the bare pointer is good until TearDown.
  Sprite* Solid(int w, int h, uint32_t color) {
    SpriteRef made = CreateSprite(w, h, "");
    Sprite* s = made.get();
    Sprite* old = grGetTarget();
    grSetTarget(s);
    grFillRect(0, 0, w, h, color);
    grSetTarget(old);
    made_.push_back(std::move(made));
    return s;
  }
  static uint16_t At(int x, int y) {
    Sprite* s = grGetScreen();
    grLock(s);
    // The pitch is in bytes and a pixel takes two of them, hence the halving.
    const uint16_t v = s->pixels[size_t(y) * (s->pitch / 2) + x];
    grUnlock(s);
    return v;
  }
  static void Clear() { grFillRect(0, 0, 640, 480, 0xFF000000); }
  // Pure colours in 16 bits: five bits of red on top, six of green, five of blue.
  static constexpr uint16_t kRed = 0xF800, kGreen = 0x07E0, kBlue = 0x001F;

  std::vector<SpriteRef> made_;
};

TEST_F(BoardDrawing, AMulticolourPieceShowsOnlyTheRainbow) {
  GameResources r;
  r.piece[PIECE_LAMP] = Solid(40, 40, 0xFFFF0000);
  r.bonusMulticolor = SpriteRef::Share(Solid(20, 20, 0xFF00FF00));
  GameState g;
  g.board.boardLeft = 100;
  g.board.boardTop = 100;
  Cell& cell = g.board.CellAt(0, 0);
  cell = Cell{CELL_NORMAL, 0, PIECE_LAMP, BONUS_MULTICOLOR, 100, 100};
  g.board.cellAlpha[0] = 255;
  Clear();
  DrawPieces(g, r);
  EXPECT_EQ(At(110, 110), kGreen);
  // The piece picture is 40 pixels wide and the rainbow 20, so this corner is covered by the piece
  // alone. Without the bonus the same pixel turns red below, which proves that the spot is a fair
  // one to test.
  EXPECT_EQ(At(97, 97), 0) << "no piece picture around the rainbow";
  cell.bonus = BONUS_NONE;
  Clear();
  DrawPieces(g, r);
  EXPECT_EQ(At(97, 97), kRed);
}

TEST_F(BoardDrawing, DuringTheFadeInACellAtAlphaTenShowsNothing) {
  GameResources r;
  r.cellNormal = SpriteRef::Share(Solid(37, 37, 0xFF0000FF));
  r.piece[PIECE_FAN] = Solid(40, 40, 0xFFFF0000);
  GameState g;
  g.board.boardLeft = 100;
  g.board.boardTop = 100;
  g.board.CellAt(0, 0) = Cell{CELL_NORMAL, 0, PIECE_FAN, BONUS_NONE, 100, 100};
  struct Case {
    int alpha;
    bool shows;
  };
  // Pictures below opacity 15 are not drawn at all.
  for (const Case c : {Case{10, false}, Case{14, false}, Case{40, true}, Case{200, true}}) {
    g.board.cellAlpha[0] = uint16_t(c.alpha);
    Clear();
    DrawFadingBoard(g.board, r);
    EXPECT_EQ(At(101, 101) != 0, c.shows) << c.alpha;
    Clear();
    DrawPieces(g, r);
    EXPECT_EQ(At(101, 101) != 0, c.shows) << "the piece follows the cell: " << c.alpha;
  }
  g.board.cellAlpha[0] = 200;
  Clear();
  DrawFadingBoard(g.board, r);
  // Keeps the five bits of blue. Over black, 31 * 200 / 255 comes to about 24, and the two limits
  // leave room for rounding.
  const uint16_t blue = At(101, 101) & kBlue;
  EXPECT_GT(blue, 0);
  EXPECT_LT(blue, kBlue) << "alpha 200 blends the picture in";
}

TEST_F(BoardDrawing, TheFrameClosesTowardOpenSides) {
  GameResources r;
  r.edgeTop = SpriteRef::Share(Solid(36, 4, 0xFFFF0000));
  GameState g;
  g.board.boardLeft = 100;
  g.board.boardTop = 100;
  // Two cells side by side: the top piece also at x + 33 only after the last of them.
  g.board.CellAt(0, 0) = Cell{CELL_NORMAL, 0, 0, 0, 100, 100};
  g.board.CellAt(1, 0) = Cell{CELL_NORMAL, 0, 0, 0, 134, 100};
  // The frame is drawn for a fully revealed board, so no cell's alpha weakens the red that is
  // checked below.
  for (uint16_t& a : g.board.cellAlpha) a = 255;
  Clear();
  DrawBoardFrame(g.board, r);
  // The edge picture is 4 pixels high and the cells start at y 100, so its top row is 96. The
  // shift leaves the five bits of red, and 28 of 31 allows for small losses in drawing.
  EXPECT_GE(At(99, 96) >> 11, 28) << "red";
  EXPECT_GE(At(134 + 33 + 35, 96) >> 11, 28) << "the closing piece of the second cell";
  // The closing piece starts at 134 + 33 = 167 and is 36 wide, so it ends at 202 and the pixel at
  // 203 has to stay black.
  EXPECT_EQ(At(134 + 33 + 36, 96), 0);
}

}  // namespace
