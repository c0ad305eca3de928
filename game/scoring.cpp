// Scoring a removal, the level counter and its warnings, the level bar, the end-of-level
// check and the advance to the next level.
#include <climits>

#include "game/rules.h"

void LevelBar::SetPercent(int percent) {
  shown = target = percent * height / 100;
}

void LevelBar::Update(int remaining, int limit) {
  target = limit > 0 ? static_cast<int>(static_cast<int64_t>(height) * remaining / limit) : height;
  if (shown > target) shown = shown - step > target ? shown - step : target;
  if (shown < target) shown = shown + step < target ? shown + step : target;
  if (shown < 0) shown = 0;
  if (blinkOn) {
    blinkTimer += blinkStep;
    if (blinkTimer > blinkPeriod) {
      blinkTimer = 0;
      blinkPhase = !blinkPhase;
    }
  }
}

int LevelBar::Percent() const {
  return height > 0 ? shown * 100 / height : 0;
}

void StepCounter(GameState& g, GameEvents& ev) {
  g.levelBar.Update(g.levelCounter, g.levelLimit);
  if (g.IsTimedLevel()) {
    if (g.board.animClock == 1000 && g.levelCounter > 0) {
      --g.levelCounter;
      ++g.unitsUsed;
    }
    ev.UpdateTimeDisplay(g.levelCounter, g.board.animClock);
  } else {
    if (g.legalSwapMade && g.levelCounter > 0) {
      --g.levelCounter;
      ++g.unitsUsed;
    }
    if (g.levelCounter == 0 && g.brooms > 0) {
      // Forced arming on the last move; the pointer changes only when it was not armed.
      if (!g.broomArmed) ev.SetCursor(CURSOR_BROOM);
      g.broomArmed = true;
    }
    g.legalSwapMade = false;
  }
  if (g.gameType != GAME_ARCADE) return;
  const int s = g.levelCounter;
  LevelBar& bar = g.levelBar;
  if (s > 30 || s < 1) {
    bar.blinkOn = false;
    ev.StopSound("no_time1");
    ev.StopSound("no_time2");
  } else if (s >= 16 && s <= 29) {
    bar.blinkOn = true;
    bar.blinkPeriod = 100;
    bar.blinkStep = 5;
    ev.StopSound("no_time2");
    ev.PlaySound("no_time1");
  } else if (s >= 1 && s <= 14) {
    bar.blinkPeriod = 100;
    bar.blinkStep = 20;
    ev.StopSound("no_time1");
    ev.PlaySound("no_time2");
  }
}

void ScoreRemoval(GameState& g, GameEvents& ev, int removedCount, bool brokeCell, int lastRow,
                  int lastColumn) {
  if (removedCount > 0) {
    ++g.comboCount;
    if (brokeCell) {
      const Point at =
          OnBoard(lastColumn, lastRow) ? g.board.HomePosition(lastColumn, lastRow) : Point{};
      if (g.comboCount == 2) ev.ShowComboText(at.x, at.y, COMBO_NORMAL);
      if (g.comboCount == 3) ev.ShowComboText(at.x, at.y, COMBO_X2);
      if (g.comboCount == 4) ev.ShowComboText(at.x, at.y, COMBO_X3);
      if (g.comboCount >= 5) ev.ShowComboText(at.x, at.y, COMBO_SUPER);
      if (g.comboCount == 1 && removedCount > 7) {
        ev.ShowComboText(0, 0, COMBO_WOW);
        ev.PlaySound("wow");
      }
    }
    // Many multipliers in one removal would overflow: the points saturate instead.
    int64_t points = static_cast<int64_t>(removedCount) * g.config.scoresPlus;
    for (int i = 0; i < g.x2Count && points < INT_MAX; ++i) points *= 2;
    for (int i = 0; i < g.x3Count && points < INT_MAX; ++i) points *= 3;
    if (points > INT_MAX) points = INT_MAX;
    if (points < INT_MIN) points = INT_MIN;
    const int p = static_cast<int>(points);
    auto add = [](int32_t& total, int value) {
      int64_t sum = static_cast<int64_t>(total) + value;
      total = static_cast<int32_t>(sum > INT_MAX ? INT_MAX : sum < INT_MIN ? INT_MIN : sum);
    };
    ++g.broomWindowRemovals;
    if (!g.bonusReady) add(g.scoreSinceBonus, p);
    add(g.levelScore, p);
    add(g.shownScore, p);
    if (p > g.bestShot) g.bestShot = p;
    g.removing = true;
    if (g.popupAnchor.IsSet() && OnBoard(g.popupAnchor.column, g.popupAnchor.row)) {
      const Point home = g.board.HomePosition(g.popupAnchor.column, g.popupAnchor.row);
      ev.ShowScorePopup(home.x + 2, home.y + 1, p);
    }
    g.popupAnchor = CellPos{};
  }
  g.x2Count = 0;
  g.x3Count = 0;
  g.removedCount = 0;
}

