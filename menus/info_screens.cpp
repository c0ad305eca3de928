// The help pages and the score table.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "content/resources.h"
#include "gfx/draw.h"
#include "menus/menu_draw.h"
#include "menus/profiles.h"
#include "menus/screens.h"
#include "res/ini.h"
#include "res/name.h"
#include "ui/widgets.h"

namespace {

constexpr const char* kHelpFile = "data/helpm.ini";
constexpr const char* kScoreFile = "data/score.ini";
constexpr const char* kBuiltInFile = "data/plist.ini";
constexpr int kScoreEntries = 30;

// Keeps only the low byte of each unit, so characters above 0xFF come out changed; null gives an
// empty string.
std::string Narrow(const uint16_t* text) {
  std::string out;
  for (; text && *text; ++text) out += static_cast<char>(*text & 0xFF);
  return out;
}

// The sections of each help page file.
std::vector<std::string> PageSections(int page) {
  std::vector<std::string> s;
  auto numbered = [&s](const char* stem, int from, int to) {
    for (int i = from; i <= to; ++i) s.push_back(stem + std::to_string(i));
  };
  switch (page) {
    case 0:
    case 1:
      s = {"img1", "img2"};
      numbered("line", 1, 10);
      break;
    case 4:
      s = {"x2",      "x3",     "bomb1",  "bomb2", "multicolor1", "multicolor2", "random1",
           "random2", "quake1", "quake2", "time1", "time2",       "move1",       "move2"};
      break;
    case 5:
      s = {"title", "broom1", "broom2"};
      numbered("lock", 1, 6);
      break;
    case 6:
      s = {"title"};
      numbered("lock2", 1, 7);
      numbered("trash", 1, 5);
      break;
    default:  // 2, 3, 7
      numbered("line", 1, 10);
      break;
  }
  return s;
}

void DrawPicture(int x, int y, Sprite* sprite, int frame, uint32_t mode = DRAW_NORMAL) {
  if (sprite) grDraw(mode, x, y, sprite, frame);
}

// A counter stepping every `period` ms of 25 ms updates, cycling through `frames`.
void Step(int& timer, int& frame, int period, int frames) {
  // Each call counts as 25 ms. With period 100 the timer reaches 75 after three calls, and the
  // fourth resets it and moves the frame on. The test is for equality, so a period must be a
  // multiple of 25, or the frame never steps.
  if (timer == period - 25) {
    timer = 0;
    frame = frame + 1 >= frames ? 0 : frame + 1;
  } else {
    timer += 25;
  }
}

}  // namespace

// ---- Help -----------------------------------------------------------------------------------

std::unique_ptr<UIWnd> OpenHelp(int page) {
  return std::make_unique<UIHelpMenu>(page);
}

// Builds the page selector first, then the children of the one page shown. Pages count from 0
// inside and from 1 in the texts, so page 4 reads data/help4.ini and belongs to the selector item
// numbered 5.
UIHelpMenu::UIHelpMenu(int shownPage) : page(shownPage) {
  const std::string pageWord = Narrow(Translate(kTranslationFile, "#page"));
  const std::string ofWord = Narrow(Translate(kTranslationFile, "#of"));
  Load(kHelpFile, "main");
  CreateChildFromIni(kHelpFile, "back", 1, -1);
  UIWnd* selector = CreateChildFromIni(kHelpFile, "arrow", 1, -1);
  if (selector) {
    // The selector's own first child becomes page 1; the loop makes the others from the "item"
    // section.
    if (UIWnd* first = selector->Child(0))
      first->SetTextF("%s %d %s %d", pageWord.c_str(), 1, ofWord.c_str(), pageCount);
    const std::string itemType = IniGetStdString(kHelpFile, "item", "type");
    for (int i = 2; i <= pageCount; ++i) {
      std::unique_ptr<UIWnd> item = CreateWidget(itemType.c_str());
      if (!item) break;
      item->Load(kHelpFile, "item");
      item->SetTextF("%s %d %s %d", pageWord.c_str(), i, ofWord.c_str(), pageCount);
      // Stops at the first item refused, since a gap would shift later pages against their focus
      // index.
      if (!selector->AddChild(std::move(item))) break;
    }
  }
  char pageFile[64];
  std::snprintf(pageFile, sizeof pageFile, "%s%d%s", "data/help", page, ".ini");
  for (const std::string& section : PageSections(page))
    CreateChildFromIni(pageFile, section.c_str(), 0, -1);
  if (selector) selector->SetFocus(page, 0);
  SetFocus(IndexOfChild(selector), 0);
}

int UIHelpMenu::Update(int ms) {
  // All three clocks run on every page and ignore ms: frameA and frameC move every 4th call,
  // frameB every 40th.
  Step(timerA, frameA, 100, 8);
  Step(timerB, frameB, 1000, 3);
  Step(timerC, frameC, 100, 25);
  UIBaseMenu::Update(ms);
  return 1;
}

