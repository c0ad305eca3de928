// Test pictures written as uncompressed TGA files, in every layout the game reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// `data` holds rows top to bottom of R, G, B[, A] bytes (or one byte a pixel for 8 bits);
// `topToBottom` picks the stored row order; `colorMap` stores 8-bit pixels as indices into a
// 256-entry map that turns index i into a colour that is not grey.
void WriteTga(const std::string& path, int w, int h, int bpp, const std::vector<uint8_t>& data,
              bool topToBottom = true, bool colorMap = false);

}  // namespace testsupport
