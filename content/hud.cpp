/*
 * Draws the figures around the board and runs the small animations of the clock, the rising points
 * and the combo texts. Update methods advance the state by one step and Draw methods only read it,
 * so nothing moves without Update. Points and combo texts live in fixed slots: Show claims the
 * first idle one, and Update frees it when its motion ends. The remaining draw functions work from
 * their arguments alone.
 */
#include "content/hud.h"

#include <cstdio>

#include "base/log.h"
#include "game/state.h"
#include "gfx/draw.h"
#include "gfx/font.h"
#include "gfx/sprite.h"
#include "ui/wnd.h"

namespace {

// Every HUD text is centred on its point in the font's first variant row.
void Centred(Font* font, int x, int y, const char* text) {
  grText(font, x, y, text, 0, 0, 0);
}

}  // namespace

// ---- Time ---------------------------------------------------------------------------------

void TimeDisplay::Update(int ms) {
  // A negative value is the stopped state. The countdown reaches it by itself, since the tick that
  // shows 0:00 leaves seconds at -1.
  if (paused || seconds < 0) return;
  msAcc += ms;
  if (msAcc < tickPeriod) return;
  // The surplus over tickPeriod is dropped, and one call makes at most one tick however large ms
  // is.
  msAcc = 0;
  // The split is taken before the decrement, so the shown time is one ahead of the counter: 125
  // shows 02:05 and leaves seconds at 124.
  minutes = seconds / 60;
  secondsPart = seconds % 60;
  --seconds;
}

void TimeDisplay::Draw(Font* font) const {
  grTextW(font, x - 20, y, label, 0, 0, 0);
  // Each piece sits centred on a point of its own, so the digits never shift.
  if (minutes < 10) Centred(font, x + 25, y, "0");
  char text[16];
  std::snprintf(text, sizeof text, "%d", minutes);
  Centred(font, x + 37, y, text);
  Centred(font, x + 46, y, ":");
  const char tens[2] = {char('0' + secondsPart / 10 % 10), 0};
  const char units[2] = {char('0' + secondsPart % 10), 0};
  Centred(font, x + 56, y, tens);
  Centred(font, x + 68, y, units);
}

// ---- Score --------------------------------------------------------------------------------

void ScoreDisplay::Draw(Font* font) const {
  grTextW(font, x - 20, y, label, 0, 0, 0);
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  grText(font, x + 15, y, text, 0, -1, 0);
}

// ---- Rising points ------------------------------------------------------------------------

void ScorePopups::Clear() {
  for (ScorePopup& p : slots) p.active = false;
}

// Every field that Update changes is set again here, because Clear and expiry only drop the active
// flag and leave the old values behind.
void ScorePopups::Show(int x, int y, int points) {
  for (ScorePopup& p : slots) {
    if (p.active) continue;
    p.x = x;
    p.y = y;
    p.phase = 0;
    p.age = 0;
    p.rightward = true;
    std::snprintf(p.text, sizeof p.text, "+%d", points);
    p.active = true;
    return;
  }
}

// A popup lives for 60 calls and rises 120 pixels. Each run of ten calls shifts it one pixel
// sideways in the first five and rests in the last five, then turns round; after 20 calls x is
// back where it began.
void ScorePopups::Update() {
  for (ScorePopup& p : slots) {
    if (!p.active) continue;
    p.y -= 2;
    ++p.phase;
    if (p.phase <= 5) p.x += p.rightward ? 1 : -1;
    if (p.phase >= 10) {
      p.phase = 0;
      // Age grows by 10 per run, so the sixth run brings it to 60 and frees the slot.
      p.age += 10;
      p.rightward = !p.rightward;
      if (p.age >= 60) p.active = false;
    }
  }
}

void ScorePopups::Draw(Font* digits) const {
  for (const ScorePopup& p : slots)
    if (p.active) Centred(digits, p.x, p.y, p.text);
}

int ScorePopups::ActiveCount() const {
  int n = 0;
  for (const ScorePopup& p : slots) n += p.active ? 1 : 0;
  return n;
}

// ---- Combo texts --------------------------------------------------------------------------

void ComboTexts::Reset() {
  for (ComboText& c : slots) {
    c.active = false;
    c.scaleX = c.scaleY = 0;
  }
  holdTimer = 0;
  latest = -1;
}

// With both slots busy the text is dropped. Otherwise latest names the new slot, which makes
// Update hurry the other one away.
void ComboTexts::Show(int x, int y, int kind) {
  for (int i = 0; i < kComboSlots; ++i) {
    ComboText& c = slots[i];
    if (c.active) continue;
    c.x = x;
    c.y = y;
    c.scaleX = c.scaleY = 0.0f;
    c.kind = kind;
    c.growing = true;
    c.active = true;
    latest = i;
    return;
  }
}

