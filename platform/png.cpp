/*
 * Encodes RGB565 pixels as a PNG in memory, then puts the file on disk. The encoder widens the
 * pixels into one raw buffer, compresses it whole and wraps it in the signature and three chunks.
 * An empty result stands for failure, and the writer relies on that to leave the disk untouched.
 */
#include "platform/png.h"

#include <zlib.h>

#include <cstdio>

namespace plat {
namespace {

// PNG stores numbers with the high byte first: 640 becomes 0, 0, 2, 128.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 24));
  out.push_back(static_cast<uint8_t>(v >> 16));
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

void Chunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t size) {
  Put32(out, static_cast<uint32_t>(size));
  // The checksum covers the type and the data but not the length, so its start is marked after the
  // length is written.
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data, data + size);
  const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(size + 4));
  Put32(out, static_cast<uint32_t>(crc));
}

}  // namespace

std::vector<uint8_t> EncodePngRgb565(const uint16_t* pixels, int width, int height, int pitch) {
  // The upper bound keeps the raw buffer at 805322752 bytes or less, which fits zlib's 32-bit
  // lengths.
  if (!pixels || width <= 0 || height <= 0 || width > 16384 || height > 16384 ||
      pitch < width * 2) {
    return {};
  }
  // Each row: filter byte 0 (none), then R, G, B with the 5/6-bit values widened so that
  // full intensity stays full.
  const size_t rowBytes = 1 + static_cast<size_t>(width) * 3;
  std::vector<uint8_t> raw(rowBytes * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    const uint16_t* row = reinterpret_cast<const uint16_t*>(
        reinterpret_cast<const uint8_t*>(pixels) + static_cast<size_t>(y) * pitch);
    uint8_t* o = raw.data() + static_cast<size_t>(y) * rowBytes;
    *o++ = 0;
    for (int x = 0; x < width; ++x) {
      const uint16_t p = row[x];
      // Copying the top bits into the low ones spreads the range evenly: a red of 31 gives 248 | 7
      // = 255, and 16 gives 128 | 4 = 132.
      const uint8_t r = (p >> 11) & 31, g = (p >> 5) & 63, b = p & 31;
      *o++ = static_cast<uint8_t>((r << 3) | (r >> 2));
      *o++ = static_cast<uint8_t>((g << 2) | (g >> 4));
      *o++ = static_cast<uint8_t>((b << 3) | (b >> 2));
    }
  }
  // Worst-case room for the compressor. compress2 then lowers packedSize to the real length, which
  // the IDAT chunk uses.
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6) !=
      Z_OK) {
    return {};
  }
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  uint8_t header[13];
  const uint32_t w = static_cast<uint32_t>(width), h = static_cast<uint32_t>(height);
  for (int i = 0; i < 4; ++i) {
    header[i] = static_cast<uint8_t>(w >> (24 - 8 * i));
    header[4 + i] = static_cast<uint8_t>(h >> (24 - 8 * i));
  }
  header[8] = 8;   // bits per channel
  header[9] = 2;   // truecolour
  header[10] = 0;  // deflate
  header[11] = 0;  // adaptive filtering (every row uses "none")
  header[12] = 0;  // not interlaced
  Chunk(out, "IHDR", header, sizeof header);
  Chunk(out, "IDAT", packed.data(), packedSize);
  Chunk(out, "IEND", nullptr, 0);
  return out;
}

bool WritePngRgb565(const std::string& path, const uint16_t* pixels, int width, int height,
                    int pitch) {
  const std::vector<uint8_t> png = EncodePngRgb565(pixels, width, height, pitch);
  if (png.empty() || path.empty()) return false;
  const std::string temp = path + ".tmp";
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(png.data(), 1, png.size(), f) == png.size();
  // Buffered bytes may reach the disk only at the close, so its result counts as much as the
  // write's. The rename runs only if both succeeded, so a failed write leaves an older file in
  // place.
  const bool closed = std::fclose(f) == 0;
  if (!written || !closed || std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace plat
