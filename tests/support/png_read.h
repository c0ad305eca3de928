// Reading back the PNG pictures the game and its tests write (screenshots, golden pictures).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// The whole file, or nothing when it cannot be read.
std::vector<uint8_t> ReadBytes(const std::string& path);

// Decodes an 8-bit RGB PNG (filter types 0-4, up to 4096 x 4096) into RGB565, keeping the
// top bits of each channel. False for anything else.
bool DecodePng(const std::vector<uint8_t>& file, int& w, int& h, std::vector<uint16_t>& out);

}  // namespace testsupport
