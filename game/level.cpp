/*
 * Fills the game state from text data: tuning values and level settings from ini files, and the
 * cells from a map file. LoadLevel leads, taking the section named after the level number, then
 * reading limit, season, map, picture, pieces and bonuses in that order. Numbers outside their
 * range are pulled to the nearest bound with a warning, and words become codes through small
 * tables. An unusable path or unreadable map makes it return false, with the state already partly
 * changed by then.
 */
#include "game/level.h"

#include <cstdio>
#include <cstring>

#include "base/log.h"
#include "res/file.h"
#include "res/ini.h"

namespace {

// Word-valued keys compare without regard to case (A-Z only).
bool SameWord(const char* a, const char* b) {
  for (;; ++a, ++b) {
    char x = *a, y = *b;
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
    // Also settles words of unequal length: "LAMP" against "LAMPRED" meets the terminator against
    // 'R' and fails.
    if (x != y) return false;
    if (x == 0) return true;
  }
}

}  // namespace

int BoundedInt(const char* file, const char* section, const char* key, ValueRange range) {
  const int value = IniGetInt(file, section, key);
  if (value >= range.low && value <= range.high) return value;
  // Both bounds are allowed values. With a range of 1 to 10, 15 becomes 10 and 0 becomes 1.
  const int bound = value < range.low ? range.low : range.high;
  // Prints the raw text of the key, not the parsed number, so the log shows what was really
  // written in the file.
  LogPrint("WARNING: %s: [%s] %s=%s is out of range %d..%d, %d is used\n", file, section, key,
           IniGetStdString(file, section, key).c_str(), range.low, range.high, bound);
  return bound;
}

void LoadGameConfig(GameConfig& c, const char* ini) {
  const char* s = "default";
  c.scoresPlus = BoundedInt(ini, s, "scores+", kScoreRange);
  c.bombBoomRadius = BoundedInt(ini, s, "bomb_boom_radius", kRadiusRange);
  // The order here is the index order of scoresFor; moving a key would give its threshold to a
  // different entry.
  static const char* const thresholds[7] = {
      "scores_for_x2",     "scores_for_x3",    "scores_for_bomb",     "scores_for_multicolor",
      "scores_for_random", "scores_for_quake", "scores_for_time_move"};
  for (int i = 0; i < 7; ++i) c.scoresFor[i] = BoundedInt(ini, s, thresholds[i], kThresholdRange);
  c.bonusTimer = BoundedInt(ini, s, "bonus_timer", kTimerRange);
  c.broomTimer = BoundedInt(ini, s, "broom_timer", kTimerRange);
  c.comb4Broom = BoundedInt(ini, s, "comb_4_broom", kRemovalsRange);
  c.tipTimer = BoundedInt(ini, s, "tip_timer", kTimerRange);
  c.easyModePercent = BoundedInt(ini, s, "easy_mode_%", kEasyPercentRange);
  c.hardModePercent = BoundedInt(ini, s, "hard_mode_%", kHardPercentRange);
}

// The code is the position in the table plus one: "LAMP" is 1, "SAKURA" 3, "PITCHER" 11. That
// leaves 0 for an unknown word, the same value an empty cell has as its piece, so reordering the
// table changes the codes.
int PieceFromName(const char* name) {
  static const char* const names[11] = {"LAMP",  "FAN",       "SAKURA", "HAT",
                                        "PEARL", "SCROLL",    "TEA",    "LAMPRED",
                                        "FISH",  "PEARLBLUE", "PITCHER"};
  for (int i = 0; i < 11; ++i)
    if (SameWord(name, names[i])) return i + 1;
  return 0;
}

int BonusFromName(const char* name) {
  struct Named {
    const char* name;
    int code;
  };
  static const Named names[7] = {{"X2", BONUS_X2},
                                 {"X3", BONUS_X3},
                                 {"BOMB", BONUS_BOMB},
                                 {"MULTICOLOR", BONUS_MULTICOLOR},
                                 {"RANDOM", BONUS_RANDOM},
                                 {"QUAKE", BONUS_QUAKE},
                                 {"TIME_MOVE", BONUS_TIME_MOVE}};
  for (const Named& n : names)
    if (SameWord(name, n.name)) return n.code;
  return 0;
}

