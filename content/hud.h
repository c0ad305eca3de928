// The displays around the board while a level is played: level number, time or moves,
// score, the level bar, the broom counter, the rising points of a removal and the big combo
// texts. The numbers belong to the rules (GameState); these only show them, and own the
// small state machines of the texts that the rules do not.
#pragma once

#include <cstdint>

#include "content/resources.h"

struct Font;
struct Sprite;
struct LevelBar;

struct TimeDisplay {
  int msAcc = 0;
  int seconds = 0;  // the value to show; negative: frozen
  int x = 0, y = 0;
  int tickPeriod = 25;
  int minutes = 0;
  int secondsPart = 0;
  uint16_t label[kTextUnits] = {};
  bool paused = false;

  void Update(int ms);
  void Draw(Font* font) const;
};

struct ScoreDisplay {
  int value = 0;
  int x = 0, y = 0;
  uint16_t label[kTextUnits] = {};

  void Draw(Font* font) const;
};

inline constexpr int kScorePopups = 32;
struct ScorePopup {
  int x = 0, y = 0;
  bool rightward = true;
  bool active = false;
  int phase = 0;
  int age = 0;
  char text[32] = {};
};
struct ScorePopups {
  ScorePopup slots[kScorePopups];

  void Clear();
  // The first free slot; with none free the points are not shown.
  void Show(int x, int y, int points);
  void Update();
  void Draw(Font* digits) const;
  int ActiveCount() const;
};

inline constexpr int kComboSlots = 2;
struct ComboText {
  int x = 0, y = 0;
  float scaleX = 0, scaleY = 0;
  int kind = 0;  // 1..5, ComboKind
  int spare = 0;
  bool growing = false;
  bool active = false;
};
struct ComboTexts {
  ComboText slots[kComboSlots];
  int holdTimer = 0;  // shared by both slots
  int latest = -1;

  void Reset();
  void Show(int x, int y, int kind);
  void Update();
  // texts[kind - 1] is the text of a kind.
  void Draw(Font* combo, const uint16_t (*texts)[kComboUnits]) const;
};

// The level bar from the rules' state, at its top-left corner (x, y): the glow while the
// warning blink is in its visible phase, then the bottom `shown` rows of the bar.
void DrawLevelBar(const LevelBar& bar, int x, int y, Sprite* barSprite, Sprite* glowSprite);

// The level number: the caption, and the number 35 pixels to its right.
void DrawLevelNumber(Font* font, LayoutPoint at, const uint16_t* caption, int level);
// The moves left of a puzzle level: the caption 5 pixels left of the anchor, the number 45
// pixels to its right.
void DrawMovesLeft(Font* font, LayoutPoint at, const uint16_t* caption, int moves);
// With brooms the field broom and their count, else the disabled broom.
void DrawBroomCounter(const GameResources& r, int brooms);

// The fonts and pictures the HUD holds for the life of a game screen.
struct HudPictures {
  HudPictures();

  FontRef menu;
  FontRef digits;
  FontRef combo;
  SpriteRef barGlow;
};
