// Golden pictures: a rendered target is compared pixel by pixel with a PNG under
// tests/ui/golden/. With TEAHOUSE_UPDATE_GOLDEN=1 in the environment the pictures are written
// there instead (see regen_golden.sh); a mismatch leaves the rendered picture in the test's
// working directory for a look.
#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "gfx/sprite.h"
#include "platform/png.h"

namespace uitest {

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::vector<uint8_t> out;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return out;
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
  std::fclose(f);
  return out;
}

// Reads the PNGs this project writes (8-bit RGB, every row unfiltered) back into RGB565.
// False for anything else.
inline bool ReadPngRgb565(const std::string& path, std::vector<uint16_t>& pixels, int& w, int& h) {
  const std::vector<uint8_t> png = ReadBytes(path);
  if (png.size() < 8 + 25) return false;
  auto be32 = [&](size_t at) {
    return uint32_t(png[at]) << 24 | uint32_t(png[at + 1]) << 16 | uint32_t(png[at + 2]) << 8 |
           png[at + 3];
  };
  std::vector<uint8_t> packed;
  w = h = 0;
  for (size_t at = 8; at + 12 <= png.size();) {
    const uint32_t len = be32(at);
    if (at + 12 + size_t(len) > png.size()) return false;
    const std::string type(png.begin() + long(at) + 4, png.begin() + long(at) + 8);
    const uint8_t* data = png.data() + at + 8;
    if (type == "IHDR" && len >= 13) {
      w = int(be32(at + 8));
      h = int(be32(at + 12));
      if (data[8] != 8 || data[9] != 2 || w <= 0 || h <= 0 || w > 4096 || h > 4096) return false;
    } else if (type == "IDAT") {
      packed.insert(packed.end(), data, data + len);
    }
    at += 12 + len;
  }
  if (w == 0) return false;
  const size_t rowBytes = 1 + size_t(w) * 3;
  std::vector<uint8_t> raw(rowBytes * size_t(h));
  uLongf rawSize = uLongf(raw.size());
  if (uncompress(raw.data(), &rawSize, packed.data(), uLong(packed.size())) != Z_OK ||
      rawSize != raw.size()) {
    return false;
  }
  pixels.assign(size_t(w) * h, 0);
  for (int y = 0; y < h; y++) {
    const uint8_t* row = raw.data() + size_t(y) * rowBytes;
    if (row[0] != 0) return false;
    for (int x = 0; x < w; x++) {
      const uint8_t* p = row + 1 + x * 3;
      pixels[size_t(y) * w + x] = uint16_t((p[0] >> 3) << 11 | (p[1] >> 2) << 5 | (p[2] >> 3));
    }
  }
  return true;
}

inline std::string GoldenDir() {
  return std::string(TEAHOUSE_SOURCE_DIR) + "/tests/ui/golden";
}

inline bool UpdatingGoldens() {
  const char* v = std::getenv("TEAHOUSE_UPDATE_GOLDEN");
  return v && *v && std::string(v) != "0";
}

// Compares the whole of `target` with golden/<name>.png.
inline void ExpectMatchesGolden(Sprite* target, const std::string& name) {
  ASSERT_NE(target, nullptr);
  grLock(target);
  ASSERT_NE(target->pixels, nullptr);
  const int w = target->width, h = target->height, pitch = target->pitch;
  const std::string golden = GoldenDir() + "/" + name + ".png";
  if (UpdatingGoldens()) {
    std::filesystem::create_directories(GoldenDir());
    ASSERT_TRUE(plat::WritePngRgb565(golden, target->pixels, w, h, pitch)) << golden;
    return;
  }
  std::vector<uint16_t> want;
  int gw = 0, gh = 0;
  const bool read = ReadPngRgb565(golden, want, gw, gh);
  int differing = 0;
  if (read && gw == w && gh == h) {
    for (int y = 0; y < h; y++) {
      const uint16_t* row = target->pixels + size_t(y) * (pitch / 2);
      for (int x = 0; x < w; x++) differing += row[x] != want[size_t(y) * w + x];
    }
    if (differing == 0) return;
  }
  const std::string actual = (std::filesystem::current_path() / (name + ".actual.png")).string();
  plat::WritePngRgb565(actual, target->pixels, w, h, pitch);
  ADD_FAILURE() << "picture " << name << " differs from " << golden
                << (read ? "" : " (missing or unreadable)") << ": " << differing << " pixels; see "
                << actual;
}

}  // namespace uitest
