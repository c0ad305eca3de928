/*
 * Runs a level step by step and turns keys and mouse into moves. StartLevel prepares the state;
 * each Update then passes through the reveal, the intro and the go panel until PlayStep may run
 * the rules. The input handlers change the cursor, selection and broom or start a swap, and later
 * steps carry those on. DrawnFrame advances the tip and broom glow separately, once per drawn
 * frame. Sounds, panels and pointer changes leave through GameEvents.
 */
#include "game/driver.h"

#include <utility>

#include "game/rules.h"

void ResetGameState(GameState& g) {
  // Assigning through the base reference replaces just the LevelState part; members that GameState
  // adds itself keep their values.
  static_cast<LevelState&>(g) = LevelState{};
}

// Returns whether the level loaded, but finishes the setup in either case.
bool StartLevel(GameState& g, GameEvents& ev, const LevelSet& set, const BoardArea& area,
                uint32_t seed) {
  g.shownScore = 0;
  // Seeding precedes the first draw, so a seed always gives the same starting cell for the reveal.
  g.rng.Seed(seed);
  g.effects.breakups.Deactivate();
  g.effects.lockBreaks.Deactivate();
  g.effects.season.Deactivate();
  g.effects.sparkles.Deactivate();
  g.effects.season.mode = g.seasonMode;
  g.levelNumber = g.record.currentLevel;
  const uint16_t alpha = g.IsTutorial() ? 255 : 0;
  for (uint16_t& a : g.board.cellAlpha) a = alpha;
  const int column = g.rng.Range(kColumns);
  const int row = g.rng.Range(kRows);
  // The reveal begins as a rectangle of one random cell, which RevealStep then widens.
  g.revealLeft = g.revealRight = column;
  g.revealTop = g.revealBottom = row;
  Board& b = g.board;
  b.swapFrom = b.swapTo = CellPos{};
  for (bool& a : b.arrived) a = false;
  b.revert = b.swapping = false;
  g.cursor = CellPos{};
  b.animClock = 0;
  b.cellsToClear = 0;
  const bool loaded = LoadLevel(g, ev, set, g.record.currentLevel);
  b.ClearMarks();
  b.ComputeOrigin(area);
  FillBoard(g);
  g.effects.season.Restart(-1, g.rng);
  // A cursor position set since the reset above is kept; this is just the fallback.
  if (!g.cursor.IsSet()) g.cursor = b.FirstPlayableCell();
  // The faster bar step and the 25 tick period serve the intro; UpdateStep later changes them to 1
  // and 1000.
  g.levelBar.step = 3;
  g.shownScore = g.record.totalScore;
  ev.SetTimeTickPeriod(25);
  return loaded;
}

