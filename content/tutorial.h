// The note shown on the first level of a run instead of the level-start sequence: a framed
// paper with up to four lines of text and a pointer toward the board.
#pragma once

#include "ui/menu.h"

inline constexpr const char* kTutorialScript = "data/help/tutorial/tutscript.ini";

class CTutorial : public UIBaseMenu {
 public:
  // Indices of the frame pictures in the resource set's tutorial list.
  enum Piece : int {
    LEFTSIDE = 0,
    RIGHTSIDE,
    UPSIDE,
    BOTTOMSIDE,
    LEFTCORNER_TOP,
    LEFTCORNER_BOTTOM,
    RIGHTCORNER_TOP,
    RIGHTCORNER_BOTTOM,
    CENTER,
    POINTER,
    kPieces
  };
  // Where one picture goes: its own size when w and h are 0, else the top-left sw x sh
  // area of the picture stretched to w x h.
  struct Placement {
    int piece;
    int x, y, w, h;
    int sw, sh;
  };
  static constexpr int kPlacements = 10;

  CTutorial(int noteX, int noteY, int innerWidth, int innerHeight);
  int Draw() override;

  // The pictures in drawing order.
  void Layout(Placement (&out)[kPlacements]) const;

  int noteX, noteY;
  int innerWidth, innerHeight;  // inside the 10-pixel border
  bool visible = true;
};