// A text grows by 0.05 per call, holds while the timer climbs to 1000 in 40 steps of 25, then
// shrinks by 0.05 per call. A text overtaken at scale 0.4 stops growing there, and shrinks from
// that size once the timer has been pushed to its end.
void ComboTexts::Update() {
  for (int i = 0; i < kComboSlots; ++i) {
    ComboText& c = slots[i];
    if (!c.active) continue;
    // True when the other slot was filled later; -1 means that no text counts as the latest.
    const bool newer = latest != i && latest != -1;
    if (c.growing) {
      if (c.scaleX < 1.0f) c.scaleX += 0.05f;
      if (c.scaleY < 1.0f) c.scaleY += 0.05f;
      if ((c.scaleX >= 1.0f && c.scaleY >= 1.0f) || newer) c.growing = false;
    } else if (holdTimer < 1000) {
      holdTimer += 25;
      if (newer) holdTimer = 1000;
    } else {
      if (c.scaleX > 0) c.scaleX -= 0.05f;
      if (c.scaleY > 0) c.scaleY -= 0.05f;
      if (c.scaleX <= 0 && c.scaleY <= 0) {
        c.active = false;
        // Ending either text clears the shared state, so one still on screen no longer counts as
        // overtaken and the timer starts again from 0.
        latest = -1;
        holdTimer = 0;
      }
    }
  }
}

void ComboTexts::Draw(Font* combo, const uint16_t (*texts)[kComboUnits]) const {
  for (const ComboText& c : slots) {
    // The kind check also keeps texts[kind - 1] within its five entries.
    if (!c.active || c.kind < 1 || c.kind > 5) continue;
    // The big "wonderful" sits in the middle of the screen, whatever the removal.
    const int x = c.kind == 5 ? 305 : c.x;
    const int y = c.kind == 5 ? 240 : c.y;
    grTextScaled(DRAW_SURFACE_ALPHA_OPACITY, combo, x, y, c.scaleX, c.scaleY, texts[c.kind - 1],
                 0xFFFFFFFF, 0, 0, 0);
  }
}

// ---- Bar, level number, moves, brooms -------------------------------------------------------

void DrawLevelBar(const LevelBar& bar, int x, int y, Sprite* barSprite, Sprite* glowSprite) {
  const int h = bar.height;
  const int shown = bar.shown < 0 ? 0 : (bar.shown > h ? h : bar.shown);
  if (bar.blinkOn && bar.blinkPhase && glowSprite && glowSprite->hasPixels()) {
    // The glow's top follows the bar's level from 50 pixels above it, while its bottom stays at y
    // + glow height - 100. With h 200, shown 150 and a glow 300 high, it starts at y and is 200
    // high.
    const int glowHeight = glowSprite->height - 50 - (h - shown);
    if (glowHeight > 0)
      grDraw(DRAW_ADD, x - 26, y + h - shown - 50, glowSprite->width, glowHeight, glowSprite, 0, 0,
             glowSprite->width, glowSprite->height, COLOR_NONE, 0);
  }
  if (shown <= 0 || !barSprite || !barSprite->hasPixels()) return;
  // The bar empties from the top: its lowest rows stay.
  grDraw(x, y + h - shown, barSprite->width, shown, barSprite, 0, h - shown, 0);
}

void DrawLevelNumber(Font* font, LayoutPoint at, const uint16_t* caption, int level) {
  grTextW(font, at.x, at.y, caption, 0, 0, 0);
  char text[16];
  std::snprintf(text, sizeof text, "%d", level);
  Centred(font, at.x + 35, at.y, text);
}

void DrawMovesLeft(Font* font, LayoutPoint at, const uint16_t* caption, int moves) {
  grTextW(font, at.x - 5, at.y, caption, 0, 0, 0);
  char text[16];
  std::snprintf(text, sizeof text, "%d", moves);
  Centred(font, at.x + 45, at.y, text);
}

void DrawBroomCounter(const GameResources& r, int brooms) {
  // Zero and negative counts both take the disabled picture, and no number is drawn.
  if (brooms <= 0) {
    if (r.disabledBroom.get()) grDraw(490, 310, r.disabledBroom.get(), 0);
    return;
  }
  if (r.fieldBroom.get()) grDraw(500, 310, r.fieldBroom.get(), 0);
  char text[16];
  std::snprintf(text, sizeof text, "%d", brooms);
  grText(r.broomFont.get(), 558, 386, text, 1, 0, 0);
}

// ---- Pictures -----------------------------------------------------------------------------

HudPictures::HudPictures()
    // Shared with the shell's references by name: loading them again only counts up.
    : menu(LoadFont("data/menu_font_n.tga")),
      digits(LoadFont("data/font_digits.tga", "data/_font_digits.tga")),
      combo(LoadFont("data/combo.tga", "data/_combo.tga")),
      barGlow(LoadSprite("data/interface/bar_fx.tga")) {
  // DrawLevelBar makes the same pixel test, so a missing glow costs only the warning and the
  // blink.
  if (barGlow && !barGlow->hasPixels())
    LogPrint("WARNING: the level bar's glow data/interface/bar_fx.tga is missing\n");
}
