// Player profiles: every player's settings and progress in profiles.ini (one section per
// player, plus MAIN naming the last player), and UserInfo, the current player's record that
// the rest of the game reads and changes.
#pragma once

#include <cstddef>

#include "game/state.h"  // the game types and difficulties

inline constexpr const char* kProfilesFile = "profiles.ini";
inline constexpr const char* kMainSection = "MAIN";
inline constexpr int kPlayerNameMax = 9;        // characters a player's name may have
inline constexpr int kProfileSectionsMax = 31;  // MAIN and 30 players
inline constexpr int kProfileRangeMax = 1048575;
inline constexpr int kPlayerFieldSize = 128;   // currentPlayer, with its terminator
inline constexpr int kProfileFieldSize = 256;  // currentProfile, with its terminator
inline constexpr int kLevelsPerType = kLastLevel;

// One game type and difficulty's progress.
struct Progress {
  int scores = 0;      // accumulated score
  int broomCount = 0;  // brooms in stock
  int map = 1;         // level to play
  int topMap = 1;      // highest level reached
};

struct UserInfo {
  char currentPlayer[kPlayerFieldSize] = {};  // empty: no player
  // The game being played, copied from and back to one Progress record.
  int totalScore = 0;
  int brooms = 0;
  int currentLevel = 1;
  int highestLevel = 1;
  int bubbles = 2;  // piece and cursor style: 2 the second style, anything else the first
  int bestScore = 0;
  Progress progress[2][3];  // [gameType][difficulty]
  int difficulty = DIFFICULTY_NORMAL;
  int gameType = GAME_ARCADE;
  float soundVolume = 1.0f;
  float musicVolume = 0.7f;
  int screenMode = 1;  // nonzero full screen

  Progress& Record() { return progress[RecordType()][RecordDifficulty()]; }
  // gameType and difficulty as indices (a value out of range reads as the nearest one).
  int RecordType() const;
  int RecordDifficulty() const;
};

// The layer's state: the record and the profile the accessors work on.
struct ProfileState {
  UserInfo user;
  char currentProfile[kProfileFieldSize] = {};  // empty: accessors do nothing
};
ProfileState& Profiles();
UserInfo& User();
// A fresh record, no profile selected (tests).
void ProfilesReset();

// ---- Accessors of the current profile (all silent while none is selected) -----------------
// Keys are prefix + "_" + name.
void ProfileGetInt(const char* prefix, const char* name, int& out, int min, int max, int def);
// An empty value leaves out unchanged; a value outside min..max gives def.
void ProfileGetFloat(const char* prefix, const char* name, float& out, float min, float max,
                     float def);
// At most size - 1 characters and a NUL (an empty value gives "").
void ProfileGetString(const char* prefix, const char* name, char* buffer, size_t size);
// Writes and saves; a value equal to the one stored writes nothing (the file is already as
// it would be).
void ProfileSetInt(const char* prefix, const char* name, int value);
void ProfileSetFloat(const char* prefix, const char* name, float value);
void ProfileSetString(const char* prefix, const char* name, const char* value);

// Selects the section `name` and writes its main_name (creating section and file); false
// for a null or empty name, which changes nothing.
bool SetCurrentProfile(const char* name);
// Sections of profiles.ini, MAIN included.
int ProfileCount();
// The index-th section's name in file order; out unchanged when there is none.
void ProfileName(int index, char* out, size_t size);
// Removes the section; the current profile is deselected when it was that one.
void DeleteProfile(const char* name);
// A name has a character other than space, tab and line feed.
bool IsValidPlayerName(const char* name);
// A name the profile file can hold as a section and read back: valid, at most 9
// characters, not starting with a blank (the reader skips blanks after '='), and without
// '[', ']' or '=' (which the file's syntax uses).
bool IsStorablePlayerName(const char* name);
// Some section has this name, case of a-z ignored.
bool PlayerExists(const char* name);

// ---- Settings --------------------------------------------------------------------------
void ResetUserInfo();
// Null or empty: the last player named in MAIN (or the fresh record when there is none).
void LoadUserInfo(const char* name);
void SaveUserInfo(const char* name);
// Piece style, cursor style, volumes and screen mode of the record.
void ApplyUserInfo();
// Sets or clears bit 0 of the display's mode flags and re-initialises the display. When
// the command line chose the mode for this run, bit 0 stays as it is.
void ApplyScreenMode(bool full);
// ApplyUserInfo for start-up, where the display is not made yet: `flags` are the mode
// flags to start it with.
void ApplyUserInfoAtStart(int flags);
// The mouse pointer of the record's style: the first pointer for style 1, else the second.
struct Sprite;
Sprite* PlayerCursorSprite();
