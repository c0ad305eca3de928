// Small fixtures for the graphics tests: a clean layer per test in a folder of its own,
// picture files written by the tests themselves, and access to the log and message boxes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/png_read.h"
#include "tests/support/tga_write.h"

struct Sprite;

namespace gfxtest {

// RGB565 from 8-bit channels.
constexpr uint16_t Rgb(int r, int g, int b) {
  return uint16_t(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3));
}

// Every test runs in its own folder (CTest runs cases in parallel), with the graphics and
// resource layers reset and message boxes recorded.
class GfxTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The log written since the start of the test (or the last call).
  std::string TakeLog();
  std::vector<std::pair<std::string, std::string>>& Messages();  // (text, caption)

 private:
  std::string oldDir_;
};

// A sprite of memory pixels (no display surface), w x rows, registered, one reference.
Sprite* MemorySprite(int w, int rows);
// A sprite with a display surface, w x rows.
Sprite* SurfaceSprite(int w, int rows);
// Gives a sprite an alpha plane covering its storage.
void AddAlpha(Sprite* s, const std::vector<uint8_t>& alpha);
// Pixel access through the lock.
uint16_t& At(Sprite* s, int x, int y);
void SetPixels(Sprite* s, const std::vector<uint16_t>& pixels);  // row-major, storage size
std::vector<uint16_t> Pixels(Sprite* s);                         // row-major, storage size

// File writers (WriteTga: tests/support/tga_write.h).
using testsupport::WriteTga;
// rgb holds 3 bytes a pixel, or 1 (grey) when `grey` is set.
void WriteJpeg(const std::string& path, int w, int h, const std::vector<uint8_t>& rgb,
               bool grey = false);
void WriteText(const std::string& path, const std::string& text);
using testsupport::DecodePng;
using testsupport::ReadBytes;

}  // namespace gfxtest
