// Everything the rules make happen on screen or in the speakers goes through these hooks.
// The defaults do nothing, so the headless driver and the simulator need no window, renderer
// or mixer; the game screen overrides them, and tests record the calls.
#pragma once

enum CursorPicture : int {
  CURSOR_NORMAL = 0,
  CURSOR_BROOM = 1,  // the animated broom, hot spot offset by (0, -70)
};

enum LevelOutcome : int {
  OUTCOME_NONE = 0,
  OUTCOME_WIN = 1,
  OUTCOME_DEFEAT = 2,
};

// Combo text kinds of ShowComboText.
enum ComboKind : int {
  COMBO_NORMAL = 1,  // "#COMBO"
  COMBO_X2 = 2,      // "#COMBO_X2"
  COMBO_X3 = 3,      // "#COMBO_X3"
  COMBO_SUPER = 4,   // "#COMBO_SUPER"
  COMBO_WOW = 5,     // "#COMBO_WOW", drawn at the centre of the screen
};

class GameEvents {
 public:
  virtual ~GameEvents() = default;

  // Sound events by name ("elem_exchange", "unlock", ...).
  virtual void PlaySound(const char* /*name*/) {}
  virtual void StopSound(const char* /*name*/) {}
  virtual void StopMusic() {}

  virtual void ShowComboText(int /*x*/, int /*y*/, int /*kind*/) {}
  // The level bar's filled height, warning blink or glow phase changed in this step (the
  // whole state is GameState::levelBar).
  virtual void LevelBarChanged(int /*shown*/, bool /*blinkOn*/, bool /*blinkPhase*/) {}
  virtual void ShowScorePopup(int /*x*/, int /*y*/, int /*points*/) {}
  virtual void SetCursor(int /*picture*/) {}

  // The time display: the value to show and the time to advance it by; its tick period.
  virtual void UpdateTimeDisplay(int /*seconds*/, int /*ms*/) {}
  virtual void SetTimeTickPeriod(int /*ms*/) {}

  // Level start: the "go" panel opens once the level bar is full; play begins when the
  // game screen says the panel has closed again (headless: at once).
  virtual void OpenGoPanel() {}
  virtual bool GoPanelClosed() { return true; }
  // The board has faded in (or the tutorial started): bake the board frame.
  virtual void BakeBoardFrame() {}
  virtual void ShowTutorial() {}
  virtual void HideTutorial() {}

  // The level ended: remove the exit button and open the win or defeat panel. On a defeat
  // `noMoreMoves` asks for the "no_more_moves" text; on a win the statistics are in
  // GameState::winStats.
  virtual void LevelEnded(int /*outcome*/, bool /*noMoreMoves*/) {}

  // A background picture for the level ("data/bkgr/..."); false when it cannot be loaded.
  virtual bool LoadBackground(const char* /*path*/) { return true; }
};
