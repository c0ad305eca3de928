#include "content/rollout.h"

#include <string>

#include "base/log.h"
#include "content/panel_hooks.h"
#include "content/resources.h"
#include "game/rules.h"
#include "game/state.h"
#include "gfx/draw.h"
#include "gfx/font.h"
#include "res/ini.h"
#include "res/name.h"

namespace {

// The roller and paper pieces in the resource set's order.
enum RollPiece : int {
  ROLL_LEFT_BRINK = 0,
  ROLL_RIGHT_BRINK,
  ROLL_CENTER_LINE,
  ROLL_CENTER_RED_LINE,
  ROLL_PAPER_LEFT,
  ROLL_PAPER_RIGHT,
  ROLL_PAPER_CENTER
};

Sprite* Piece(int which) {
  return Resources().roll[which].get();
}

// The small game font, shared by name with the shell's reference.
constexpr const char* kGameFont = "data/game_font_n.tga";

struct IconPlace {
  int x, y;
};

// Where the next-bonus icon stands, by bonus kind.
IconPlace IconPlaceFor(int kind, int gameType) {
  switch (kind) {
    case BONUS_BOMB:
      return {241, 286};
    case BONUS_MULTICOLOR:
      return {222, 280};
    case BONUS_QUAKE:
      return {238, 286};
    case BONUS_TIME_MOVE:
      return gameType == GAME_ARCADE ? IconPlace{220, 286} : IconPlace{216, 284};
    case BONUS_RANDOM:
      return {220, 281};
    default:
      return {230, 286};
  }
}

// The random icon steps to its next image every 700 ms of draws, through three images.
constexpr int kIconStepMs = 700;
constexpr int kIconImages = 3;
constexpr int kIconImageMs = 500;
// The count-up waits two seconds, then turns one percent of the bar every 50 ms.
constexpr int kCountUpDelayMs = 2000;
constexpr int kCountUpTickMs = 50;

}  // namespace

// ---- CVertRollOut ---------------------------------------------------------------------------

CVertRollOut::CVertRollOut(const char* path) {
  LoadPreset(path);
}

void CVertRollOut::LoadPreset(const char* path) {
  if (!path) path = "";
  panelX = IniGetInt(path, "rollout", "x");
  panelY = IniGetInt(path, "rollout", "y");
  panelWidth = IniGetInt(path, "rollout", "width");
  panelHeight = IniGetInt(path, "rollout", "height");
  speed = IniGetInt(path, "rollout", "speed");
  closeTime = IniGetInt(path, "rollout", "close_time");
  presetPath = path;
  for (const std::string& section : IniListSections(path)) {
    const int childState =
        IniGetInt(path, section.c_str(), "use_ignore") == 1 ? UISTATE_DISABLED : UISTATE_NORMAL;
    CreateChildFromIni(path, section.c_str(), childState, -1);
  }
}

void CVertRollOut::Open() {
  opening = 0;
  settled = false;
  isOpening = true;
}

void CVertRollOut::Close() {
  settled = false;
  isOpening = false;
}

int CVertRollOut::Update(int ms) {
  if (settled) {
    if (closeTime > 0) {
      closeTimer += ms;
      // Once fired it fires at every later settled step, which keeps the panel closed.
      if (closeTimer >= closeTime) {
        closedByTimer = true;
        Close();
      }
    }
  } else if (isOpening) {
    if (opening < FullOpening()) {
      opening += speed;
    } else {
      settled = true;
    }
  } else if (opening <= 0) {
    settled = true;
  } else {
    opening -= speed;
  }
  // The whole base update: the panel's own time advances too, so the base menu's guard
  // against keys before the first update lets keys through from the next step on.
  UIWnd::Update(ms);
  return 1;
}

void CVertRollOut::DrawRoller(int rowY) const {
  const int X = panelX, W = panelWidth, L = panelX + 15;
  Sprite* red = Piece(ROLL_CENTER_RED_LINE);
  grDraw(X, rowY, Piece(ROLL_LEFT_BRINK), 0);
  grDraw(X + kBrinkWidth, rowY, 4, kRedLineHeight, red, 0, 0, kRedLineWidth, kRedLineHeight, 0);
  grDraw(L, rowY, W, kLineTileHeight, Piece(ROLL_CENTER_LINE), 0, 0, kLineTileWidth,
         kLineTileHeight, 0);
  grDraw(L + W, rowY, 4, kRedLineHeight, red, 0, 0, kRedLineWidth, kRedLineHeight, 0);
  grDraw(L + W + 4, rowY, Piece(ROLL_RIGHT_BRINK), 0);
}

