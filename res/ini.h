// INI files: the one reader and writer of the game's configuration and content text.
//
// Format: 8-bit text, any mix of CR and LF as line ends. A line whose first non-blank byte
// is '[' and which has a ']' later on the same line is a section header; the name is the
// text between '[' and the first ']'. Other lines are "key = value" lines: blanks between
// the key and '=' are ignored, any mix of '=', blanks and NUL bytes after it is skipped, and
// the value runs to the end of the line, trailing blanks included. Sections and keys compare
// ignoring case (A-Z only). No comments, quoting or escapes: a line that matches nothing is
// never found. The first matching section, and in it the first matching key, wins.
//
// Files are read whole into a cache of 10 entries (oldest dropped first) and searched on
// every lookup. A write edits the cached text and saves the whole file at once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kIniValueMax = 255;  // characters a getter returns
inline constexpr int kIniNameMax = 255;   // longest file name the cache keeps
inline constexpr int kIniLineMax = 1023;  // longest line a setter writes
inline constexpr int kIniCacheEntries = 10;
inline constexpr const char* kTranslationFile = "data/translation.ini";

// The value, or "" when missing. The pointer is into one shared 256-byte buffer, valid until
// the next string getter call; a value longer than 255 characters is cut at 255.
const char* IniGetString(const char* file, const char* section, const char* key);
// The same value as an owned string (no shared buffer, same 255-character limit).
std::string IniGetStdString(const char* file, const char* section, const char* key);
// Decimal integer: leading blanks, optional sign, digits up to the first other character.
// 0 when missing or not a number; saturates at the int range.
int IniGetInt(const char* file, const char* section, const char* key);
// Decimal number with optional fraction and exponent, up to the first character that does
// not fit; 0 when missing.
float IniGetFloat(const char* file, const char* section, const char* key);

// 16-bit texts: one unit per byte of the value, zero-extended, NUL-terminated, in a shared
// 256-unit buffer valid until the next text getter call. A value starting with '#' is
// looked up in the translation file instead.
const uint16_t* IniGetText(const char* file, const char* section, const char* key);
// `key` searched among the lines before the first section header of `file`; empty when
// not found.
const uint16_t* Translate(const char* file, const char* key);

// Sets the value, creating the section (appended at the end of the file) and the key (first
// in its section) as needed, and saves the file at once. A missing file is created.
// False when nothing was written (a name too long, a line above 1023 bytes, a failed save,
// a file that is there but could not be read and so is never written over).
bool IniSetString(const char* file, const char* section, const char* key, const char* value);
bool IniSetInt(const char* file, const char* section, const char* key, int value);
// Formatted with "%f" (six decimals).
bool IniSetFloat(const char* file, const char* section, const char* key, float value);

// Re-reads the file from disk, then writes every section name into `buffer` as
// NUL-terminated entries followed by one more NUL. A list that does not fit stops after the
// last whole name that does. Returns the number of names written.
int IniListSections(const char* file, char* buffer, int size);
std::vector<std::string> IniListSections(const char* file);

// Removes the section's header and every line up to the next header, and saves.
bool IniDeleteSection(const char* file, const char* section);
// Writes the cached bytes of the file back to disk; false when it is not cached or the
// save failed.
bool IniSave(const char* file);
// Frees every cached file.
void IniFlushCache();
