/*
 * Builds a paper note out of stretched and fixed-size pictures with script text on top. The
 * constructor creates the text lines once and places them relative to the note's corner, while
 * each visible Draw asks Layout for the frame again. Changing noteX or noteY later therefore moves
 * the frame but not the lines.
 */
#include "content/tutorial.h"

#include <cstdio>

#include "base/log.h"
#include "content/resources.h"
#include "gfx/draw.h"
#include "gfx/sprite.h"

CTutorial::CTutorial(int nx, int ny, int w, int h)
    : noteX(nx), noteY(ny), innerWidth(w), innerHeight(h) {
  SetName("tutorial");
  for (int i = 1; i <= 4; ++i) {
    char section[8];
    std::snprintf(section, sizeof section, "line%d", i);
    UIWnd* line = CreateChildFromIni(kTutorialScript, section, UISTATE_DISABLED, -1);
    // A missing line leaves a gap, since the others keep their own offsets: 15, 30, 45 and 60
    // pixels below noteY.
    if (!line) {
      LogPrint("WARNING: %s: no widget for [%s]\n", kTutorialScript, section);
      continue;
    }
    // The note places its lines itself, whatever the file says.
    line->x = int16_t(noteX + 5);
    line->y = int16_t(noteY + 15 * i);
    line->xalign = -1;
  }
  // The lines never take the focus: keys go to the escape child.
  focus = int8_t(IndexOfChild(EscapeChild()));
}

void CTutorial::Layout(Placement (&out)[kPlacements]) const {
  const int X = noteX, Y = noteY, W = innerWidth, H = innerHeight;
  // With W = 100 and H = 60 the right column starts at X + 110 and the bottom row at Y + 70. The
  // sides stretch a 2-pixel strip along their length.
  const Placement p[kPlacements] = {
      {LEFTCORNER_TOP, X, Y, 0, 0, 0, 0},
      {UPSIDE, X + 10, Y, W, 10, 2, 10},
      {RIGHTCORNER_TOP, X + 10 + W, Y, 0, 0, 0, 0},
      {LEFTSIDE, X, Y + 10, 10, H, 10, 2},
      {LEFTCORNER_BOTTOM, X, Y + 10 + H, 0, 0, 0, 0},
      {CENTER, X + 10, Y + 10, W, H, 10, 10},
      {BOTTOMSIDE, X + 10, Y + 10 + H, W, 10, 2, 10},
      {RIGHTCORNER_BOTTOM, X + 10 + W, Y + 10 + H, 0, 0, 0, 0},
      {RIGHTSIDE, X + 10 + W, Y + 10, 10, H, 10, 2},
      {POINTER, X + W - 74, Y + H + 19, 0, 0, 0, 0},
  };
  for (int i = 0; i < kPlacements; ++i) out[i] = p[i];
}

int CTutorial::Draw() {
  if (!visible) return 1;
  Placement placements[kPlacements];
  Layout(placements);
  const GameResources& r = Resources();
  for (const Placement& p : placements) {
    Sprite* sprite = r.tutorial[p.piece].get();
    if (!sprite) continue;
    // Zero width marks the corners and the pointer, drawn at their own size.
    if (p.w == 0) {
      grDraw(p.x, p.y, sprite, 0);
    } else {
      grDraw(DRAW_NORMAL, p.x, p.y, p.w, p.h, sprite, 0, 0, p.sw, p.sh, 0);
    }
  }
  DrawChildren();
  return 1;
}
