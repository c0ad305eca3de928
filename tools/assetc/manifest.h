// The manifest: one line per generated file, with its frame layout and where it comes from.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace assetc {

enum class Mode {
  kOpaque,         // 24-bit TGA, no alpha file; no pixel may be pure black
  kOwnAlpha,       // 32-bit TGA carrying its own alpha
  kAlphaFile,      // 24-bit TGA plus an 8-bit grey alpha TGA
  kAdditive,       // 24-bit TGA drawn additively; black is nothing
  kAdditiveAlpha,  // additive colour plus an alpha file
  kJpeg,           // JPEG, opaque
  kJpegAlpha,      // JPEG plus an 8-bit grey alpha TGA
  kFont,           // font image + alpha + glyph file
};

struct Entry {
  int line = 0;
  std::string text;  // the manifest line, part of the stamp
  Mode mode = Mode::kOpaque;
  std::string out;           // path relative to the data tree's parent, e.g. data/elements/lock.tga
  std::string alpha;         // alpha file, empty when none
  bool writesAlpha = false;  // false when an earlier entry writes the same shared alpha file
  int width = 0, height = 0;  // one frame (fonts: unused)
  int frames = 1;
  int period = 0;
  std::string source;  // art/ template (pictures) or font face file name (fonts)
  std::map<std::string, std::string> params;
};

// The game's rule: "dir/name.ext" -> "dir/_name.tga".
std::string AlphaNameFor(const std::string& image);
bool ModeHasAlphaFile(Mode m);
const char* ModeName(Mode m);

// Parses the manifest text; errors go to *error with the line number.
bool ParseManifest(const std::string& text, std::vector<Entry>& out, std::string* error);

}  // namespace assetc
