/*
 * Draws the moving board effects out of fixed slots and changes none of them. Each function skips
 * idle slots, turns the slot's code or flag into a picture index, and hands the slot's own clock
 * to grDraw, so two effects of one kind can be at different points of their animation.
 */
#include "content/effects_draw.h"

#include "content/resources.h"
#include "game/effects.h"
#include "gfx/draw.h"

void DrawSeasonParticles(const SeasonEffect& season, const EffectPictures& pictures) {
  for (const SeasonParticle& p : season.particles) {
    // The picture codes follow the order of the season pictures, from 1.
    if (!p.active || p.sprite == SPRITE_NONE || p.sprite > 10) continue;
    Sprite* sprite = pictures.season[p.sprite - 1].get();
    grDraw(p.additive ? DRAW_ADD : DRAW_NORMAL, p.x, p.y, sprite, p.animClock);
  }
}

void DrawSparkles(const Sparkles& sparkles, const EffectPictures& pictures) {
  for (const SparkleSlot& s : sparkles.slots) {
    // Codes 1 and 2 stand for spark[0] and spark[1]; any other would index outside the pair.
    if (!s.active || s.sprite < 1 || s.sprite > 2) continue;
    grDraw(DRAW_ADD, s.x, s.y, pictures.spark[s.sprite - 1].get(), s.clock);
  }
}

void DrawLockBreaks(const LockBreak& locks, const EffectPictures& pictures) {
  // The count has to agree with the slot flags: at zero no slot is looked at.
  if (locks.active == 0) return;
  for (const LockBreakSlot& s : locks.slots)
    if (s.active) grDraw(s.x, s.y, pictures.lockBreak[s.isDouble ? 1 : 0].get(), s.clock);
}

void DrawBreakups(const CellBreakup& breakups, const EffectPictures& pictures) {
  if (breakups.active == 0) return;
  for (const BreakupSlot& s : breakups.slots) {
    if (!s.active) continue;
    const SpriteRef* pieces = s.isDouble ? pictures.breakupDouble : pictures.breakupNormal;
    const int xs[4] = {s.x1, s.x2, s.x3, s.x4};
    const int ys[4] = {s.y1, s.y2, s.y3, s.y4};
    for (int i = 0; i < 4; ++i) grDraw(xs[i], ys[i], pieces[i].get(), s.pieceClock);
    // A fire clock of 1000 means no fire, while the four pieces are still drawn.
    if (s.fireClock != 1000) grDraw(DRAW_ADD, s.x5, s.y5, pictures.breakupFire.get(), s.fireClock);
  }
}
