/*
 * Loads, hands out and releases the one set of pictures, fonts, sounds, layout points and texts
 * that the game screens share. LoadGameResources fills the set once, and ReleaseGameResources
 * empties it, which also allows a later load. In between, the lookup functions turn rule codes
 * such as a bonus, a piece kind or a game type into a picture or text of the set. Name tables and
 * the arrays they fill are matched by position alone, so their order matters. Pointers handed out
 * belong to the set and must not be used after the release.
 */
#include "content/resources.h"

#include <cstdio>

#include "game/board.h"
#include "gfx/font.h"
#include "gfx/sprite.h"
#include "res/ini.h"
#include "snd/sound.h"

// The position is the sound's index: sound[i] is made from entry i, so moving a name here gives
// its index another sound.
const char* const kGameSoundNames[kGameSounds] = {
    "defeat",
    "victory",
    "menu_toggle",
    "elem_exchange",
    "cursor_move",
    "elem_select",
    "elem_cantselect",
    "elem_explode",
    "broom_add",
    "elem_down",
    "roll_out",
    "elem_broom_erase",
    "broom_selected",
    "unlock",
    "trash_show",
    "no_time1",
    "no_time2",
    "wow",
    "x2",
    "x3",
    "bomb",
    "multicolor",
    "random",
    "quake",
    "time_move",
};

