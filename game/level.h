// Level sets and map files: the tuning section "default", one section per level, and the
// map file that shapes the board.
#pragma once

#include "game/events.h"
#include "game/state.h"

inline constexpr int kPathMax = 128;  // path buffers, terminating NUL included

// Reads section "default" of the level set into g.config (missing keys read as 0).
void LoadGameConfig(GameConfig& config, const char* levelSetIni);

int PieceFromName(const char* name);
int BonusFromName(const char* name);
// -1 for a name that is no season.
int SeasonFromName(const char* name);

// Joins `dir` and `name` into `out` (kPathMax bytes). False, with `out` empty, when the
// result would not fit: a long name is refused, never cut into another file's name.
bool JoinPath(char (&out)[kPathMax], const char* dir, const char* name);

// Reads a map file into the board. False when the file cannot be read (the board is then
// unchanged). Map characters beyond the 143rd are ignored, with a warning in the log.
bool LoadMap(GameState& g, const char* path);

// Loads level `level` of the set for g.gameType and g.difficulty: limit, bonus flag,
// season, map, background, pieces, bonuses and the next-bonus indication. A level whose
// section has no "MAP" loads level 1 and sets g.record.currentLevel to 1. False when the
// map or the background cannot be loaded, or a path is too long.
bool LoadLevel(GameState& g, GameEvents& ev, const LevelSet& set, int level);

// Level limit after the difficulty adjustment.
int AdjustedLimit(int end, int difficulty, const GameConfig& config);