// Counts from 0, unlike the pieces, so "SPRING" is 0 and "WINTER" 3; an unknown word therefore
// needs -1.
int SeasonFromName(const char* name) {
  static const char* const names[5] = {"SPRING", "SUMMER", "AUTUMN", "WINTER", "BONUS_EVENING"};
  for (int i = 0; i < 5; ++i)
    if (SameWord(name, names[i])) return i;
  return -1;
}

// Adds no separator, so the directory must bring its own. On failure the output is an empty
// string, not a cut-off path.
bool JoinPath(char (&out)[kPathMax], const char* dir, const char* name) {
  const size_t a = std::strlen(dir), b = std::strlen(name);
  // The extra 1 is the terminator: in a buffer of 10, lengths 6 and 3 just fit, while 6 and 4 are
  // refused.
  if (a + b + 1 > sizeof out) {
    out[0] = 0;
    return false;
  }
  std::memcpy(out, dir, a);
  std::memcpy(out + a, name, b + 1);
  return true;
}

bool LoadMap(GameState& g, const char* path) {
  FileData data = FileLoad(path);
  // Tested before anything is cleared, so an unreadable file leaves the board as it was.
  if (!data) return false;
  Board& b = g.board;
  b.Clear();
  b.cellsToClear = 0;
  g.levelHasTrash = false;
  int filled = 0, extra = 0;
  for (uint8_t ch : data.bytes()) {
    int kind, lock = 0;
    bool trash = false;
    switch (ch) {
      case '0':
        kind = CELL_HOLE;
        break;
      case '1':
        kind = CELL_NORMAL;
        break;
      case '2':
        kind = CELL_DOUBLE;
        break;
      case 'b':
        kind = CELL_BROKEN;
        break;
      case 's':
        kind = CELL_SPAWN;
        break;
      case 'z':
        kind = CELL_NORMAL, lock = 1;
        break;
      case 'Z':
        kind = CELL_NORMAL, lock = 2;
        break;
      case 't':
        kind = CELL_NORMAL, trash = true;
        break;
      default:
        // Line breaks, spaces and other characters are skipped without using up a cell, so a map
        // may be laid out freely.
        continue;
    }
    if (filled >= kCells) {
      // Counting goes on past the board, so the warning can name the full surplus.
      ++extra;
      continue;
    }
    Cell& cell = b.EditCells()[filled];
    cell.kind = kind;
    cell.lock = lock;
    // Locked and trash cells are of kind CELL_NORMAL and count as well; holes, broken cells and
    // spawn cells do not.
    if (kind == CELL_NORMAL || kind == CELL_DOUBLE) ++b.cellsToClear;
    if (trash) {
      for (CellPos& pos : b.trashPositions) {
        if (pos.column != -1) continue;
        // Cells are filled row by row: if a row had 10 columns, index 23 would be column 3, row 2.
        pos = {filled % kColumns, filled / kColumns};
        break;
      }
      g.levelHasTrash = true;
    }
    ++filled;
  }
  if (extra > 0)
    LogPrint("WARNING: map %s: %d map characters past the board ignored\n", path, extra);
  // A short map still loads (the cells it does not name stay holes), but its author should
  // hear of it: a missing row shifts every later cell.
  if (filled < kCells)
    LogPrint("WARNING: map %s: %d of %d cells given, the rest are holes\n", path, filled, kCells);
  return true;
}