namespace {

constexpr const char* kInterface = "data/interface/interface.ini";
// The list names below, and the sound set's, are used both to load and to release, so the two
// calls cannot drift apart.
constexpr const char* kCursorList = "data/cursors/cursor.ini";
constexpr const char* kElemList = "data/elem.ini";
constexpr const char* kRollList = "data/roll/roll.ini";
constexpr const char* kTutorialList = "data/help/tutorial/tut.ini";
constexpr const char* kSoundSet = "data/sounds/snd.ini";

// Section stems of data/elem.ini with the piece code each one draws.
struct PieceSection {
  // Completed with "Subset1" or "Subset2" to give the section of each style.
  const char* stem;
  int code;
};
// The order is free, as each entry carries its code. Every code from 1 to kPieceKinds needs one
// entry, though, because SelectPieceStyle walks that whole range.
constexpr PieceSection kPieceSections[kPieceKinds] = {
    {"sprLamp", PIECE_LAMP},       {"sprHat", PIECE_HAT},
    {"sprSakura", PIECE_SAKURA},   {"sprFan", PIECE_FAN},
    {"sprPearl", PIECE_PEARL},     {"sprScroll", PIECE_SCROLL},
    {"sprTea", PIECE_TEA},         {"sprLampRed", PIECE_LAMPRED},
    {"sprFish", PIECE_FISH},       {"sprPearlBlue", PIECE_PEARLBLUE},
    {"sprPitcher", PIECE_PITCHER},
};

// Entry i fills roll[i], and in the next table tutorial[i].
constexpr const char* kRollSections[7] = {"left_brink",      "right_brink", "center_line",
                                          "center_red_line", "paper_left",  "paper_right",
                                          "paper_center"};
constexpr const char* kTutorialSections[10] = {"leftside",        "rightside",
                                               "upside",          "bottomside",
                                               "leftcorner_top",  "leftcorner_bottom",
                                               "rightcorner_top", "rightcorner_bottom",
                                               "center",          "pointer"};
// BonusText picks these by fixed index. The last two belong to the same bonus: 6 is its text in
// game type 0, and 7 in the others.
constexpr const char* kBonusTextKeys[8] = {
    "#BONUS_TEXT_X2",     "#BONUS_TEXT_X3",    "#BONUS_TEXT_BOMB", "#BONUS_TEXT_MULTICOLOR",
    "#BONUS_TEXT_RANDOM", "#BONUS_TEXT_QUAKE", "#BONUS_TEXT_TIME", "#BONUS_TEXT_MOVE"};
// In the order of the combo kinds, which count from 1: entry 4 is kind 5, the one ComboTexts::Draw
// puts in the middle of the screen.
constexpr const char* kComboTextKeys[5] = {"#COMBO", "#COMBO_X2", "#COMBO_X3", "#COMBO_SUPER",
                                           "#COMBO_WOW"};

struct ResourceState {
  GameResources set;
  // Kept outside the set, because the release overwrites the set before it calls this hook.
  SaveProfileHook saveProfile = nullptr;
};
// Never destroyed at exit: the handles are released by ReleaseGameResources, before the
// graphics and sound layers shut down, or not at all.
ResourceState& g_state = *new ResourceState;

// Copies a 16-bit text into a fixed buffer, always terminated.
void CopyText(uint16_t* dst, int units, const uint16_t* src) {
  // The size counts the terminator, so a buffer of 8 units keeps at most 7 of text. It must be at
  // least 1, as the terminator is written in any case; a null source gives an empty text.
  int i = 0;
  if (src) {
    for (; i < units - 1 && src[i]; ++i) dst[i] = src[i];
  }
  dst[i] = 0;
}

// A null alpha leaves the alpha image to the naming rule, while an empty string asks for none.
SpriteRef LoadAnimated(const char* name, const char* alpha, int period, int images) {
  SpriteRef sprite = LoadSprite(name, alpha);
  grSetAnimation(sprite.get(), period, images);
  return sprite;
}

LayoutPoint ReadPoint(const char* section) {
  return {IniGetInt(kInterface, section, "x"), IniGetInt(kInterface, section, "y")};
}

void LoadEffectPictures(EffectPictures& fx) {
  struct SeasonFile {
    const char* name;
    const char* alpha;  // null: by the naming rule
    int images;
  };
  // Particle codes count from 1 in this order, so code 4 draws entry 3, the snowflake. A new
  // picture in the middle would shift the codes after it.
  static constexpr SeasonFile kSeason[10] = {
      {"data/fx/seasons/autumn/leaf.tga", "data/fx/seasons/autumn/_leaf.tga", 15},
      {"data/fx/seasons/autumn/leaf1.tga", "data/fx/seasons/autumn/_leaf1.tga", 15},
      {"data/fx/seasons/autumn/leaf2.tga", "data/fx/seasons/autumn/_leaf2.tga", 15},
      {"data/fx/seasons/winter/snowflake.tga", "data/fx/seasons/winter/_snowflake.tga", 11},
      {"data/fx/seasons/spring/sakura.tga", nullptr, 7},
      {"data/fx/seasons/firefly.tga", nullptr, 6},
      {"data/fx/seasons/summer/butterfly1.tga", "data/fx/seasons/summer/_butterfly1.tga", 6},
      {"data/fx/seasons/summer/butterfly2.tga", "data/fx/seasons/summer/_butterfly2.tga", 6},
      {"data/fx/seasons/summer/butterfly3.tga", "data/fx/seasons/summer/_butterfly3.tga", 6},
      {"data/fx/seasons/summer/butterfly4.tga", "data/fx/seasons/summer/_butterfly4.tga", 6},
  };
  for (int i = 0; i < 10; ++i) {
    fx.season[i] = LoadAnimated(kSeason[i].name, kSeason[i].alpha, 1000, kSeason[i].images);
  }
  // Images in each piece's strip, the same for normal and double cells; the second piece has one
  // fewer.
  static constexpr int kBreakupImages[4] = {6, 5, 6, 6};
  char name[64], alpha[64];
  for (int i = 0; i < 4; ++i) {
    // The alpha is built once per piece because both cell types share it: piece 2 uses _2.tga for
    // normal/2.tga and for full2x/2.tga.
    std::snprintf(alpha, sizeof alpha, "data/fx/breakup/_%d.tga", i + 1);
    std::snprintf(name, sizeof name, "data/fx/breakup/normal/%d.tga", i + 1);
    fx.breakupNormal[i] = LoadAnimated(name, alpha, 1000, kBreakupImages[i]);
    std::snprintf(name, sizeof name, "data/fx/breakup/full2x/%d.tga", i + 1);
    fx.breakupDouble[i] = LoadAnimated(name, alpha, 1000, kBreakupImages[i]);
  }
  fx.breakupFire = LoadAnimated("data/fx/breakup/fire.tga", nullptr, 1000, 9);
  // Index 0 is the single lock and 1 the double one, as DrawLockBreaks picks them.
  fx.lockBreak[0] = LoadAnimated("data/fx/breakup/lock.tga", "data/fx/breakup/_lock.tga", 1000, 4);
  fx.lockBreak[1] =
      LoadAnimated("data/fx/breakup/lock2.tga", "data/fx/breakup/_lock2.tga", 1000, 5);
  // The sparks have no alpha image: their black is transparent.
  fx.spark[0] = LoadAnimated("data/fx/spark1.tga", "", 1000, 14);
  fx.spark[1] = LoadAnimated("data/fx/spark2.tga", "", 1000, 14);
}

}  // namespace