namespace {

// Brightens the cells inside the reveal rectangle and widens it by one cell on each side once none
// of them is below 25. At the slowest rate of 6, a new ring needs five steps, reaching 30, before
// the next one starts.
void RevealStep(GameState& g, GameEvents& ev) {
  const int step = g.levelBar.step > 0 ? g.levelBar.step : 1;
  // With step 3, a limit of 900 gives 900 / 75 = 12 per step, while 300 gives 4 and is raised to
  // 6.
  int s = g.levelLimit / (step * 25);
  if (s < 6) s = 6;
  bool changed = false, dim = false;
  for (int r = g.revealTop; r <= g.revealBottom; ++r) {
    for (int c = g.revealLeft; c <= g.revealRight; ++c) {
      uint16_t& a = g.board.cellAlpha[CellIndex(c, r)];
      if (a < 255) {
        a = static_cast<uint16_t>(a + s > 255 ? 255 : a + s);
        changed = true;
      }
      if (a < 25) dim = true;
    }
  }
  if (!dim) {
    if (g.revealLeft > 0) --g.revealLeft;
    if (g.revealTop > 0) --g.revealTop;
    if (g.revealRight < kColumns - 1) ++g.revealRight;
    if (g.revealBottom < kRows - 1) ++g.revealBottom;
  }
  // The full rectangle is not enough: a pass that changes nothing proves that every cell is at 255
  // before the frame is baked.
  if (g.revealLeft == 0 && g.revealTop == 0 && g.revealRight == kColumns - 1 &&
      g.revealBottom == kRows - 1 && !changed) {
    g.boardReady = true;
    ev.BakeBoardFrame();
  }
}

void AdvanceEffects(GameState& g) {
  BoardEffects& fx = g.effects;
  fx.breakups.Update();
  fx.lockBreaks.Update();
  if (!g.decorations) return;
  fx.season.Update(g.rng);
  fx.sparkles.Update();
  g.glintClock += kStepMs;
  // Each try tests one random cell, and an unsuitable one simply gives no sparkle this time.
  if (g.glintClock >= 150) {
    g.glintClock = 0;
    const int row = g.rng.Range(kRows);
    const int column = g.rng.Range(kColumns);
    const Cell& cell = std::as_const(g.board).CellAt(column, row);
    const Point home = g.board.HomePosition(column, row);
    // The piece must rest at home, since the sparkle is placed there and would miss a moving
    // piece.
    if (cell.piece != 0 && IsPlayable(cell) && cell.lock == 0 && cell.x == home.x &&
        cell.y == home.y)
      fx.sparkles.Spawn(home.x, home.y, g.rng);
  }
}

void Remove(GameState& g, GameEvents& ev) {
  const Removal removal = RemoveMarked(g, ev);
  if (removal.count > 0)
    ScoreRemoval(g, ev, removal.count, removal.brokeCell, removal.lastRow, removal.lastColumn);
  // Cleared after scoring, and also when nothing was removed, so that no count carries over into
  // the next removal.
  g.x2Count = g.x3Count = g.removedCount = 0;
}

void QuakeStep(GameState& g, GameEvents& ev) {
  const bool shaking = StepQuake(g);
  ev.PlaySound("quake");
  // The marks that steered the shaking now decide what is removed.
  if (!shaking) Remove(g, ev);
}

// Runs one step of the rules, returning 0 during a removal pause and 1 otherwise. The early
// returns freeze what comes after them: a swap, for example, holds up matching, the bonus clock
// and gravity.
int PlayStep(GameState& g, GameEvents& ev, int ms) {
  ++g.playSteps;
  // The turning points are tested for equality, so the pulse has to stay on the series 100, 115,
  // 130 up to 355.
  if (g.cursorPulse == 355) {
    g.pulseRising = false;
    g.cursorPulse = 340;
  } else if (g.cursorPulse == 100) {
    g.cursorPulse = 115;
    g.pulseRising = true;
  } else {
    g.cursorPulse += g.pulseRising ? 15 : -15;
  }
  if (!g.IsTutorial()) StepCounter(g, ev);
  if (g.removing) {
    StepRemovalPause(g);
    return 0;
  }
  if (StepSwap(g)) return 1;
  if (g.levelHasRandom) StepRandomChange(g, ms);
  if (!g.falling) {
    if (g.levelHasTrash && !g.trashShown) PlaceTrash(g, ev);
    // A running quake must skip ClearMarks, because the marks tell it which cells to shake.
    if (g.quakeActive) {
      QuakeStep(g, ev);
    } else {
      g.board.ClearMarks();
      if (g.idle.Holds(g.board)) {
        // The board last found at rest with no line on it: nothing to detect or remove.
        g.x2Count = g.x3Count = g.removedCount = 0;
      } else {
        DetectMatches(g, 3, true);
        // No quake was active on entering this branch, so a set flag means that DetectMatches has
        // just started one; removal then waits until it ends.
        if (g.quakeActive)
          QuakeStep(g, ev);
        else
          Remove(g, ev);
      }
    }
  }
  AdvanceBroomWindow(g, ev, ms);
  if (g.broomArmed && g.broomErasing) {
    StepBroomErase(g, ev);
    return 1;
  }
  if (g.heldArrow == -1) {
    g.repeatCount = 0;
  } else if (++g.repeatCount >= 15) {
    g.repeatCount = 0;
    MoveCursor(g, ev, g.heldArrow);
  }
  AdvanceBonusClock(g, ms);
  StepComboWindow(g, ms);
  if (!g.falling && !g.tipShowing) g.tipClock += kStepMs;
  if (g.tipClock >= g.config.tipTimer && !g.tipShowing) {
    g.tipClock = 0;
    g.tipCells = g.IsTutorial() ? SwapPair{{7, 4}, {7, 3}} : FindMoves(g);
    g.tipAnimClock = 0;
    g.tipShowing = true;
  }
  // The pause was ruled out above, so a set flag here comes from this step's own removal;
  // refilling must wait for it.
  if (!g.removing) {
    // A board unchanged since it was last found at rest with full spawn cells neither
    // refills nor moves: skipping both is exact.
    IdleBoardCache& idle = g.idle;
    if (idle.refillIdle && idle.Holds(g.board)) {
      g.falling = false;
      idle.gravityIdleNow = true;
    } else {
      const uint64_t draws = g.rng.draws;
      RefillSpawnCells(g);
      g.falling = ApplyGravity(g);
      idle.gravityIdleNow = !g.falling && g.rng.draws == draws;  // nothing was refilled either
    }
    if (g.falling) ev.PlaySound("elem_down");
    CheckLevelEnd(g, ev);
    // The flag holds only for the CheckLevelEnd call above and must not leak into a later step.
    idle.gravityIdleNow = false;
  }
  if (g.bonusLevel) InjectBonusLevelBonus(g);
  return 1;
}

}  // namespace