int UIHelpMenu::Draw() {
  UIWndSprite::Draw();
  const GameResources& r = Resources();
  auto blue = [&r](int bonus) { return r.colouredBonus[bonus][COLOUR_BLUE].get(); };
  switch (page) {
    case 4:
      DrawPicture(140, 102, blue(CB_X2), 0);
      DrawPicture(140, 122, blue(CB_X3), 0);
      DrawPicture(140, 142, blue(CB_BOMB), 0);
      DrawPicture(137, 175, r.bonusMulticolor.get(), 0);
      // The last argument is the counter times a step: frameA runs from 0 to 7, so this passes 0
      // to 700 in hundreds.
      DrawPicture(121, 200, r.bonusRandom.get(), frameA * 100, DRAW_ADD);
      DrawPicture(135, 215, r.randomIcon.get(), frameB * 500);
      DrawPicture(140, 262, blue(CB_QUAKE), 0);
      DrawPicture(140, 302, r.bonusTime.get(), 0);
      DrawPicture(138, 342, blue(CB_MOVE), 0);
      break;
    case 5:
      DrawPicture(140, 100, r.flyingBroom.get(), 0);
      DrawPicture(146, 205, r.lock.get(), 0);
      break;
    case 6:
      DrawPicture(148, 125, r.lock2.get(), 0);
      DrawPicture(146, 280, r.trash.get(), frameC * 100);
      break;
    default:
      break;
  }
  return 1;
}

int UIHelpMenu::OnCommand(UIWnd* source) {
  if (IsNamed(source, "escape") || IsNamed(source, "back")) return CloseScreen(this, nullptr);
  // The selector's focus is the index of the page wanted; a new screen built for it replaces this
  // one.
  if (IsNamed(source, "arrow")) return CloseScreen(this, OpenHelp(source->focus));
  return 0;
}

// ---- Score table ----------------------------------------------------------------------------

std::unique_ptr<UIWnd> OpenScores(int gameType, bool afterGame) {
  return std::make_unique<UIScoreMenu>(gameType, afterGame);
}

// Collects the named profiles with their scores for the game type and the current difficulty, pads
// the list with built-in players, and sorts it highest first. The list may be longer than the
// table; the caller takes the rows it needs.
std::vector<ScoreEntry> RankScores(int gameType) {
  static constexpr const char* kKeys[3] = {"EASYSCORES", "MEDIUMSCORES", "HARDSCORES"};
  const char* prefix = gameType == GAME_ARCADE ? "ARCADE" : "PUZZLE";
  const char* key = kKeys[User().RecordDifficulty()];
  std::vector<ScoreEntry> entries;
  const int n = ProfileCount();
  char name[kProfileFieldSize];
  for (int p = 0; p < n; ++p) {
    // Cleared each round, so a name left from the previous profile cannot be counted twice if none
    // is written.
    name[0] = '\0';
    ProfileName(p, name, sizeof name);
    if (!*name || NameEquals(name, kMainSection)) continue;
    SetCurrentProfile(name);
    ScoreEntry e{name, 0};
    ProfileGetInt(prefix, key, e.score, -kProfileRangeMax, kProfileRangeMax, 0);
    entries.push_back(std::move(e));
  }
  // The built-in names fill the table up to 30 entries with its sections (MAIN counted).
  const int builtIn = std::clamp(kScoreEntries - n, 0, UIScoreMenu::kBuiltIn);
  // With n = 10 the table wants 20 more, limited to kBuiltIn. Counting starts at the highest
  // numbered section, so when fewer are needed it is the low numbers that drop out.
  for (int k = 0; k < builtIn; ++k) {
    const std::string section = "player" + std::to_string(UIScoreMenu::kBuiltIn - k);
    entries.push_back({IniGetStdString(kBuiltInFile, section.c_str(), "name"),
                       IniGetInt(kBuiltInFile, section.c_str(), "score")});
  }
  // Stable, so on equal scores a real player stays ahead of the built-in names added later.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const ScoreEntry& a, const ScoreEntry& b) { return a.score > b.score; });
  return entries;
}

UIScoreMenu::UIScoreMenu(int type, bool finished) : afterGame(finished) {
  const char* file = layoutFile.c_str();
  Load(file, "main");
  UIWnd* selector = CreateChildFromIni(file, "gametype", 1, -1);
  CreateChildFromIni(file, "back", 1, -1);
  // -1 stands for the game type chosen in the menus; it is resolved before the ranking, which
  // needs the real value.
  gameType = type == -1 ? User().gameType : type;
  entries = RankScores(gameType);
  for (int r = 0; r < kRows; ++r) {
    UIWnd* number = CreateChildFromIni(file, "number", 0, -1);
    UIWnd* name = CreateChildFromIni(file, "name", 0, -1);
    UIWnd* score = CreateChildFromIni(file, "score", 0, -1);
    if (number && name) number->SetTextF("%d.", r + 1);
    const ScoreEntry* e = r < int(entries.size()) ? &entries[size_t(r)] : nullptr;
    // A missing, unnamed or scoreless entry keeps its row number but gets no name or score.
    if (e && !e->name.empty() && e->score > 0) {
      if (name) name->SetText(e->name.c_str());
      if (score) score->SetTextF("%d", e->score);
    }
    const bool mine =
        e && *User().currentPlayer && NameEquals(e->name.c_str(), User().currentPlayer);
    for (UIWnd* w : {number, name, score}) {
      if (!w) continue;
      if (mine) w->select = 2;
      // Every row loads the same three sections, so the offset by r is what separates them.
      w->Move(0, r * kRowPitch);
    }
  }
  if (selector) selector->SetFocus(gameType, 0);
  SetFocus(IndexOfChild(selector), 0);
}

int UIScoreMenu::OnCommand(UIWnd* source) {
  if (IsNamed(source, "back") || IsNamed(source, "escape")) {
    // After a game the main menu follows; otherwise closing is enough, with no replacement.
    if (afterGame) return ShowScreen(std::make_unique<UIMainMenu>());
    return CloseScreen(this, nullptr);
  }
  // afterGame is handed on, so "back" still leads to the right place after the type was switched.
  if (IsNamed(source, "gametype")) return CloseScreen(this, OpenScores(source->focus, afterGame));
  return 0;
}