// The reference stays good for the whole run, as loading and releasing change the set in place;
// its contents are empty outside that span.
GameResources& Resources() {
  return g_state.set;
}

// A later call replaces the hook, and null switches the saving off.
void SetSaveProfileHook(SaveProfileHook hook) {
  g_state.saveProfile = hook;
}

// Some bonuses have one picture for every piece, and the others take the colour of the piece they
// lie on: a bomb on PIECE_TEA gives the bomb in green. The result is null for an unknown bonus, or
// for a coloured one on a piece without a colour family, such as kind 0.
Sprite* BonusPicture(int bonus, int pieceKind, int gameType) {
  const GameResources& r = g_state.set;
  int family = -1;
  switch (bonus) {
    case BONUS_MULTICOLOR:
      return r.bonusMulticolor.get();
    case BONUS_RANDOM:
      return r.bonusRandom.get();
    case BONUS_TRASH:
      return r.trash.get();
    case BONUS_TIME_MOVE:
      // The same bonus code gives time in game type 0 and moves in the others; only the moves
      // picture is coloured.
      if (gameType == 0) return r.bonusTime.get();
      family = CB_MOVE;
      break;
    case BONUS_X2:
      family = CB_X2;
      break;
    case BONUS_X3:
      family = CB_X3;
      break;
    case BONUS_BOMB:
      family = CB_BOMB;
      break;
    case BONUS_QUAKE:
      family = CB_QUAKE;
      break;
    default:
      return nullptr;
  }
  const int colour = BonusColourOf(pieceKind);
  // Each case that gets here has set family, so only the colour can still be negative.
  return colour < 0 ? nullptr : r.colouredBonus[family][colour].get();
}

const uint16_t* BonusText(int bonus, int gameType) {
  // Static, so that the pointer outlives the call. Bonuses without a text, BONUS_TRASH among them,
  // give an empty string rather than null.
  static const uint16_t kEmpty[1] = {0};
  const GameResources& r = g_state.set;
  switch (bonus) {
    case BONUS_X2:
      return r.bonusText[0];
    case BONUS_X3:
      return r.bonusText[1];
    case BONUS_BOMB:
      return r.bonusText[2];
    case BONUS_MULTICOLOR:
      return r.bonusText[3];
    case BONUS_RANDOM:
      return r.bonusText[4];
    case BONUS_QUAKE:
      return r.bonusText[5];
    case BONUS_TIME_MOVE:
      return r.bonusText[gameType == 0 ? 6 : 7];
    default:
      return kEmpty;
  }
}

// Style 2 takes the second set, and any other value the first. The entries are plain pointers into
// pieceStyle that own nothing, so this has to run again whenever pieceStyle is filled anew.
void SelectPieceStyle(int style) {
  GameResources& r = g_state.set;
  const int index = style == 2 ? 1 : 0;
  for (int code = 1; code <= kPieceKinds; ++code) r.piece[code] = r.pieceStyle[index][code].get();
}

