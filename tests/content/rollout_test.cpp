// The roll-out panel and its start, win and defeat forms: unrolling, settling, closing by
// itself, the preset's children, the win panel's statistics, count-up and next bonus.
#include "content/rollout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "game/board.h"
#include "game/state.h"
#include "tests/content/panel_fixture.h"
#include "ui/widgets.h"

using namespace paneltest;

namespace {

// A scroll at (100, 200), 200 wide, with a label, a disabled label and two buttons.
std::string Preset(int speed, int height, int closeTime) {
  return "[rollout]\nx=100\ny=200\nwidth=200\nheight=" + std::to_string(height) +
         "\nspeed=" + std::to_string(speed) + "\nclose_time=" + std::to_string(closeTime) +
         "\n\n[title]\ntype=sprite\nuse_ignore=1\nx=120\ny=150\nxs=160\nys=20\nname=Title\n"
         "\n[first]\ntype=sprite\nx=120\ny=200\nxs=60\nys=20\n"
         "\n[odd]\ntype=nosuchwidget\nx=1\n"
         "\n[second]\ntype=sprite\nuse_ignore=0\nx=200\ny=200\nxs=60\nys=20\n";
}

class RollOut : public PanelTest {
 protected:
  CVertRollOut& Make(int speed, int height, int closeTime) {
    WriteFile("panel.ini", Preset(speed, height, closeTime));
    return *root_.Add(std::make_unique<CVertRollOut>("panel.ini"));
  }
  // Fills the picture with one colour, draws the root, and returns the box of the pixels
  // that changed (left, top, right, bottom, exclusive; all 0 when none did).
  struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const Box&) const = default;
  };
  Box DrawnBox() {
    grFillRect(0, 0, 640, 480, 0xFF204060);
    const uint16_t ground = Pixel(0, 0);
    root_.Draw();
    Box box{640, 480, 0, 0};
    for (int y = 0; y < 480; y++) {
      for (int x = 0; x < 640; x++) {
        if (Pixel(x, y) == ground) continue;
        box.left = std::min(box.left, x);
        box.top = std::min(box.top, y);
        box.right = std::max(box.right, x + 1);
        box.bottom = std::max(box.bottom, y + 1);
      }
    }
    return box.right ? box : Box{};
  }
};

TEST_F(RollOut, LoadsThePresetKeysAndOneChildPerSectionInFileOrder) {
  CVertRollOut& p = Make(10, 220, 1500);
  EXPECT_EQ(p.panelX, 100);
  EXPECT_EQ(p.panelY, 200);
  EXPECT_EQ(p.panelWidth, 200);
  EXPECT_EQ(p.panelHeight, 220);
  EXPECT_EQ(p.speed, 10);
  EXPECT_EQ(p.closeTime, 1500);
  EXPECT_EQ(p.presetPath, "panel.ini");
  // The "escape" child first, then the sections with a known type; "rollout" and the
  // unknown type make nothing.
  const char* names[] = {"escape", "title", "first", "second"};
  const int states[] = {UISTATE_DISABLED, UISTATE_DISABLED, UISTATE_NORMAL, UISTATE_NORMAL};
  ASSERT_EQ(p.ChildCount(), 4);
  for (int i = 0; i < 4; i++) {
    EXPECT_STREQ(p.Child(i)->name, names[i]);
    EXPECT_EQ(p.Child(i)->state, states[i]) << names[i];
  }
  EXPECT_EQ(TextOf(p.FindChild("title")), "Title");
  // Constructed closed and at rest.
  EXPECT_TRUE(p.settled);
  EXPECT_EQ(p.opening, 0);
  EXPECT_TRUE(p.isOpening);
}

TEST_F(RollOut, AMissingPresetGivesAnEmptyPanel) {
  CVertRollOut& p = *root_.Add(std::make_unique<CVertRollOut>("data/roll/presets/none.ini"));
  EXPECT_EQ(p.panelWidth, 0);
  EXPECT_EQ(p.panelHeight, 0);
  EXPECT_EQ(p.speed, 0);
  EXPECT_EQ(p.ChildCount(), 1);  // only "escape"
  p.Open();
  for (int i = 0; i < 3; i++) EXPECT_EQ(p.Update(25), 1);
  EXPECT_TRUE(p.settled);
  EXPECT_EQ(p.opening, 0);
  p.Draw();
}

