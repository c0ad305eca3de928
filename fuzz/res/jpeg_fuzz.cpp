// The JPEG reader on any bytes: decode from memory, then the conversions.
#include <vector>

#include "fuzz/res/fuzz_setup.h"
#include "res/image.h"

TEAHOUSE_FUZZ_SCRATCH_DIR

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  cJPGImage img;
  // A refused picture is a normal outcome, not a finding.
  if (img.LoadFromMemory(FileData::Own(std::vector<uint8_t>(data, data + size))) != 0) return 0;
  const int w = img.width, h = img.height;
  // Two bytes per pixel for the 5-6-5 format; the cast makes the whole product size_t.
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 2);
  img.Convert(px, 0, 2, w * 2, 5, 6, 5, 0, 11, 5, 0, 0, w, h);
  std::vector<uint8_t> small(16 * 16 * 2);
  // The same picture scaled to 16 x 16, where a row takes 32 bytes.
  img.Convert(small, 0, 2, 32, 5, 6, 5, 0, 11, 5, 0, 0, 16, 16);
  std::vector<uint8_t> alpha(static_cast<size_t>(w) * h);
  img.ExtractChannel(alpha, 0, 1, w, 8, 0, w, h);
  img.Dither(5, 6, 5);
  return 0;
}
