// Drawing the board effects whose moving parts the rules advance (game/effects.h): season
// particles behind the board, and the sparkles, lock breaks and cell breakups over it.
#pragma once

struct BoardEffects;
struct EffectPictures;
struct SeasonEffect;
struct Sparkles;
struct LockBreak;
struct CellBreakup;

void DrawSeasonParticles(const SeasonEffect& season, const EffectPictures& pictures);
void DrawSparkles(const Sparkles& sparkles, const EffectPictures& pictures);
void DrawLockBreaks(const LockBreak& locks, const EffectPictures& pictures);
void DrawBreakups(const CellBreakup& breakups, const EffectPictures& pictures);
