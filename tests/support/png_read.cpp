/*
 * Decodes a narrow kind of PNG to RGB565. It walks the chunks, joins the IDAT bodies, inflates
 * them in one go, undoes each row's filter and then drops the low bits of each channel. The pixels
 * are written only after every row has decoded, but a failed call may already have changed w and
 * h.
 */
#include "tests/support/png_read.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace testsupport {

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
}

namespace {
uint32_t Be32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
// Picks the neighbour nearest to a + b - c, with ties going to a, then b. For a=10, b=20, c=10 the
// estimate is 20, so b wins.
int Paeth(int a, int b, int c) {
  int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
}
}  // namespace

bool DecodePng(const std::vector<uint8_t>& file, int& w, int& h, std::vector<uint16_t>& out) {
  static const uint8_t kSig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (file.size() < 8 || std::memcmp(file.data(), kSig, 8) != 0) return false;
  std::vector<uint8_t> idat;
  size_t pos = 8;
  w = h = 0;
  // A chunk is 12 bytes plus its body: length, type and checksum take 4 each.
  while (pos + 12 <= file.size()) {
    const uint32_t len = Be32(&file[pos]);
    if (pos + 12 + len > file.size()) return false;
    const uint8_t* type = &file[pos + 4];
    const uint8_t* body = &file[pos + 8];
    if (std::memcmp(type, "IHDR", 4) == 0) {
      if (len < 13 || body[8] != 8 || body[9] != 2 || body[12] != 0) return false;
      w = int(Be32(body));
      h = int(Be32(body + 4));
    } else if (std::memcmp(type, "IDAT", 4) == 0) {
      idat.insert(idat.end(), body, body + len);
    }
    pos += 12 + len;
  }
  if (w <= 0 || h <= 0 || w > 4096 || h > 4096) return false;
  const size_t stride = size_t(w) * 3;
  std::vector<uint8_t> raw((stride + 1) * h);
  uLongf rawSize = uLongf(raw.size());
  // The inflated size must match exactly: one filter byte plus the stride for each row.
  if (uncompress(raw.data(), &rawSize, idat.data(), uLong(idat.size())) != Z_OK ||
      rawSize != raw.size())
    return false;
  std::vector<uint8_t> img(stride * h), prev(stride, 0);
  for (int y = 0; y < h; ++y) {
    const uint8_t filter = raw[y * (stride + 1)];
    const uint8_t* in = &raw[y * (stride + 1) + 1];
    uint8_t* row = &img[y * stride];
    for (size_t i = 0; i < stride; ++i) {
      // Left, above and above-left, taken 3 bytes back to stay in the same channel; neighbours
      // outside the picture count as 0.
      int a = i >= 3 ? row[i - 3] : 0, b = prev[i], c = i >= 3 ? prev[i - 3] : 0;
      int v = in[i];
      switch (filter) {
        case 0:
          break;
        case 1:
          v += a;
          break;
        case 2:
          v += b;
          break;
        case 3:
          v += (a + b) / 2;
          break;
        case 4:
          v += Paeth(a, b, c);
          break;
        default:
          return false;
      }
      // Filters work modulo 256, so a sum of 300 is stored as 44.
      row[i] = uint8_t(v);
    }
    std::memcpy(prev.data(), row, stride);
  }
  // For example 255, 128, 0 becomes 31, 32, 0, packed as 0xFC00.
  out.resize(size_t(w) * h);
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = uint16_t((img[i * 3] >> 3) << 11 | (img[i * 3 + 1] >> 2) << 5 | img[i * 3 + 2] >> 3);
  return true;
}

}  // namespace testsupport
