// Small fixture files for the UI tests: INI text, TGA pictures and bitmap fonts written into
// a scratch folder of the test's working directory.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gfx/font.h"
#include "gfx/internal.h"
#include "gfx/sprite.h"
#include "tests/support/tga_write.h"

namespace uitest {

inline void WriteText(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 255;
};

// An uncompressed true-colour TGA; 32 bits when withAlpha.
inline void WriteTga(const std::string& path, int w, int h, bool withAlpha,
                     const std::function<Rgba(int, int)>& pixel) {
  std::vector<uint8_t> data;
  data.reserve(size_t(w) * h * (withAlpha ? 4 : 3));
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) {
      const Rgba p = pixel(x, y);
      data.insert(data.end(), {p.r, p.g, p.b});
      if (withAlpha) data.push_back(p.a);
    }
  }
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  testsupport::WriteTga(path, w, h, withAlpha ? 32 : 24, data);
}

// A plain picture of one colour (never pure black, which would be transparent).
inline void WriteSolidTga(const std::string& path, int w, int h, Rgba c) {
  WriteTga(path, w, h, false, [c](int, int) { return c; });
}

// A font object made in memory: every code from '!' to 'z' is a glyph `glyphW` wide with
// no offsets; space advances by glyphHeight / 2. Registered with one reference: release it
// with grRelease when the windows holding it are gone.
inline Font* MakeMemoryFont(int glyphW, int glyphH = 10) {
  Font* f = gfx_internal::Register(std::make_unique<Font>());
  f->glyphHeight = int16_t(glyphH);
  f->spaceWidth = int16_t(glyphH / 2);
  f->rows = 1;
  for (int c = '!'; c <= 'z'; c++) f->glyphWidth[c] = uint8_t(glyphW);
  return f;
}

// A 5 x 7 block font for captions in pictures: upper-case letters (lower case shares them),
// digits and a little punctuation, in four variant rows coloured by state (disabled grey,
// normal white, active gold, pressed red). Written as path (TGA) and its glyph file.
inline void WriteBlockFont(const std::string& tgaPath) {
  // Each glyph: 7 rows of 5 bits, top row first, bit 4 the leftmost column.
  struct Glyph {
    char c;
    uint8_t rows[7];
  };
  static const Glyph kGlyphs[] = {
      {'A', {14, 17, 17, 31, 17, 17, 17}}, {'B', {30, 17, 17, 30, 17, 17, 30}},
      {'C', {14, 17, 16, 16, 16, 17, 14}}, {'D', {30, 17, 17, 17, 17, 17, 30}},
      {'E', {31, 16, 16, 30, 16, 16, 31}}, {'F', {31, 16, 16, 30, 16, 16, 16}},
      {'G', {14, 17, 16, 23, 17, 17, 15}}, {'H', {17, 17, 17, 31, 17, 17, 17}},
      {'I', {14, 4, 4, 4, 4, 4, 14}},      {'J', {7, 2, 2, 2, 2, 18, 12}},
      {'K', {17, 18, 20, 24, 20, 18, 17}}, {'L', {16, 16, 16, 16, 16, 16, 31}},
      {'M', {17, 27, 21, 21, 17, 17, 17}}, {'N', {17, 17, 25, 21, 19, 17, 17}},
      {'O', {14, 17, 17, 17, 17, 17, 14}}, {'P', {30, 17, 17, 30, 16, 16, 16}},
      {'Q', {14, 17, 17, 17, 21, 18, 13}}, {'R', {30, 17, 17, 30, 20, 18, 17}},
      {'S', {15, 16, 16, 14, 1, 1, 30}},   {'T', {31, 4, 4, 4, 4, 4, 4}},
      {'U', {17, 17, 17, 17, 17, 17, 14}}, {'V', {17, 17, 17, 17, 17, 10, 4}},
      {'W', {17, 17, 17, 21, 21, 21, 10}}, {'X', {17, 17, 10, 4, 10, 17, 17}},
      {'Y', {17, 17, 10, 4, 4, 4, 4}},     {'Z', {31, 1, 2, 4, 8, 16, 31}},
      {'0', {14, 17, 19, 21, 25, 17, 14}}, {'1', {4, 12, 4, 4, 4, 4, 14}},
      {'2', {14, 17, 1, 2, 4, 8, 31}},     {'3', {31, 2, 4, 2, 1, 17, 14}},
      {'4', {2, 6, 10, 18, 31, 2, 2}},     {'5', {31, 16, 30, 1, 1, 17, 14}},
      {'6', {6, 8, 16, 30, 17, 17, 14}},   {'7', {31, 1, 2, 4, 8, 8, 8}},
      {'8', {14, 17, 17, 14, 17, 17, 14}}, {'9', {14, 17, 17, 15, 1, 2, 12}},
      {'.', {0, 0, 0, 0, 0, 12, 12}},      {',', {0, 0, 0, 0, 12, 4, 8}},
      {'!', {4, 4, 4, 4, 4, 0, 4}},        {'?', {14, 17, 1, 2, 4, 0, 4}},
      {'-', {0, 0, 0, 31, 0, 0, 0}},       {':', {0, 12, 12, 0, 12, 12, 0}},
      {'%', {24, 25, 2, 4, 8, 19, 3}},     {'\'', {12, 4, 8, 0, 0, 0, 0}},
  };
  constexpr int kCell = 6, kGlyphH = 9;
  const int count = int(sizeof kGlyphs / sizeof kGlyphs[0]);
  const int w = count * kCell, h = 4 * kGlyphH;
  const Rgba kInk[4] = {{120, 120, 128}, {250, 246, 232}, {255, 208, 64}, {232, 72, 56}};
  WriteTga(tgaPath, w, h, false, [&](int px, int py) {
    const int row = py / kGlyphH, gy = py % kGlyphH - 1, g = px / kCell, gx = px % kCell;
    if (gy < 0 || gy >= 7 || gx >= 5) return Rgba{0, 0, 0};
    const bool on = (kGlyphs[g].rows[gy] >> (4 - gx)) & 1;
    return on ? kInk[row] : Rgba{0, 0, 0};
  });
  std::string fh = "0 " + std::to_string(kGlyphH) + " ";
  std::vector<std::string> records;
  for (int g = 0; g < count; g++) {
    const char c = kGlyphs[g].c;
    records.push_back(std::to_string(int(uint8_t(c))) + " " + std::to_string(g * kCell) +
                      " 0 0 5 1");
    if (c >= 'A' && c <= 'Z') {
      records.push_back(std::to_string(int(c - 'A' + 'a')) + " " + std::to_string(g * kCell) +
                        " 0 0 5 1");
    }
  }
  fh += std::to_string(records.size()) + "\n";
  for (const std::string& r : records) fh += r + "\n";
  std::string fhPath = tgaPath.substr(0, tgaPath.size() - 3) + "fh";
  WriteText(fhPath, fh);
}

}  // namespace uitest