namespace {

int UpdateStep(GameState& g, GameEvents& ev, int ms);

}  // namespace

// Compares the bar before and after the whole step, so several changes within it cause one
// notification.
int Update(GameState& g, GameEvents& ev, int ms) {
  const LevelBar before = g.levelBar;
  const int result = UpdateStep(g, ev, ms);
  const LevelBar& bar = g.levelBar;
  if (bar.shown != before.shown || bar.blinkOn != before.blinkOn ||
      bar.blinkPhase != before.blinkPhase)
    ev.LevelBarChanged(bar.shown, bar.blinkOn, bar.blinkPhase);
  return result;
}

namespace {

int UpdateStep(GameState& g, GameEvents& ev, int ms) {
  ++g.steps;
  // Only an end-of-level check of this very step may find the board at rest: a step that
  // ends early (a removal pause, a swap, a broom erase) leaves it unsettled.
  g.settled = false;
  Board& b = g.board;
  b.animClock += ms;
  // The clock restarts at 0 and drops the excess: 990 plus 25 gives 0, not 15.
  if (b.animClock > 1000) b.animClock = 0;
  if (!g.boardReady)
    RevealStep(g, ev);
  else
    AdvanceEffects(g);
  // Placed after the effects so that they keep moving once the level has ended.
  if (g.levelEnded) return 1;
  // The tutorial skips the reveal, intro and go panel by setting their flags together;
  // tutorialAdded makes this happen once.
  if (g.levelNumber == 1 && !g.tutorialAdded && !g.tutorialPassed) {
    g.levelCounter = g.levelLimit;
    ev.UpdateTimeDisplay(g.levelLimit, kStepMs);
    g.levelBar.SetPercent(100);
    g.introDone = g.goDone = g.boardReady = true;
    g.tutorialAdded = true;
    ev.ShowTutorial();
    ev.BakeBoardFrame();
    return 0;
  }
  if (!g.introDone) {
    g.levelBar.Update(g.levelCounter, g.levelLimit);
    // A bar without height counts as full, otherwise the intro could never finish.
    const int p = g.levelBar.height > 0 ? g.levelBar.Percent() : 100;
    if (p == 100) {
      g.levelBar.step = 1;
      ev.OpenGoPanel();
      g.introDone = true;
    }
    // The shown time grows with the bar: a limit of 120 at 50 percent shows 60. The product is
    // taken in 64 bits so that a large limit cannot overflow.
    ev.UpdateTimeDisplay(static_cast<int>(static_cast<int64_t>(g.levelLimit) * p / 100), ms);
    return 1;
  }
  if (!g.goDone) {
    if (ev.GoPanelClosed()) {
      g.goDone = true;
      ev.SetTimeTickPeriod(1000);
    }
    return 1;
  }
  // The reveal can outlast the go panel, and play waits for it.
  if (!g.boardReady) return 1;
  return PlayStep(g, ev, ms);
}

}  // namespace

