// The coloured bonus pictures: their kinds and colour families, and which family a bonus
// takes on each piece kind. Header only and free of drawing code, so that the asset
// compiler's contact sheet shows the same coin on a piece as the game does.
#pragma once

#include "game/board.h"

// Colour families of the coloured bonus pictures, in the order of their file names.
enum BonusColour : int {
  COLOUR_BLUE = 0,
  COLOUR_BLUELIGHT,
  COLOUR_GREEN,
  COLOUR_ORANGE,
  COLOUR_SAKURA,
  COLOUR_RED,
  kBonusColours
};

// Bonus kinds drawn in six colours, in the order of their folders.
enum ColouredBonus : int { CB_X2 = 0, CB_X3, CB_BOMB, CB_QUAKE, CB_MOVE, kColouredBonuses };
inline constexpr const char* kColouredBonusDirs[kColouredBonuses] = {"x2", "x3", "bomb", "quake",
                                                                     "move"};

// File stems of the families: data/elements/bonuses/<bonus>/<name>.tga.
inline constexpr const char* kColourNames[kBonusColours] = {"blue",   "bluelight", "green",
                                                            "orange", "sakura",    "red"};

// Colour family of a piece kind, or -1 for kind 0 or an unknown kind.
constexpr int BonusColourOf(int pieceKind) {
  switch (pieceKind) {
    case PIECE_LAMP:
    case PIECE_PEARLBLUE:
      return COLOUR_BLUE;
    case PIECE_FAN:
    case PIECE_LAMPRED:
      return COLOUR_RED;
    case PIECE_SAKURA:
    case PIECE_PITCHER:
      return COLOUR_SAKURA;
    case PIECE_HAT:
    case PIECE_SCROLL:
    case PIECE_FISH:
      return COLOUR_ORANGE;
    case PIECE_PEARL:
      return COLOUR_BLUELIGHT;
    case PIECE_TEA:
      return COLOUR_GREEN;
    default:
      return -1;
  }
}