void LoadGameResources() {
  GameResources& r = g_state.set;
  if (r.loaded) return;
  // Makes a repeated call return at once, and tells ReleaseGameResources that there is something
  // to release.
  r.loaded = true;

  LoadEffectPictures(r.effects);

  r.explosion = LoadAnimated("data/fx/explosion.tga", "data/fx/_explosion.tga", 1000, 5);
  r.explosion2 = LoadAnimated("data/fx/explosion2.tga", nullptr, 1400, 7);

  // Sprite lists: take what is needed by section name, then drop the list so that only the
  // sprites taken survive.
  grLoadSpriteList(kCursorList);
  r.boardCursor = LoadSprite("ncursor");
  r.selectionFrame = LoadSprite("sframe");
  grReleaseSpriteList(kCursorList);
  r.mouseCursor[0] = LoadSprite("data/cursors/cursor1.tga", "data/cursors/_cursor1.tga");
  r.mouseCursor[1] = LoadSprite("data/cursors/cursor2.tga", "data/cursors/_cursor2.tga");

  grLoadSpriteList(kElemList);
  r.nameGlow = LoadSprite("data/menu/glowname.tga");
  r.overlay = CreateSprite(640, 480);
  char section[64];
  for (const PieceSection& piece : kPieceSections) {
    for (int style = 0; style < 2; ++style) {
      // Styles count from 1 in the file and from 0 in the array: "sprLampSubset1" goes to
      // pieceStyle[0][PIECE_LAMP].
      std::snprintf(section, sizeof section, "%sSubset%d", piece.stem, style + 1);
      r.pieceStyle[style][piece.code] = LoadSprite(section);
    }
  }
  grReleaseSpriteList(kElemList);
  // Only now, since it copies pointers out of the pieceStyle entries filled above.
  SelectPieceStyle(1);

  char name[96], alpha[96];
  for (int b = 0; b < kColouredBonuses; ++b) {
    // One alpha image serves all six colours of a bonus: bomb/_bomb.tga goes with bomb/blue.tga as
    // well as bomb/red.tga.
    std::snprintf(alpha, sizeof alpha, "data/elements/bonuses/%s/_%s.tga", kColouredBonusDirs[b],
                  kColouredBonusDirs[b]);
    for (int c = 0; c < kBonusColours; ++c) {
      std::snprintf(name, sizeof name, "data/elements/bonuses/%s/%s.tga", kColouredBonusDirs[b],
                    kColourNames[c]);
      r.colouredBonus[b][c] = LoadSprite(name, alpha);
    }
  }
  r.bonusTime =
      LoadSprite("data/elements/bonuses/time/time.tga", "data/elements/bonuses/time/_time.tga");
  r.bonusMulticolor = LoadSprite("data/elements/bonuses/multicolor/multicolor.tga",
                                 "data/elements/bonuses/multicolor/_multicolor.tga");
  r.bonusRandom = LoadAnimated("data/elements/bonuses/random/random.tga", nullptr, 1000, 18);
  r.randomIcon = LoadAnimated("data/help/anim_random.tga", nullptr, 1000, 2);

  // The alpha is named outright, as _border.tga does not share the picture's own name.
  r.cellBroken = LoadSprite("data/elements/broken.tga", "data/elements/_border.tga");
  r.cellNormal = LoadSprite("data/elements/normal.tga");
  r.cellDouble = LoadSprite("data/elements/full2x.tga");
  r.tip = LoadAnimated("data/elements/blick.tga", nullptr, 1000, 9);
  r.edgeLeft = LoadSprite("data/elements/left.tga", "data/elements/_left.tga");
  r.edgeRight = LoadSprite("data/elements/right.tga", "data/elements/_right.tga");
  r.edgeTop = LoadSprite("data/elements/top.tga", "data/elements/_top.tga");
  r.edgeBottom = LoadSprite("data/elements/bottom.tga", "data/elements/_bottom.tga");

  grLoadSpriteList(kRollList);
  for (int i = 0; i < 7; ++i) r.roll[i] = LoadSprite(kRollSections[i]);
  // Dropped only after the loop, when the set holds its own reference to each sprite it took.
  grReleaseSpriteList(kRollList);
  grLoadSpriteList(kTutorialList);
  for (int i = 0; i < 10; ++i) r.tutorial[i] = LoadSprite(kTutorialSections[i]);
  grReleaseSpriteList(kTutorialList);

  r.fieldBroom = LoadSprite("data/elements/bonuses/broom/field_broom.tga",
                            "data/elements/bonuses/broom/_field_broom.tga");
  r.flyingBroom = LoadAnimated("data/elements/bonuses/broom/broomdynamic.tga",
                               "data/elements/bonuses/broom/_broomdynamic.tga", 1000, 9);
  r.disabledBroom = LoadSprite("data/elements/bonuses/broom/disabled_broom.tga",
                               "data/elements/bonuses/broom/_disabled_broom.tga");
  r.broomEffect = LoadAnimated("data/elements/bonuses/broom/broom_fx.tga",
                               "data/elements/bonuses/broom/_broom_fx.tga", 1000, 8);
  r.broomGlow = LoadAnimated("data/elements/bonuses/broom/broom_glow_fx.tga", nullptr, 8000, 8);
  r.broomFont = LoadFont("data/elements/bonuses/broom/broom_font.tga",
                         "data/elements/bonuses/broom/_broom_font.tga");

  r.lock = LoadSprite("data/elements/lock.tga", "data/elements/_lock.tga");
  r.lock2 = LoadSprite("data/elements/lock2.tga", "data/elements/_lock2.tga");
  r.trash = LoadAnimated("data/elements/bonuses/trash/trash.tga", nullptr, 1000, 24);
  r.levelBar = LoadSprite("data/interface/bar_progress.tga");

  r.bar = ReadPoint("bar");
  r.scores = ReadPoint("scores");
  r.levelnum = ReadPoint("levelnum");
  r.timer = ReadPoint("timer");
  r.boardTopLeft = ReadPoint("top_left");
  r.boardTopRight = ReadPoint("top_right");
  r.boardBottomLeft = ReadPoint("bottom_left");
  // Copied into the set's own buffers, cut to fit, so that drawing never goes back to the layout
  // file.
  CopyText(r.levelnumText, kTextUnits, IniGetText(kInterface, "levelnum", "text"));
  CopyText(r.arcadeText, kTextUnits, IniGetText(kInterface, "timer", "arcade_text"));
  CopyText(r.puzzleText, kTextUnits, IniGetText(kInterface, "timer", "puzzle_text"));
  CopyText(r.scoresText, kTextUnits, IniGetText(kInterface, "scores", "scores_text"));
  CopyText(r.bonusBroomsText, kTextUnits, IniGetText(kInterface, "bonusbrooms", "bonus_brooms"));

  for (int i = 0; i < 8; ++i) {
    CopyText(r.bonusText[i], kTextUnits, Translate(kTranslationFile, kBonusTextKeys[i]));
  }
  for (int i = 0; i < 5; ++i) {
    // Combo texts have their own buffer size, kComboUnits, which is also the row length
    // ComboTexts::Draw expects.
    CopyText(r.comboText[i], kComboUnits, Translate(kTranslationFile, kComboTextKeys[i]));
  }

  // The set comes first, as the sounds are then made from it by name; the release goes the other
  // way round.
  LoadSoundSet(kSoundSet);
  for (int i = 0; i < kGameSounds; ++i) r.sound[i] = NewSound(kGameSoundNames[i], SNDTYPE_SOUND);
}

// Without a load before it this does nothing, not even the save, so a second call in a row does
// not store the profile twice.
void ReleaseGameResources() {
  GameResources& r = g_state.set;
  if (!r.loaded) return;
  // The fresh set also clears the loaded flag and the borrowed piece pointers, which would
  // otherwise point at released sprites.
  r = GameResources{};  // releases every picture, font and sound handle of the set
  UnloadSoundSet(kSoundSet);
  // Last: the settings and records of the run reach the profile file whenever the program
  // ends normally.
  if (g_state.saveProfile) g_state.saveProfile();
}
