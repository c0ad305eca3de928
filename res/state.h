// The resource layer's process-wide state, in one place so that ResReset clears it all.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "res/file.h"

namespace res_detail {

struct PackMember {
  char name[44] = {};
  uint32_t size = 0;
  const uint8_t* data = nullptr;  // into an open archive image
};

struct OpenPack {
  char name[44] = {};
  std::vector<uint8_t> image;
};

struct IniEntry {
  std::string bytes;  // the whole file; empty for a file that could not be read
  char fileName[256] = {};
  bool used = false;
  // The file is there with bytes that could not be read (a broken compressed file, no read
  // permission): it reads as empty, but a save would replace it with the little an edit
  // writes into that empty text, so it is never saved over.
  bool unreadable = false;
  // Where the last few sections looked up start (just after their ']'), by the name asked
  // for: a level reads a dozen keys from two sections in turn. Forgotten whenever `bytes`
  // change.
  struct FoundSection {
    std::string name;
    size_t at = 0;
  };
  std::array<FoundSection, 4> found;
  int nextFound = 0;
  void ForgetSections() {
    for (FoundSection& f : found) f.name.clear();
  }
};

struct ResState {
  std::vector<PackMember> members;  // registration order, at most kPackMaxMembers
  std::vector<OpenPack> packs;      // at most kPackMaxArchives
  std::array<IniEntry, 10> iniCache;
  char iniString[256] = {};
  uint16_t iniText[256] = {};
  int saveFailStage = 0;
};

ResState& State();

// FileSave's atomic replace; true on success (also for an empty file).
bool SaveWhole(const char* name, const void* data, size_t size);

}  // namespace res_detail