void DrawnFrame(GameState& g) {
  if (g.tipShowing && g.tipCells.first.column != -1 && g.tipCells.second.column != -1) {
    g.tipAnimClock += 10;
    // Starting from 0, a tip lasts 100 drawn frames.
    if (g.tipAnimClock >= 1000) g.tipShowing = false;
  }
  if (g.broomAddShowing) {
    g.broomAddTick += 10;
    // Each picture stays for 5 drawn frames; 8 pictures shown twice make 80 frames in all.
    if (g.broomAddTick >= 50) {
      g.broomAddTick = 0;
      if (++g.broomAddFrame > 7) {
        g.broomAddFrame = 0;
        if (++g.broomAddLoops >= 2) {
          g.broomAddLoops = 0;
          g.broomAddShowing = false;
        }
      }
    }
  }
}

void MoveCursor(GameState& g, GameEvents& ev, int direction) {
  // With a piece selected the cursor stays put unless the last StartSwap succeeded.
  if (g.hasSelection && !g.legalSwapMade) return;
  const Board& b = g.board;
  if (direction == 4) {
    g.cursor = b.FirstPlayableCell();
    return;
  }
  if (!g.cursor.IsSet() || direction < 0 || direction > 3) return;
  const bool horizontal = direction == DIR_LEFT || direction == DIR_RIGHT;
  const int span = horizontal ? kColumns : kRows;
  const int delta = direction == DIR_LEFT || direction == DIR_UP ? -1 : 1;
  CellPos at = g.cursor;
  // Tries every other cell of the line once, so a line with no other playable cell ends the loop
  // and leaves the cursor where it was.
  for (int i = 1; i < span; ++i) {
    int& coordinate = horizontal ? at.column : at.row;
    // Adding the span keeps the value from going negative: moving left from column 0 in a span of
    // 8 gives 7.
    coordinate = (coordinate + delta + span) % span;
    if (IsPlayable(b.CellAt(at.column, at.row))) {
      g.cursor = at;
      break;
    }
  }
  ev.PlaySound("cursor_move");
}

namespace {

bool OnBroomIcon(const GameState& g, int x, int y) {
  return x >= g.broomIconX && x <= g.broomIconX + g.broomIconWidth && y >= g.broomIconY &&
         y < g.broomIconY + g.broomIconHeight;
}

}  // namespace

// Handles a press in one pass: a left click is first translated into Enter or an arrow key, then
// goes through the same switch as the keyboard.
bool OnKeyDown(GameState& g, GameEvents& ev, int key, int x, int y) {
  if (g.levelEnded) return true;
  g.tipClock = 0;
  if (!g.PlayBegun() && key != kKeyEscape && key != kKeyLeftButton) return false;
  // The key that closes the tutorial is not swallowed; it goes on to act on the board.
  if (g.IsTutorial() && key != kKeyEscape) {
    g.tutorialPassed = true;
    ev.HideTutorial();
  }
  if (g.board.swapping || g.broomErasing) return true;
  g.mouseSwap = false;
  if (key == kKeyLeftButton) {
    g.mouseDrag = true;
    const CellPos at = g.board.CellFromPoint(x, y);
    // Tested before the board check below, which would reject a click on an icon lying outside the
    // board.
    if (OnBroomIcon(g, x, y)) {
      if (g.broomArmed) {
        DisarmBroom(g, ev);
        return false;
      }
      if (g.brooms > 0 && g.levelCounter > 0 && !g.falling) {
        ArmBroom(g, ev);
        return false;
      }
    }
    if (!OnBoard(at.column, at.row)) return true;
    const Cell& cell = std::as_const(g.board).CellAt(at.column, at.row);
    if (!IsPlayable(cell) || cell.lock != 0 || cell.bonus == BONUS_TRASH) return true;
    if (g.broomArmed && g.brooms > 0) {
      // Clicking an empty cell does nothing and leaves the broom armed.
      if (cell.piece != 0) TargetBroom(g, at.column, at.row);
      return false;
    }
    if (g.hasSelection && !g.falling) {
      const CellPos s = g.selected, c = g.cursor;
      // The direction comes from the cursor, which OnMouseMove keeps under the pointer, not from
      // the clicked cell. With (3, 4) selected and the cursor at (4, 4) the click becomes the
      // right arrow; a cursor that is not a neighbour takes over the selection.
      if (c.row == s.row && c.column == s.column + 1)
        key = kKeyRight;
      else if (c.row == s.row && c.column == s.column - 1)
        key = kKeyLeft;
      else if (c.column == s.column && c.row == s.row + 1)
        key = kKeyDown;
      else if (c.column == s.column && c.row == s.row - 1)
        key = kKeyUp;
      else {
        g.selected = g.cursor;
        ev.PlaySound("elem_select");
      }
    }
    if (!g.hasSelection && !g.falling) key = kKeyEnter;
    g.mouseSwap = true;
  }
  if (key == kKeyRightButton) {
    if (g.levelCounter > 0) DisarmBroom(g, ev);
    g.hasSelection = false;
    return false;
  }
  switch (key) {
    case kKeyEnter:
      if (g.hasSelection) {
        g.hasSelection = false;
        g.selected = CellPos{};
        ev.PlaySound("elem_select");
      } else if (CanSelect(g, g.cursor.column, g.cursor.row)) {
        g.hasSelection = true;
        g.selected = g.cursor;
        ev.PlaySound("elem_select");
      }
      break;
    case kKeyLeft:
    case kKeyUp:
    case kKeyRight:
    case kKeyDown:
      // Remembered so that PlayStep can repeat the move until OnKeyUp clears it.
      g.heldArrow = KeyDirection(key);
      MoveCursor(g, ev, g.heldArrow);
      break;
    case kKeyBroom:
      if (g.brooms > 0 && g.levelCounter > 0 && !g.hasSelection && !g.falling) {
        ArmBroom(g, ev);
        return true;
      }
      break;
    default:
      break;
  }
  // Set after the switch, so the MoveCursor call above still saw the result of the previous
  // attempt.
  g.legalSwapMade = StartSwap(g, ev, key);
  return true;
}

