// The fourteen presets as the game loads them: each opens exactly to its full height, fits
// the screen, keeps its children and their captions on the paper, names only texts that
// the translation table has, and has the children its panel looks up by name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "content/rollout.h"
#include "game/board.h"
#include "game/state.h"
#include "tests/content/panel_fixture.h"
#include "ui/widgets.h"

using namespace paneltest;

namespace {

struct PresetCase {
  const char* path;
  std::vector<const char*> children;  // looked up by the panel's code
};

// The statistics children of the win panels and their button.
const std::vector<const char*> kWinChildren = {"vartotalscores", "varlevscores",   "strbonusscores",
                                               "varbonusscores", "strbestshot",    "varbestshot",
                                               "varlevtime",     "strnextbonuses", "playnextlev"};

const PresetCase kPresets[] = {
    {kPresetGo, {}},
    {kPresetGoBonus, {}},
    {kPresetDefeat, {"play_again", "defeat", "no_more_moves"}},
    {kPresetWinArcade, kWinChildren},
    {kPresetWinPuzzle, kWinChildren},
    // No bonus row: a bonus level earns no time bonus.
    {kPresetWinPuzzleBonus,
     {"vartotalscores", "varlevscores", "strbestshot", "varbestshot", "varlevtime",
      "strnextbonuses", "playnextlev"}},
    {kPresetWinGameArcade, kWinChildren},
    {kPresetWinGamePuzzle, kWinChildren},
    {kPresetExit, {"yes", "no"}},
    {kPresetAbort, {"yes", "no"}},
    {kPresetNewPlayer, {"edit", "ok"}},
    {kPresetWrongName, {"ok"}},
    {kPresetNameExists, {"ok"}},
    {kPresetMaxPlayers, {"ok"}},
};

void PrintTo(const PresetCase& c, std::ostream* os) {
  *os << c.path;
}

class Presets : public PanelTest, public ::testing::WithParamInterface<PresetCase> {};

TEST_P(Presets, OpenExactlyAndKeepEverythingOnThePaper) {
  const PresetCase& c = GetParam();
  CVertRollOut& p = *root_.Add(std::make_unique<CVertRollOut>(c.path));
  const int H = p.FullOpening();
  ASSERT_GT(p.speed, 0);
  ASSERT_GT(H, 0);
  EXPECT_EQ(H % p.speed, 0) << "the full opening " << H << " is no multiple of the speed";
  EXPECT_EQ(p.panelHeight % 2, 0) << "an odd height loses its last row";
  // The scroll, rollers included, stands on the screen.
  EXPECT_GE(p.panelX, 0);
  EXPECT_LE(p.panelX + p.panelWidth + 30, 640);
  EXPECT_GE(p.panelY - H, 0);
  EXPECT_LE(p.panelY + 16 + H, 480);
  // The paper, between the rollers; its captions keep off the edge tiles.
  const int left = p.panelX + 15, right = p.panelX + 15 + p.panelWidth;
  const int inLeft = left + 6, inRight = right - 6;
  const int top = p.panelY - H + 10, bottom = p.panelY + 6 + H;
  for (int i = 1; i < p.ChildCount(); i++) {
    UIWnd* w = p.Child(i);
    if (w->hidden) continue;
    SCOPED_TRACE(w->name);
    const int wl = w->x, wr = w->x + std::abs(w->width);
    EXPECT_GE(wl, left);
    EXPECT_LE(wr, right);
    EXPECT_GE(w->y, top);
    EXPECT_LE(w->y + std::abs(w->height), bottom);
    // A one-line caption fits where it is anchored: a button's inside its button (word-
    // wrapping labels wrap instead).
    if (w->text[0] && w->font && !dynamic_cast<UITextStatic*>(w)) {
      const int tw = grTextWidthW(w->font.get(), w->text, 0x0FFFFFFF);
      const int anchor = w->xalign < 0 ? wl : (wl + wr) / 2;
      const int from = w->xalign < 0 ? anchor : w->xalign > 0 ? anchor - tw : anchor - tw / 2;
      const bool boxed = dynamic_cast<UIWndButtonIE*>(w) != nullptr;
      EXPECT_GE(from, boxed ? wl : inLeft);
      EXPECT_LE(from + tw, boxed ? wr : inRight);
    }
  }
  for (const char* name : c.children) EXPECT_NE(p.FindChild(name), nullptr) << name;
}

TEST_P(Presets, NameOnlyTextsTheTranslationTableHas) {
  const char* path = GetParam().path;
  for (const std::string& section : IniListSections(path)) {
    const std::string value = IniGetStdString(path, section.c_str(), "name");
    if (value.empty() || value[0] != '#') continue;
    const uint16_t* text = Translate("data/translation.ini", value.c_str());
    EXPECT_TRUE(text && text[0]) << section << ": " << value;
  }
}

INSTANTIATE_TEST_SUITE_P(Shipped, Presets, ::testing::ValuesIn(kPresets),
                         [](const ::testing::TestParamInfo<PresetCase>& info) {
                           std::string name = info.param.path;
                           name = name.substr(name.rfind('/') + 1);
                           return name.substr(0, name.find('.'));
                         });

// The next bonus's name starts at x 300 beside its icon and must end on the paper of every
// win panel, in both game types.
TEST_F(PanelTest, EveryNextBonusNameFitsBesideItsIcon) {
  const FontRef gameFont = LoadFont("data/game_font_n.tga");
  for (const char* path : {kPresetWinArcade, kPresetWinPuzzle, kPresetWinPuzzleBonus}) {
    CVertRollOut p(path);
    for (int gameType : {GAME_ARCADE, GAME_PUZZLE}) {
      for (int kind = BONUS_X2; kind <= BONUS_TIME_MOVE; kind++) {
        const uint16_t* text = BonusText(kind, gameType);
        if (!text[0]) continue;
        EXPECT_LE(300 + grTextWidthW(gameFont.get(), text, 0x0FFFFFFF),
                  p.panelX + 15 + p.panelWidth - 6)
            << path << " kind " << kind << " type " << gameType;
      }
    }
  }
}

}  // namespace