TEST_F(RollOut, OpensBySpeedAndSettlesOneStepAfterTheFullOpening) {
  struct Case {
    int speed, height, full, steps;
  } cases[] = {{10, 220, 100, 10}, {20, 220, 100, 5}, {5, 60, 20, 4}, {10, 140, 60, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE("speed " + std::to_string(c.speed) + " height " + std::to_string(c.height));
    root_.children.clear();
    CVertRollOut& p = Make(c.speed, c.height, 0);
    EXPECT_EQ(p.FullOpening(), c.full);
    p.Open();
    for (int step = 1; step <= c.steps; step++) {
      EXPECT_EQ(p.Update(25), 1);
      EXPECT_EQ(p.opening, c.speed * step);
      EXPECT_FALSE(p.settled);
      EXPECT_EQ(p.Draw(), 0) << "drawn as covering while it moves";
    }
    EXPECT_EQ(p.Update(25), 1);
    EXPECT_TRUE(p.settled);
    EXPECT_EQ(p.opening, c.full);
    EXPECT_TRUE(p.FullyOpen());
    EXPECT_EQ(p.Draw(), 1);
  }
}

TEST_F(RollOut, ClosesBySpeedAndSettlesClosed) {
  CVertRollOut& p = Make(10, 220, 0);
  p.Open();
  for (int i = 0; i < 11; i++) p.Update(25);
  p.Close();
  EXPECT_EQ(p.opening, 100);  // Close keeps the opening
  for (int step = 1; step <= 10; step++) {
    p.Update(25);
    EXPECT_EQ(p.opening, 100 - 10 * step);
    EXPECT_FALSE(p.settled);
  }
  p.Update(25);
  EXPECT_TRUE(p.settled);
  EXPECT_EQ(p.opening, 0);
  // Closed by its owner, not by the timer: the closed scroll is still drawn.
  EXPECT_FALSE(p.closedByTimer);
  EXPECT_NE(DrawnBox(), Box{});
}

TEST_F(RollOut, CloseTimeKeepsItOpenForThatManySettledStepsThenClosesAndDrawsNothing) {
  CVertRollOut& p = Make(10, 220, 1500);
  p.Open();
  for (int i = 0; i < 11; i++) p.Update(25);  // open and settled
  ASSERT_TRUE(p.FullyOpen());
  for (int step = 1; step < 60; step++) {
    p.Update(25);
    ASSERT_TRUE(p.FullyOpen()) << "closed after " << step << " settled steps";
  }
  p.Update(25);  // the 60th: 1500 ms
  EXPECT_TRUE(p.closedByTimer);
  EXPECT_FALSE(p.settled);
  EXPECT_FALSE(p.isOpening);
  for (int i = 0; i < 11; i++) p.Update(25);
  EXPECT_EQ(p.opening, 0);
  EXPECT_EQ(DrawnBox(), Box{});
  EXPECT_EQ(p.Draw(), 0);
  // It stays closed.
  for (int i = 0; i < 100; i++) p.Update(25);
  EXPECT_EQ(p.opening, 0);
  EXPECT_EQ(DrawnBox(), Box{});
}

TEST_F(RollOut, CloseTimeZeroStaysOpen) {
  CVertRollOut& p = Make(10, 220, 0);
  p.Open();
  for (int i = 0; i < 2000; i++) p.Update(25);
  EXPECT_TRUE(p.FullyOpen());
  EXPECT_FALSE(p.closedByTimer);
}

TEST_F(RollOut, DrawsTheScrollWithinItsRollersAndTheChildrenOnlyOnceSettled) {
  CVertRollOut& p = Make(10, 220, 0);
  auto* child = p.FindChild("first");
  child->SetImage(UISTATE_NORMAL, Resources().levelBar.get());  // a picture well below the paper
  child->y = 420;
  p.Open();
  for (int step = 1; step <= 11; step++) {
    p.Update(25);
    const int o = p.opening;
    // From the upper roller at y - o to the lower roller's last row at y + 16 + o, from
    // the left brink to the right brink.
    const Box scroll{100, 200 - o, 100 + 200 + 30, 200 + 16 + o};
    if (!p.settled) {
      EXPECT_EQ(DrawnBox(), scroll) << "opening " << o;
    } else {
      const Box box = DrawnBox();
      EXPECT_EQ(box.top, scroll.top);
      EXPECT_GT(box.bottom, 420) << "the child is drawn once settled";
    }
  }
}

TEST_F(RollOut, KeysReachTheChildrenFromTheSecondStepOn) {
  CVertRollOut& p = Make(10, 220, 0);
  p.Open();
  UIWnd* first = p.FindChild("first");
  p.SetFocus(p.IndexOfChild("first"), 0);
  ASSERT_EQ(first->state, UISTATE_ACTIVE);
  // Not yet updated: the key is swallowed.
  EXPECT_EQ(root_.OnKeyDown(kKeyEnter, 0), 1);
  EXPECT_EQ(first->state, UISTATE_ACTIVE);
  root_.Update(25);
  EXPECT_GT(p.time, 0);
  root_.OnKeyDown(kKeyEnter, 0);
  EXPECT_EQ(first->state, UISTATE_PRESSED);
}

// ---- Defeat ----

TEST_F(RollOut, DefeatPanelLeadsToTheMainMenuAndCanSayNoMoveIsLeft) {
  int toMenu = 0;
  GetPanelHooks().toMainMenu = [&] { toMenu++; };
  auto& p = *root_.Add(std::make_unique<CRollOut_Defeat>());
  UIWnd* again = p.FindChild("play_again");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(p.Focused(), again);
  UIWnd* holder = p.FindChild("no_more_moves");
  ASSERT_NE(holder, nullptr);
  EXPECT_TRUE(holder->hidden);
  const std::string lost = TextOf(p.FindChild("defeat"));
  EXPECT_FALSE(lost.empty());
  p.ShowNoMoreMoves();
  EXPECT_EQ(TextOf(p.FindChild("defeat")), TextOf(holder));
  EXPECT_NE(TextOf(holder), lost);

  p.Open();
  for (int i = 0; i < 20; i++) root_.Update(25);
  root_.OnKeyDown(kKeyEnter, 0);
  root_.OnKeyUp(kKeyEnter, 0);
  EXPECT_EQ(toMenu, 1);
}

TEST_F(RollOut, DefeatPanelPassesOtherCommandsToItsParent) {
  struct Parent : UIWnd {
    int OnCommand(UIWnd* source) override {
      seen = source;
      return 7;
    }
    UIWnd* seen = nullptr;
  };
  auto& owner = *root_.Add(std::make_unique<Parent>());
  auto& p = *owner.Add(std::make_unique<CRollOut_Defeat>());
  EXPECT_EQ(p.OnCommand(p.EscapeChild()), 7);
  EXPECT_EQ(owner.seen, p.EscapeChild());
}

// ---- Win ----

class WinPanel : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    game_ = std::make_unique<GameState>();
    game_->config.scoresPlus = 10;
    game_->levelBar.height = 280;
    game_->record.currentLevel = 7;
    GetPanelHooks().playNextLevel = [this](int levelScore) { advanced_.push_back(levelScore); };
  }
  CRollOut_Win& Make(const char* preset) {
    return *root_.Add(std::make_unique<CRollOut_Win>(preset, *game_));
  }
  // Opens the panel and runs it until fully open.
  static void OpenFully(CRollOut_Win& p) {
    p.Open();
    while (!p.FullyOpen()) p.Update(25);
  }
  std::string Text(CRollOut_Win& p, const char* child) { return TextOf(p.FindChild(child)); }
  // The count-up's ticks heard so far (focusing a button has its own sound).
  static int Ticks() { return int(std::count(Sounds().begin(), Sounds().end(), "roll_out")); }

  std::unique_ptr<GameState> game_;
  std::vector<int> advanced_;
};

