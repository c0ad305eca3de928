// Golden pictures: a rendered target is compared pixel by pixel with a PNG under
// tests/ui/golden/. With TEAHOUSE_UPDATE_GOLDEN=1 in the environment the pictures are written
// there instead (see regen_golden.sh); a mismatch leaves the rendered picture in the test's
// working directory for a look.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/golden.h"

namespace uitest {

using testsupport::ReadBytes;
using testsupport::ReadPngRgb565;
using testsupport::UpdatingGoldens;

inline std::string GoldenDir() {
  return std::string(TEAHOUSE_SOURCE_DIR) + "/tests/ui/golden";
}

// Compares the whole of `target` with golden/<name>.png.
inline void ExpectMatchesGolden(Sprite* target, const std::string& name) {
  testsupport::ExpectMatchesGolden(target, GoldenDir(), name);
}

}  // namespace uitest
