// Case-insensitive names: window, sprite, sound, INI file and archive member names and menu
// commands all compare this way. Only 'a'-'z' are folded (to upper case); every other byte,
// including those above 127, must match exactly.
#pragma once

// Like strcmp: -1, 0 or 1. A null pointer reads as an empty name.
int NameCompare(const char* a, const char* b);
inline bool NameEquals(const char* a, const char* b) {
  return NameCompare(a, b) == 0;
}

// 'a'-'z' to 'A'-'Z'; every other byte unchanged.
inline unsigned char NameFold(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}
