// Level sets and map files: the tuning section "default", one section per level, and the
// map file that shapes the board.
#pragma once

#include "game/events.h"
#include "game/state.h"

inline constexpr int kPathMax = 128;  // path buffers, terminating NUL included

// The ranges the tuning and level values are kept in. A bomb's radius reaches across the
// board at most; the timers run up to an hour; a given level limit is at least 1 and the
// difficulty percentages keep it so (hard takes at most 99 %).
struct ValueRange {
  int low;
  int high;
};
inline constexpr ValueRange kScoreRange{0, 100000};          // "scores+"
inline constexpr ValueRange kRadiusRange{0, kColumns - 1};   // "bomb_boom_radius"
inline constexpr ValueRange kThresholdRange{0, 1000000000};  // "scores_for_..."
inline constexpr ValueRange kTimerRange{0, 3600000};         // ms
inline constexpr ValueRange kRemovalsRange{0, 10000};        // "comb_4_broom"
inline constexpr ValueRange kEasyPercentRange{0, 1000};      // "easy_mode_%"
inline constexpr ValueRange kHardPercentRange{0, 99};        // "hard_mode_%"
inline constexpr ValueRange kLimitRange{1, 100000};          // "END"

// Reads an integer key; a value outside `range` is logged once (file, section, key and the
// value as written) and the nearer bound is used.
int BoundedInt(const char* file, const char* section, const char* key, ValueRange range);

// Reads section "default" of the level set into g.config (missing keys read as 0), each value
// kept in its range.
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