int CVertRollOut::Draw() {
  const int X = panelX, Y = panelY, W = panelWidth, o = opening, L = panelX + 15;
  if (closedByTimer && o == 0) return 0;
  DrawRoller(Y - o);
  for (int r = Y + 8 - o; r < Y + 8 + o; r += kPaperEdgeStep) {
    grDraw(L, r, Piece(ROLL_PAPER_LEFT), 0);
    grDraw(X + W + 9, r, Piece(ROLL_PAPER_RIGHT), 0);
  }
  if (o > 0) {
    grDraw(L + kPaperInset, Y + 8 - o, W - 11, 2 * o, Piece(ROLL_PAPER_CENTER), 0, 0,
           kPaperTileWidth, kPaperTileHeight, 0);
  }
  DrawRoller(Y + 6 + o);
  if (!settled) return 0;
  UIWndSprite::Draw();
  return 1;
}

UIWnd* CVertRollOut::NeedChild(const char* childName) const {
  UIWnd* child = FindChild(childName);
  if (!child) LogPrint("WARNING: roll-out %s has no child \"%s\"\n", presetPath.c_str(), childName);
  return child;
}

// ---- CRollOut_Defeat ------------------------------------------------------------------------

CRollOut_Defeat::CRollOut_Defeat(const char* path) : CVertRollOut(path) {
  if (UIWnd* holder = FindChild("no_more_moves")) {
    holder->hidden = 1;
    holder->state = UISTATE_DISABLED;
  }
  if (int i = IndexOfChild("play_again"); i >= 0) SetFocus(i, 0);
}

void CRollOut_Defeat::ShowNoMoreMoves() {
  UIWnd* holder = NeedChild("no_more_moves");
  UIWnd* shown = NeedChild("defeat");
  if (holder && shown) shown->SetText(holder->text);
}

int CRollOut_Defeat::OnCommand(UIWnd* source) {
  if (source && NameEquals(source->name, "play_again")) {
    if (auto& toMainMenu = GetPanelHooks().toMainMenu) toMainMenu();
    return 1;
  }
  return CVertRollOut::OnCommand(source);
}

// ---- CRollOut_Win ---------------------------------------------------------------------------

Sprite* NextBonusIcon(int bonusKind, int gameType) {
  // The first colour family is blue, the colour of the lamp.
  return BonusPicture(bonusKind, PIECE_LAMP, gameType);
}

CRollOut_Win::CRollOut_Win(const char* path, GameState& game)
    : CVertRollOut(path), game_(game), font_(LoadFont(kGameFont)) {
  if (int i = IndexOfChild("playnextlev"); i >= 0) SetFocus(i, 0);
}

void CRollOut_Win::SetNumber(const char* childName, int value, bool required) {
  UIWnd* child = required ? NeedChild(childName) : FindChild(childName);
  if (child) child->SetTextF("%d", value);
}

void CRollOut_Win::SetWinStats(const WinStats& stats) {
  SetWinStats(stats.gameType, stats.shownScore, stats.levelScore, stats.unitsUsed,
              stats.broomsOrBestShot, NextBonusIcon(stats.nextBonusKind, stats.gameType),
              stats.nextBonusKind);
}

