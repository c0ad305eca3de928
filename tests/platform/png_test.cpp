/*
 * Checks the PNG encoder by taking its bytes apart again with zlib instead of comparing them with
 * a stored file. Decode walks the chunks, joins and inflates the image data, and hands back size,
 * chunk order and checksum result for the encoding test to compare. The other tests cover input
 * that must give an empty result, and the file writer, whose output must equal the encoder's
 * bytes.
 */
#include "platform/png.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <iterator>

namespace plat {
namespace {

uint32_t Be32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

struct Decoded {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> raw;  // inflated image data
  bool crcOk = true;
  std::vector<std::string> chunks;
};

Decoded Decode(const std::vector<uint8_t>& png) {
  Decoded d;
  const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  EXPECT_GE(png.size(), 8u);
  EXPECT_TRUE(std::equal(sig, sig + 8, png.begin()));
  std::vector<uint8_t> idat;
  size_t at = 8;
  while (at + 12 <= png.size()) {
    const uint32_t len = Be32(&png[at]);
    const std::string type(png.begin() + at + 4, png.begin() + at + 8);
    const uint8_t* data = &png[at + 8];
    // A chunk's CRC covers its 4 type bytes and its data but not the length field, hence the start
    // at +4 and the len + 4 bytes.
    const uLong crc = crc32(0, &png[at + 4], len + 4);
    if (crc != Be32(&png[at + 8 + len])) d.crcOk = false;
    d.chunks.push_back(type);
    if (type == "IHDR") {
      d.width = Be32(data);
      d.height = Be32(data + 4);
      EXPECT_EQ(data[8], 8);  // bit depth
      EXPECT_EQ(data[9], 2);  // RGB
    } else if (type == "IDAT") {
      idat.insert(idat.end(), data, data + len);
    }
    at += 12 + len;
  }
  EXPECT_EQ(at, png.size());
  uLongf size = 1 << 20;
  d.raw.resize(size);
  EXPECT_EQ(uncompress(d.raw.data(), &size, idat.data(), idat.size()), Z_OK);
  // uncompress has set size to the real length, so the 1 MiB buffer shrinks to what was inflated.
  d.raw.resize(size);
  return d;
}

TEST(Png, EncodesRgb565AsWidenedRgbRows) {
  // 3 x 2 with a row pitch wider than the row: white, black, pure red / green, blue, mid.
  const uint16_t px[2][4] = {{0xFFFF, 0x0000, 0xF800, 0x1234}, {0x07E0, 0x001F, 0x8410, 0x4321}};
  Decoded d = Decode(EncodePngRgb565(&px[0][0], 3, 2, 8));
  EXPECT_TRUE(d.crcOk);
  EXPECT_EQ(d.chunks, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
  EXPECT_EQ(d.width, 3u);
  EXPECT_EQ(d.height, 2u);
  // Each row is a filter byte 0 and 9 colour bytes; the fourth pixel of a row must not show up.
  // 0x8410 has red 16, green 32, blue 16: 16 widens to 16 * 8 + 16 / 4 = 132, and 32 to 32 * 4 +
  // 32 / 16 = 130.
  const std::vector<uint8_t> want = {0, 255, 255, 255, 0, 0, 0,   255, 0,   0,
                                     0, 0,   255, 0,   0, 0, 255, 132, 130, 132};
  EXPECT_EQ(d.raw, want);
}

TEST(Png, RefusesBadSizes) {
  const uint16_t px[4] = {};
  EXPECT_TRUE(EncodePngRgb565(px, 0, 1, 2).empty());
  EXPECT_TRUE(EncodePngRgb565(px, 2, -1, 4).empty());
  EXPECT_TRUE(EncodePngRgb565(px, 2, 2, 3).empty());  // pitch shorter than a row
  EXPECT_TRUE(EncodePngRgb565(nullptr, 2, 2, 4).empty());
}

TEST(Png, WritesTheFileAndLeavesNoTemporary) {
  const uint16_t px[4] = {0xFFFF, 0, 0, 0xFFFF};
  const std::string path = testing::TempDir() + "png_test_out.png";
  ASSERT_TRUE(WritePngRgb565(path, px, 2, 2, 4));
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, EncodePngRgb565(px, 2, 2, 4));
  EXPECT_FALSE(std::ifstream(path + ".tmp").good());
  std::remove(path.c_str());
  EXPECT_FALSE(WritePngRgb565("/nonexistent-dir/x.png", px, 2, 2, 4));
}

}  // namespace
}  // namespace plat
