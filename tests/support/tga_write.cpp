/*
 * Builds the whole TGA in memory, as an 18-byte header, an optional colour map and the pixels in
 * their stored order, then writes it in one call.
 */
#include "tests/support/tga_write.h"

#include <fstream>

namespace testsupport {

void WriteTga(const std::string& path, int w, int h, int bpp, const std::vector<uint8_t>& data,
              bool topToBottom, bool colorMap) {
  std::vector<uint8_t> f(18, 0);
  f[1] = colorMap ? 1 : 0;
  f[2] = bpp == 8 ? (colorMap ? 1 : 3) : 2;
  if (colorMap) {
    f[5] = 0;
    f[6] = 1;  // 256 entries
    f[7] = 24;
  }
  // Sizes are stored low byte first: a width of 300 becomes 44, 1.
  f[12] = uint8_t(w), f[13] = uint8_t(w >> 8), f[14] = uint8_t(h), f[15] = uint8_t(h >> 8);
  f[16] = uint8_t(bpp);
  // 0x20 marks rows stored from the top; the low bits give the number of alpha bits.
  f[17] = uint8_t((topToBottom ? 0x20 : 0) | (bpp == 32 ? 8 : 0));
  if (colorMap)
    for (int i = 0; i < 256; ++i) {
      // A map that turns index i into a colour that is not grey.
      f.push_back(uint8_t(255 - i));
      f.push_back(uint8_t(i));
      f.push_back(uint8_t(i));
    }
  const int bytes = bpp / 8;
  for (int r = 0; r < h; ++r) {
    // The input runs from the top, so a bottom-up file of 4 rows starts with row 3.
    const int row = topToBottom ? r : h - 1 - r;
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = &data[(size_t(row) * w + x) * bytes];
      if (bytes == 1) {
        f.push_back(p[0]);
      } else {
        f.push_back(p[2]);  // B, G, R[, A]
        f.push_back(p[1]);
        f.push_back(p[0]);
        if (bytes == 4) f.push_back(p[3]);
      }
    }
  }
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(f.data()), std::streamsize(f.size()));
}

}  // namespace testsupport