TEST_F(WinPanel, ShowsTheStatisticsWithTheTimeAsMinutesAndSeconds) {
  struct Case {
    int gameType, levelTime;
    const char* preset;
    const char* shown;
  } cases[] = {
      {GAME_ARCADE, 75, kPresetWinArcade, "01:15"}, {GAME_ARCADE, 605, kPresetWinArcade, "10:05"},
      {GAME_ARCADE, 0, kPresetWinArcade, "00:00"},  {GAME_ARCADE, 3600, kPresetWinArcade, "60:00"},
      {GAME_PUZZLE, 23, kPresetWinPuzzle, "23"},    {GAME_PUZZLE, 75, kPresetWinPuzzle, "75"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    root_.children.clear();
    CRollOut_Win& p = Make(c.preset);
    EXPECT_EQ(p.Focused(), p.FindChild("playnextlev"));
    p.SetWinStats(c.gameType, 12345, 2345, c.levelTime, 480,
                  Resources().colouredBonus[CB_BOMB][0].get(), BONUS_BOMB);
    EXPECT_TRUE(p.statsPending);
    EXPECT_EQ(Text(p, "varlevtime"), c.shown);
    EXPECT_EQ(Text(p, "vartotalscores"), "12345");
    EXPECT_EQ(Text(p, "varlevscores"), "2345");
    EXPECT_EQ(Text(p, "varbestshot"), "480");
    EXPECT_EQ(Text(p, "varbonusscores"), "0");
    EXPECT_FALSE(Text(p, "strbonusscores").empty());
    EXPECT_FALSE(Text(p, "strnextbonuses").empty());
  }
  // Nothing was missing from the presets.
  EXPECT_EQ(ReadLog(), "");
}

TEST_F(WinPanel, WithoutANextBonusTheNextBonusCaptionIsEmpty) {
  CRollOut_Win& p = Make(kPresetWinArcade);
  p.SetWinStats(GAME_ARCADE, 1, 1, 1, 1, nullptr, 0);
  EXPECT_EQ(Text(p, "strnextbonuses"), "");
}

TEST_F(WinPanel, CountsTheBarLeftIntoScoreOnePercentEveryFiftyMsAfterTwoSeconds) {
  game_->levelBar.height = 100;  // a pixel a percent
  game_->levelBar.SetPercent(100);
  CRollOut_Win& p = Make(kPresetWinArcade);
  p.SetWinStats(GAME_ARCADE, 5000, 1000, 60, 200, nullptr, 0);
  OpenFully(p);
  // Two seconds from the win, counted from SetWinStats on.
  while (p.delayTimer < 2000) {
    p.Update(25);
    ASSERT_EQ(p.bonusScore, 0);
  }
  EXPECT_EQ(Ticks(), 0);
  for (int tick = 1; tick <= 100; tick++) {
    p.Update(25);
    p.Update(25);
    ASSERT_EQ(p.bonusScore, 10 * tick);
    ASSERT_EQ(Ticks(), tick);
    EXPECT_EQ(game_->levelBar.Percent(), 100 - tick);
  }
  EXPECT_EQ(p.totalScore, 5000 + 1000);
  EXPECT_EQ(p.levelScore, 1000 + 1000);
  EXPECT_EQ(Text(p, "varbonusscores"), "1000");
  EXPECT_EQ(Text(p, "varlevscores"), "2000");
  EXPECT_EQ(Text(p, "vartotalscores"), "6000");
  for (int i = 0; i < 100; i++) p.Update(25);
  EXPECT_EQ(p.bonusScore, 1000) << "an empty bar adds nothing";
  EXPECT_EQ(Ticks(), 100);
}

// The percentage is read back from the bar's pixels at every tick: a 60 % bar of 280 pixels
// loses more than one percent on most ticks and is empty after 36 of them.
TEST_F(WinPanel, TheCountUpRereadsTheBarEveryTick) {
  game_->levelBar.SetPercent(60);
  CRollOut_Win& p = Make(kPresetWinArcade);
  p.SetWinStats(GAME_ARCADE, 0, 0, 60, 0, nullptr, 0);
  OpenFully(p);
  for (int i = 0; i < 400; i++) p.Update(25);
  EXPECT_EQ(game_->levelBar.Percent(), 0);
  EXPECT_EQ(p.bonusScore, 36 * 10);
  EXPECT_EQ(Ticks(), 36);
}

TEST_F(WinPanel, TheCountUpWaitsForTheExactFullOpening) {
  game_->levelBar.SetPercent(50);
  CRollOut_Win& p = Make(kPresetWinArcade);
  p.SetWinStats(GAME_ARCADE, 0, 0, 60, 0, nullptr, 0);
  // Never opened: the panel is settled but closed.
  for (int i = 0; i < 200; i++) p.Update(25);
  EXPECT_EQ(p.bonusScore, 0);
  // An opening that passes the full one never counts up.
  p.speed = 7;
  p.Open();
  for (int i = 0; i < 200; i++) p.Update(25);
  EXPECT_TRUE(p.settled);
  EXPECT_NE(p.opening, p.FullOpening());
  EXPECT_EQ(p.bonusScore, 0);
  EXPECT_EQ(game_->levelBar.Percent(), 50);
}

TEST_F(WinPanel, NextLevelPaysHalfOfTheBarLeftAtOnceAndAdvancesWithTheLevelScore) {
  game_->levelBar.SetPercent(100);
  CRollOut_Win& p = Make(kPresetWinArcade);
  p.SetWinStats(GAME_ARCADE, 5000, 1000, 60, 200, nullptr, 0);
  OpenFully(p);
  EXPECT_EQ(p.OnCommand(p.FindChild("playnextlev")), 1);
  EXPECT_EQ(p.totalScore, 5000 + 50 * 10);
  EXPECT_EQ(p.levelScore, 1000 + 50 * 10);
  ASSERT_EQ(advanced_.size(), 1u);
  EXPECT_EQ(advanced_[0], 1500);
  // The time left was paid: pressing again (the panel stays while an earlier level is
  // replayed) pays nothing more, and the count-up has nothing left.
  EXPECT_EQ(game_->levelBar.Percent(), 0);
  p.OnCommand(p.FindChild("playnextlev"));
  ASSERT_EQ(advanced_.size(), 2u);
  EXPECT_EQ(advanced_[1], 1500);
  // Other sources are ignored.
  EXPECT_EQ(p.OnCommand(p.EscapeChild()), 0);
  EXPECT_EQ(advanced_.size(), 2u);
}

TEST_F(WinPanel, NextLevelBeforeTheStatisticsAreSetDoesNotAdvance) {
  CRollOut_Win& p = Make(kPresetWinArcade);
  EXPECT_EQ(p.OnCommand(p.FindChild("playnextlev")), 1);
  EXPECT_TRUE(advanced_.empty());
}

TEST_F(WinPanel, ABonusLevelShowsNoBonusScoreNoCountUpAndTheBroomsCaption) {
  game_->bonusLevel = true;
  // The arcade panel serves arcade bonus levels too; the puzzle bonus panel has no bonus row.
  for (const char* preset : {kPresetWinArcade, kPresetWinPuzzleBonus}) {
    SCOPED_TRACE(preset);
    root_.children.clear();
    advanced_.clear();
    game_->levelBar.SetPercent(80);
    CRollOut_Win& p = Make(preset);
    p.SetWinStats(GAME_PUZZLE, 900, 400, 33, 2, nullptr, 0);
    for (const char* row : {"strbonusscores", "varbonusscores"}) {
      const std::string shown = Text(p, row);
      EXPECT_TRUE(shown == "" || shown == "(none)") << row << ": " << shown;
    }
    EXPECT_EQ(Text(p, "strbestshot"), "Brooms won");
    EXPECT_EQ(Text(p, "varbestshot"), "2");
    OpenFully(p);
    for (int i = 0; i < 400; i++) p.Update(25);
    EXPECT_EQ(p.bonusScore, 0);
    EXPECT_EQ(game_->levelBar.Percent(), 80);
    EXPECT_EQ(Ticks(), 0);
    // Nor at once: a bonus level earns no time bonus.
    p.OnCommand(p.FindChild("playnextlev"));
    EXPECT_EQ(p.levelScore, 400);
    EXPECT_EQ(p.totalScore, 900);
    ASSERT_EQ(advanced_.size(), 1u);
    EXPECT_EQ(advanced_[0], 400);
  }
}

TEST_F(WinPanel, TheLastLevelOffersTheTotalAsTheBestOneWithItsTimeBonus) {
  std::vector<int> offered;
  GetPanelHooks().offerBestTotal = [&](int total) { offered.push_back(total); };
  for (int level : {39, 40}) {
    SCOPED_TRACE(level);
    root_.children.clear();
    offered.clear();
    game_->record.currentLevel = level;
    game_->levelBar.SetPercent(40);
    CRollOut_Win& p = Make(level == 40 ? kPresetWinGameArcade : kPresetWinArcade);
    p.SetWinStats(GAME_ARCADE, 7000, 700, 60, 100, nullptr, 0);
    p.OnCommand(p.FindChild("playnextlev"));
    if (level == 40) {
      EXPECT_EQ(offered, (std::vector<int>{7000, 7000 + 20 * 10}));
    } else {
      EXPECT_TRUE(offered.empty());
    }
  }
}

TEST_F(WinPanel, AMissingStatisticsChildIsSkippedWithOneLogLine) {
  WriteFile("bare.ini",
            "[rollout]\nx=45\ny=223\nwidth=400\nheight=340\nspeed=10\n"
            "[vartotalscores]\ntype=sprite\n[playnextlev]\ntype=sprite\n");
  CRollOut_Win& p = Make("bare.ini");
  game_->bonusLevel = true;
  p.SetWinStats(GAME_ARCADE, 10, 10, 10, 10, nullptr, 0);
  EXPECT_EQ(Text(p, "vartotalscores"), "10");
  const std::string log = ReadLog();
  for (const char* missing :
       {"varlevscores", "strbestshot", "varbestshot", "varlevtime", "strnextbonuses"}) {
    const std::string line = std::string("bare.ini has no child \"") + missing + "\"";
    const size_t at = log.find(line);
    EXPECT_NE(at, std::string::npos) << missing;
    EXPECT_EQ(log.find(line, at + 1), std::string::npos) << missing << " twice";
  }
  // The optional ones are not missed.
  EXPECT_EQ(log.find("bonusscores"), std::string::npos);
  OpenFully(p);
  p.Draw();
}

TEST_F(WinPanel, TheRandomIconStepsThroughItsThreeImagesEvery28Draws) {
  CRollOut_Win& p = Make(kPresetWinArcade);
  p.SetWinStats(GAME_ARCADE, 1, 1, 1, 1, NextBonusIcon(BONUS_RANDOM, GAME_ARCADE), BONUS_RANDOM);
  ASSERT_NE(p.nextBonusIcon, nullptr);
  // Not drawn (and not stepped) before the panel is fully open.
  p.Open();
  p.Update(25);
  p.Draw();
  EXPECT_EQ(p.iconTimer, 0);
  OpenFully(p);
  // 0, 500, 1000 ms, changing every 28 draws (700 ms of 25 ms draws), and round again.
  for (int draw = 1; draw <= 5 * 28; draw++) {
    ASSERT_EQ(p.iconFrame, (draw - 1) / 28 % 3) << "before draw " << draw;
    p.Draw();
  }
}

TEST_F(WinPanel, TheNextBonusIconIsTheFirstColourPictureOfTheBonus) {
  const GameResources& r = Resources();
  struct Case {
    int kind, gameType;
    Sprite* icon;
  } cases[] = {
      {BONUS_X2, GAME_ARCADE, r.colouredBonus[CB_X2][COLOUR_BLUE].get()},
      {BONUS_QUAKE, GAME_PUZZLE, r.colouredBonus[CB_QUAKE][COLOUR_BLUE].get()},
      {BONUS_MULTICOLOR, GAME_ARCADE, r.bonusMulticolor.get()},
      {BONUS_RANDOM, GAME_ARCADE, r.bonusRandom.get()},
      {BONUS_TRASH, GAME_ARCADE, r.trash.get()},
      {BONUS_TIME_MOVE, GAME_ARCADE, r.bonusTime.get()},
      {BONUS_TIME_MOVE, GAME_PUZZLE, r.colouredBonus[CB_MOVE][COLOUR_BLUE].get()},
      {BONUS_NONE, GAME_ARCADE, nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NextBonusIcon(c.kind, c.gameType), c.icon) << c.kind << " " << c.gameType;
  }
  // From the rules' statistics: the kind picks the picture.
  CRollOut_Win& p = Make(kPresetWinPuzzle);
  const WinStats stats = {GAME_PUZZLE, 300, 200, 12, 90, BONUS_QUAKE, BONUS_QUAKE};
  p.SetWinStats(stats);
  EXPECT_EQ(p.nextBonusIcon, r.colouredBonus[CB_QUAKE][COLOUR_BLUE].get());
  EXPECT_EQ(p.nextBonusKind, BONUS_QUAKE);
  EXPECT_EQ(p.gameType, GAME_PUZZLE);
  EXPECT_EQ(Text(p, "varlevtime"), "12");
  EXPECT_EQ(Text(p, "varbestshot"), "90");
}

}  // namespace
