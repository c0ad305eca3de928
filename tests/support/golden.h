// Golden pictures: a rendered target is compared pixel by pixel with a PNG in a folder of
// golden pictures. With TEAHOUSE_UPDATE_GOLDEN=1 in the environment the pictures are written
// there instead; a mismatch leaves the rendered picture in the test's working directory for
// a look.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "gfx/sprite.h"
#include "platform/png.h"
#include "tests/support/png_read.h"

namespace testsupport {

// Reads a golden picture back into RGB565. False when it is missing or not one.
inline bool ReadPngRgb565(const std::string& path, std::vector<uint16_t>& pixels, int& w, int& h) {
  return DecodePng(ReadBytes(path), w, h, pixels);
}

inline bool UpdatingGoldens() {
  const char* v = std::getenv("TEAHOUSE_UPDATE_GOLDEN");
  return v && *v && std::string(v) != "0";
}

// Compares the whole of `target` with <goldenDir>/<name>.png.
inline void ExpectMatchesGolden(Sprite* target, const std::string& goldenDir,
                                const std::string& name) {
  ASSERT_NE(target, nullptr);
  grLock(target);
  ASSERT_NE(target->pixels, nullptr);
  const int w = target->width, h = target->height, pitch = target->pitch;
  const std::string golden = goldenDir + "/" + name + ".png";
  if (UpdatingGoldens()) {
    std::filesystem::create_directories(goldenDir);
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

}  // namespace testsupport