void StepComboWindow(GameState& g, int ms) {
  g.comboClock += ms;
  if (g.comboClock > 1500) {
    g.comboClock = 0;
    g.comboCount = 0;
  }
}

namespace {

void EndLevel(GameState& g, GameEvents& ev, int outcome, bool noMoreMoves) {
  DisarmBroom(g, ev);
  g.outcome = outcome;
  g.noMoreMoves = noMoreMoves;
  if (outcome == OUTCOME_WIN) {
    WinStats& stats = g.winStats;
    stats.gameType = g.gameType;
    stats.shownScore = g.shownScore;
    stats.levelScore = g.levelScore;
    stats.unitsUsed = g.unitsUsed;
    stats.broomsOrBestShot = g.bonusLevel ? g.broomsEarned : g.bestShot;
    stats.nextBonusIcon = g.nextBonusKind;
    stats.nextBonusKind = g.nextBonusKind;
  }
  ev.LevelEnded(outcome, noMoreMoves);
  ev.StopMusic();
  ev.PlaySound(outcome == OUTCOME_WIN ? "victory" : "defeat");
  g.levelWon = outcome == OUTCOME_WIN;
  g.levelLost = outcome == OUTCOME_DEFEAT;
  g.levelEnded = true;
}

}  // namespace

int CheckLevelEnd(GameState& g, GameEvents& ev) {
  g.settled = false;
  if (g.falling || g.removing) return OUTCOME_NONE;
  g.board.ClearMarks();
  bool m;
  IdleBoardCache& idle = g.idle;
  if (idle.Holds(g.board)) {
    // Same board as the last quiet check: no line, the same moves; only the draw repeats.
    if (idle.moves > 1) g.rng.Range(idle.moves);
    m = idle.moves > 0;
  } else {
    DetectMatches(g, 3, true);
    if (g.board.AnyMarked()) {
      g.levelBar.blinkPhase = true;
      return OUTCOME_NONE;
    }
    const int n = ListMoves(g.board, idle.moveList);
    if (n > 1) g.rng.Range(n);  // FindMoves' choice: always searched, it may draw from Rng
    m = n > 0;
    idle.revision = g.board.Revision();
    idle.moves = n;
    idle.valid = true;
    // Refill and gravity may be skipped on this board only when they were just seen to do
    // nothing on it (not when the check is called on its own).
    idle.refillIdle = idle.gravityIdleNow;
    for (const Cell& cell : g.board.Cells())
      if (cell.kind == CELL_SPAWN && cell.piece == 0) idle.refillIdle = false;
  }
  g.settled = true;
  const int c = g.levelCounter;
  const int b = g.brooms;
  const int t = g.board.cellsToClear;
  int outcome = OUTCOME_NONE;
  bool noMoreMoves = false;
  if (g.gameType == GAME_PUZZLE || g.gameType == GAME_ARCADE) {
    if (t > 0) {
      bool goesOn;
      if (g.gameType == GAME_PUZZLE) {
        // On a timed puzzle level (a bonus level) a broom cannot be armed once the time is
        // up: brooms left then keep the level going only while one is armed, which stays
        // armed there and may still erase. Unarmed, they could never be used and the level
        // would never end.
        const bool broomsUsable = b > 0 && (c > 0 || !g.bonusLevel || g.broomArmed);
        goesOn = broomsUsable || (c != 0 && m);
      } else
        goesOn = (c != 0 || g.levelBar.Percent() != 0) && (m || b > 0);
      if (!goesOn) {
        outcome = OUTCOME_DEFEAT;
        noMoreMoves = !m && b <= 0;
      }
    } else if (g.bonusLevel) {
      if (c == 0) outcome = OUTCOME_WIN;
    } else {
      // An ordinary level is won once its board is cleared, even when the last cells broke
      // after the counter reached 0 (the cascade of the last move or second).
      outcome = OUTCOME_WIN;
    }
  }
  if (outcome != OUTCOME_NONE) EndLevel(g, ev, outcome, noMoreMoves);
  return outcome;
}

int AdvanceLevel(GameState& g, int panelLevelScore) {
  PlayerRecord& rec = g.record;
  ++rec.currentLevel;
  if (rec.currentLevel <= rec.highestLevel) return ADVANCE_STAY;
  if (rec.currentLevel > kLastLevel) rec.currentLevel = kLastLevel;
  if (rec.currentLevel > rec.highestLevel) ++rec.highestLevel;
  int64_t total = static_cast<int64_t>(rec.totalScore) + panelLevelScore;
  rec.totalScore = static_cast<int32_t>(total > INT_MAX ? INT_MAX : total);
  rec.brooms = g.brooms;
  return rec.currentLevel + 1 > kLastLevel ? ADVANCE_SCORE_TABLE : ADVANCE_NEXT_LEVEL;
}

int TimeBonusAtOnce(const GameState& g, int percent) {
  if (g.bonusLevel) return 0;
  return percent / 2 * g.config.scoresPlus;
}
