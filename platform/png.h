// A small PNG writer for screenshots: 8-bit RGB, one zlib stream, no filtering.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// The whole PNG file for `width` x `height` RGB565 pixels with `pitch` bytes per row.
// Empty when the size is not positive or the pitch is too small.
std::vector<uint8_t> EncodePngRgb565(const uint16_t* pixels, int width, int height, int pitch);
// Writes it beside the target and renames it into place. False on any failure.
bool WritePngRgb565(const std::string& path, const uint16_t* pixels, int width, int height,
                    int pitch);

}  // namespace plat