// Releasing any key stops the arrow repeat, not just the arrow that started it.
void OnKeyUp(GameState& g, int key) {
  if (!g.PlayBegun() && key != kKeyEscape && key != kKeyLeftButton) return;
  g.mouseDrag = false;
  g.heldArrow = -1;
}

void OnMouseMove(GameState& g, GameEvents& ev, int x, int y) {
  if (g.levelEnded) return;
  g.tipClock = 0;
  if (!g.PlayBegun()) return;
  const CellPos at = g.board.CellFromPoint(x + 4, y);
  if (!OnBoard(at.column, at.row) ||
      !IsPlayable(std::as_const(g.board).CellAt(at.column, at.row)) || at == g.lastHovered)
    return;
  if (g.mouseDrag && g.hasSelection && !g.falling) {
    const CellPos last = g.lastHovered;
    int key = 0;
    // A diagonal drag counts as horizontal: from (3, 3) to (4, 2) is a move to the right.
    if (at.column == last.column && at.row < last.row)
      key = kKeyUp;
    else if (at.column == last.column && at.row > last.row)
      key = kKeyDown;
    else if (at.column < last.column)
      key = kKeyLeft;
    else if (at.column > last.column)
      key = kKeyRight;
    g.legalSwapMade = StartSwap(g, ev, key);
  }
  ev.PlaySound("cursor_move");
  g.cursor = at;
  // Must follow the drag test, which needs the previous cell to find the direction.
  g.lastHovered = at;
}

bool GameCommand(GameState& g, int code) {
  switch (code) {
    case COMMAND_LOSE:
    case COMMAND_WIN:
      // Opens every gate in UpdateStep at once, so the next step can reach the rules and their
      // end-of-level check.
      g.introDone = g.goDone = g.boardReady = true;
      g.levelLost = false;
      g.falling = false;
      if (code == COMMAND_LOSE) {
        g.board.cellsToClear = 1;
        g.levelCounter = 0;
        g.brooms = 0;
      } else if (g.bonusLevel) {
        g.levelCounter = 0;
      } else {
        g.board.cellsToClear = 0;
      }
      return true;
    case COMMAND_BROOMS:
      g.brooms += 777;
      return true;
    default:
      return false;
  }
}

// Gives a fixed point inside the cell: a home of (100, 200) yields (115, 217).
Point CellPoint(const GameState& g, int column, int row) {
  const Point home = g.board.HomePosition(column, row);
  return {home.x + 15, home.y + 17};
}