int AdjustedLimit(int end, int difficulty, const GameConfig& config) {
  // Widened to 64 bits because the product with the percentage could overflow an int. The division
  // drops fractions: 50 with 15 percent adds 7, giving 57 on easy and 43 on hard.
  const int64_t e = end;
  int64_t limit = e;
  if (difficulty == DIFFICULTY_EASY) limit = e + e * config.easyModePercent / 100;
  if (difficulty == DIFFICULTY_HARD) limit = e - e * config.hardModePercent / 100;
  if (limit > INT32_MAX) limit = INT32_MAX;
  if (limit < INT32_MIN) limit = INT32_MIN;
  return static_cast<int>(limit);
}

bool LoadLevel(GameState& g, GameEvents& ev, const LevelSet& set, int level) {
  const char* ini = set.iniPath;
  char section[16], next[16];
  std::snprintf(section, sizeof section, "%d", level);
  std::snprintf(next, sizeof next, "%d", level + 1);
  std::string map = IniGetStdString(ini, section, "MAP");
  g.levelNumber = level;
  // A section without a map means there is no such level; play restarts at level 1, and the record
  // is changed along with the level number.
  if (map.empty()) {
    g.record.currentLevel = 1;
    g.levelNumber = 1;
    std::snprintf(section, sizeof section, "%d", 1);
    map = IniGetStdString(ini, section, "MAP");
  }
  // A level without "END" has no limit (0); a given limit is at least 1.
  const int end =
      IniGetString(ini, section, "END")[0] == 0 ? 0 : BoundedInt(ini, section, "END", kLimitRange);
  // No limit stays no limit, since any percentage of 0 is 0. The counter starts equal to the
  // limit.
  g.levelLimit = g.levelCounter = AdjustedLimit(end, g.difficulty, g.config);
  g.bonusLevel = IniGetInt(ini, section, "BONUS") == 1;
  const int season = SeasonFromName(IniGetString(ini, section, "SEASON"));
  // A missing or unknown season keeps the one already in the state.
  if (season >= 0) {
    g.seasonMode = static_cast<uint8_t>(season);
    g.effects.season.SetSeason(g.seasonMode, g.rng);
  }

  char path[kPathMax];
  if (!JoinPath(path, set.mapDir, map.c_str())) {
    LogPrint("WARNING: level %d: map path too long, refused\n", level);
    return false;
  }
  if (!LoadMap(g, path)) {
    LogPrint("WARNING: level %d: cannot read map %s\n", level, path);
    return false;
  }
  const std::string back = IniGetStdString(ini, section, "BACK");
  if (!JoinPath(path, set.backDir, back.c_str())) {
    LogPrint("WARNING: level %d: background path too long, refused\n", level);
    return false;
  }
  // The receiver decides whether a missing picture matters: only its false refuses the level, and
  // the game screen's own receiver returns true even then.
  if (!ev.LoadBackground(path)) return false;

  char key[8];
  for (int i = 0; i < kLevelPieceSlots; ++i) {
    std::snprintf(key, sizeof key, "%s%d", "e", i + 1);
    // Keys run from e1 upwards, and an unknown name stores 0. The list is filled after LoadMap,
    // which clears the same board object.
    g.board.levelPieces[i] = PieceFromName(IniGetString(ini, section, key));
  }
  int nextBonuses[kLevelBonusSlots];
  g.levelHasRandom = false;
  for (int i = 0; i < kLevelBonusSlots; ++i) {
    std::snprintf(key, sizeof key, "%s%d", "b", i + 1);
    nextBonuses[i] = BonusFromName(IniGetString(ini, next, key));
    g.board.levelBonuses[i] = BonusFromName(IniGetString(ini, section, key));
    if (g.board.levelBonuses[i] == BONUS_RANDOM) g.levelHasRandom = true;
  }
  g.nextBonusKind = 0;
  // Finds the first bonus of the next level that this one lacks: with X2 and BOMB here and X2,
  // QUAKE, RANDOM next, X2 is passed over and QUAKE is kept. If nothing is new, the kind stays 0.
  for (int code : nextBonuses) {
    bool occurs = false;
    for (int have : g.board.levelBonuses) occurs = occurs || have == code;
    if (!occurs) {
      g.nextBonusKind = code;
      break;
    }
  }
  return true;
}
