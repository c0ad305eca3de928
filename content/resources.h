// The game's resource set: every picture, sprite list, font, layout value, caption,
// translated text and sound handle that the game screen and its panels use, loaded once at
// start-up and released at shutdown, reachable by role.
#pragma once

#include <cstdint>

#include "content/bonus_colours.h"
#include "gfx/font.h"
#include "gfx/sprite.h"
#include "snd/sound.h"

inline constexpr int kPieceKinds = 11;  // LAMP .. PITCHER, piece codes 1..11
inline constexpr int kTextUnits = 128;  // bonus descriptions and interface captions
inline constexpr int kComboUnits = 64;

// Game sounds in the order their handles are taken.
enum GameSound : int {
  SND_DEFEAT = 0,
  SND_VICTORY,
  SND_MENU_TOGGLE,
  SND_ELEM_EXCHANGE,
  SND_CURSOR_MOVE,
  SND_ELEM_SELECT,
  SND_ELEM_CANTSELECT,
  SND_ELEM_EXPLODE,
  SND_BROOM_ADD,
  SND_ELEM_DOWN,
  SND_ROLL_OUT,
  SND_ELEM_BROOM_ERASE,
  SND_BROOM_SELECTED,
  SND_UNLOCK,
  SND_TRASH_SHOW,
  SND_NO_TIME1,
  SND_NO_TIME2,
  SND_WOW,
  SND_X2,
  SND_X3,
  SND_BOMB,
  SND_MULTICOLOR,
  SND_RANDOM,
  SND_QUAKE,
  SND_TIME_MOVE,
  kGameSounds
};
extern const char* const kGameSoundNames[kGameSounds];

// The pictures of the four board effects (their moving parts live with the rules).
struct EffectPictures {
  SpriteRef season[10];  // leaf, leaf1, leaf2, snowflake, sakura, firefly, butterfly1..4
  SpriteRef breakupNormal[4];
  SpriteRef breakupDouble[4];
  SpriteRef breakupFire;
  SpriteRef lockBreak[2];  // single, double lock
  SpriteRef spark[2];
};

struct LayoutPoint {
  int x = 0, y = 0;
};

// Every picture, font and sound in the set is an owned handle: replacing the set with an
// empty one releases them all.
struct GameResources {
  EffectPictures effects;

  SpriteRef explosion;
  SpriteRef explosion2;
  SpriteRef boardCursor;     // "ncursor"
  SpriteRef selectionFrame;  // "sframe"
  SpriteRef mouseCursor[2];  // cursor1, cursor2
  SpriteRef nameGlow;
  SpriteRef overlay;  // blank 640 x 480

  SpriteRef pieceStyle[2][kPieceKinds + 1];  // [style 0/1][piece code], code 0 unused
  Sprite* piece[kPieceKinds + 1] = {};       // the active style, borrowed from pieceStyle

  SpriteRef colouredBonus[kColouredBonuses][kBonusColours];
  SpriteRef bonusTime;
  SpriteRef bonusMulticolor;
  SpriteRef bonusRandom;
  SpriteRef randomIcon;

  SpriteRef cellBroken;
  SpriteRef cellNormal;
  SpriteRef cellDouble;
  SpriteRef tip;
  SpriteRef edgeLeft;
  SpriteRef edgeRight;
  SpriteRef edgeTop;
  SpriteRef edgeBottom;

  // Roll-out panel pieces: left_brink, right_brink, center_line, center_red_line,
  // paper_left, paper_right, paper_center.
  SpriteRef roll[7];
  // Tutorial frame: leftside, rightside, upside, bottomside, leftcorner_top,
  // leftcorner_bottom, rightcorner_top, rightcorner_bottom, center, pointer.
  SpriteRef tutorial[10];

  SpriteRef fieldBroom;
  SpriteRef flyingBroom;
  SpriteRef disabledBroom;
  SpriteRef broomEffect;
  SpriteRef broomGlow;
  FontRef broomFont;

  SpriteRef lock;
  SpriteRef lock2;
  SpriteRef trash;
  SpriteRef levelBar;

  // Layout of the HUD and the board area.
  LayoutPoint bar, scores, levelnum, timer;
  LayoutPoint boardTopLeft, boardTopRight, boardBottomLeft;
  uint16_t levelnumText[kTextUnits] = {};
  uint16_t arcadeText[kTextUnits] = {};
  uint16_t puzzleText[kTextUnits] = {};
  uint16_t scoresText[kTextUnits] = {};
  uint16_t bonusBroomsText[kTextUnits] = {};

  // Next-bonus descriptions in key order: X2, X3, BOMB, MULTICOLOR, RANDOM, QUAKE, TIME,
  // MOVE (see BonusText).
  uint16_t bonusText[8][kTextUnits] = {};
  // Combo texts: COMBO, COMBO_X2, COMBO_X3, COMBO_SUPER, COMBO_WOW (kinds 1..5).
  uint16_t comboText[5][kComboUnits] = {};

  SoundRef sound[kGameSounds];

  bool loaded = false;
};

// The process-wide set.
GameResources& Resources();

void LoadGameResources();
void ReleaseGameResources();
// Style 2 picks the second style of pieces, anything else the first.
void SelectPieceStyle(int style);

// The picture a bonus shows on a piece of `pieceKind` in game type `gameType`
// (0 arcade, 1 puzzle); null for no bonus, piece kind 0 with a coloured bonus, or trash
// without its picture.
Sprite* BonusPicture(int bonus, int pieceKind, int gameType);
// The next-bonus description of a bonus code (TIME_MOVE: time in arcade, moves in
// puzzle); an empty text for codes without one.
const uint16_t* BonusText(int bonus, int gameType);

// The last step of ReleaseGameResources saves the player's profile; the profile store
// (a layer above) registers that here.
using SaveProfileHook = void (*)();
void SetSaveProfileHook(SaveProfileHook hook);