void CRollOut_Win::SetWinStats(int type, int total, int level, int time, int best, Sprite* icon,
                               int kind) {
  gameType = type;
  totalScore = total;
  levelScore = level;
  levelTime = time;
  bestShot = best;
  nextBonusIcon = icon;
  nextBonusKind = kind;
  delayTimer = countdownTimer = bonusScore = 0;
  statsPending = true;

  const bool bonusLevel = game_.bonusLevel;
  SetNumber("vartotalscores", totalScore, true);
  SetNumber("varlevscores", levelScore, true);
  if (UIWnd* caption = FindChild("strbonusscores"); caption && bonusLevel) caption->SetText("");
  if (UIWnd* value = FindChild("varbonusscores")) value->SetText(bonusLevel ? "" : "0");
  if (game_.record.currentLevel == kLastLevel) {
    if (auto& offer = GetPanelHooks().offerBestTotal) offer(totalScore);
  }
  if (bonusLevel) {
    if (UIWnd* caption = NeedChild("strbestshot")) {
      // The caption's units narrowed to their low bytes.
      const uint16_t* wide = Resources().bonusBroomsText;
      uint16_t narrow[kTextUnits];
      int i = 0;
      for (; i < kTextUnits - 1 && wide[i]; ++i) narrow[i] = uint16_t(wide[i] & 0xFF);
      narrow[i] = 0;
      caption->SetText(narrow);
    }
  }
  SetNumber("varbestshot", bestShot, true);
  if (UIWnd* used = NeedChild("varlevtime")) {
    if (gameType == GAME_ARCADE) {
      const int minutes = levelTime / 60, seconds = levelTime % 60;
      used->SetTextF("%s%d:%s%d", minutes < 10 ? "0" : "", minutes, seconds < 10 ? "0" : "",
                     seconds);
    } else {
      used->SetTextF("%d", levelTime);
    }
  }
  if (nextBonusKind == 0) {
    if (UIWnd* caption = NeedChild("strnextbonuses")) caption->SetText("");
  }
}

int CRollOut_Win::Update(int ms) {
  if (delayTimer < kCountUpDelayMs) delayTimer += ms;
  const int p = game_.levelBar.Percent();
  if (!game_.bonusLevel && delayTimer >= kCountUpDelayMs && FullyOpen() && p > 0) {
    countdownTimer += ms;
    if (countdownTimer >= kCountUpTickMs) {
      countdownTimer = 0;
      // The percentage is read back from the bar's pixels at every tick, so a bar whose
      // height is not a multiple of 100 drains in fewer ticks than its percentage.
      game_.levelBar.SetPercent(p - 1);
      const int points = game_.config.scoresPlus;
      totalScore += points;
      levelScore += points;
      bonusScore += points;
      SetNumber("varbonusscores", bonusScore, false);
      SetNumber("varlevscores", levelScore, false);
      SetNumber("vartotalscores", totalScore, false);
      if (UISoundPlayer play = UIGetGlobals().playSound) play("roll_out");
    }
  }
  return CVertRollOut::Update(ms);
}

int CRollOut_Win::OnCommand(UIWnd* source) {
  if (!source || !NameEquals(source->name, "playnextlev")) return 0;
  const int p = game_.levelBar.Percent();
  if (p > 0 && !game_.bonusLevel) {
    // Half of what is left, at once (a bonus level earns no time bonus).
    const int points = TimeBonusAtOnce(game_, p);
    totalScore += points;
    levelScore += points;
    // The time left is spent: a second press (the panel stays while the player replays
    // levels below the highest one reached) must not pay it again.
    game_.levelBar.SetPercent(0);
    SetNumber("varlevscores", levelScore, false);
    SetNumber("vartotalscores", totalScore, false);
  }
  if (!statsPending) return 1;
  PanelHooks& hooks = GetPanelHooks();
  // The best total of the last level counts its time bonus as well.
  if (game_.record.currentLevel == kLastLevel && hooks.offerBestTotal) {
    hooks.offerBestTotal(totalScore);
  }
  if (hooks.playNextLevel) hooks.playNextLevel(levelScore);  // may destroy this panel
  return 1;
}

void CRollOut_Win::DrawNextBonus() {
  const IconPlace at = IconPlaceFor(nextBonusKind, gameType);
  if (nextBonusKind == BONUS_RANDOM) {
    // Its own clock, stepped by draws.
    iconTimer += 25;
    if (iconTimer >= kIconStepMs) {
      iconTimer = 0;
      iconFrame = (iconFrame + 1) % kIconImages;
    }
    grDraw(at.x, at.y, Resources().randomIcon.get(), iconFrame * kIconImageMs);
  } else {
    grDraw(at.x, at.y, nextBonusIcon, 0);
  }
  const uint16_t* text = BonusText(nextBonusKind, gameType);
  if (text && text[0]) grTextW(font_.get(), 300, 295, text, 0, -1, 0);
}

int CRollOut_Win::Draw() {
  const int drawn = CVertRollOut::Draw();
  if (FullyOpen() && nextBonusKind != 0 && nextBonusIcon) DrawNextBonus();
  return drawn;
}
