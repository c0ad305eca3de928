// The TGA reader on any bytes: load, every conversion at the picture's size and scaled,
// dithering and saving.
#include <algorithm>
#include <vector>

#include "fuzz/res/fuzz_setup.h"
#include "res/image.h"

TEAHOUSE_FUZZ_SCRATCH_DIR

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  cTGAImage img;
  img.setName("fuzz.tga");
  if (img.LoadFromMemory(FileData::Own(std::vector<uint8_t>(data, data + size))) != 0) return 0;
  const int w = img.width, h = img.height;
  // A 90 x 40 picture is converted at 90 x 40, at 30 x 64 (81 rows cut to 64) and with -1, -1. The
  // max keeps pictures 1 or 2 pixels wide from asking for width 0.
  for (const auto& [dw, dh] :
       {std::pair{w, h}, std::pair{std::max(1, w / 3), std::min(h * 2 + 1, 64)},
        std::pair{-1, -1}}) {
    // For -1 the buffers are sized for the picture's own dimensions.
    const int cw = dw < 0 ? w : dw, ch = dh < 0 ? h : dh;
    std::vector<uint8_t> px(static_cast<size_t>(cw) * ch * 2 + 1);
    img.Convert(px, 0, 2, cw * 2, 5, 6, 5, 0, 11, 5, 0, 0, dw, dh);
    std::vector<uint8_t> alpha(static_cast<size_t>(cw) * ch);
    img.ExtractChannel(alpha, 0, 1, cw, 8, 0, dw, dh);
  }
  img.IsGrey();
  img.Dither(5, 6, 5);
  img.Save("out.tga");
  return 0;
}
