/*
 * Loads uncompressed TGA pictures and turns their pixels into whatever channel layout a caller
 * asks for. Loading checks the header once and then keeps the file's bytes whole, so the later
 * steps work from that one buffer and the pixel offset found at load time. Convert and
 * ExtractChannel describe the rows, pick a small per-depth pixel reader and leave scaling and bit
 * packing to Resample. Dither changes the kept bytes in place, so conversions and saves made after
 * it use the dithered pixels.
 */
#include <cstring>

#include "base/log.h"
#include "res/image.h"
#include "res/image_sample.h"

using res_detail::DstChannel;
using res_detail::PixelRows;
using res_detail::Resample;

namespace {

constexpr size_t kHeaderSize = 18;
constexpr size_t kColorMapSize = 256 * 3;

// Stands in for the colour map of 8-bit pictures that have none: entry i is (i, i, i).
struct GreyRamp {
  uint8_t bytes[kColorMapSize];
  GreyRamp() {
    for (int i = 0; i < 256; ++i) std::memset(bytes + 3 * i, i, 3);
  }
};
// The table is built on the first call and shared by all pictures.
const uint8_t* Ramp() {
  static const GreyRamp ramp;
  return ramp.bytes;
}

// Little-endian, as TGA stores its numbers: bytes 0x34, 0x12 give 0x1234.
uint16_t U16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

}  // namespace

cTGAImage::cTGAImage() {
  Ramp();
}

// An empty read returns before anything is freed, so a picture loaded earlier stays. The name is
// set before parsing because the warning in LoadFromMemory prints it.
int cTGAImage::Load(const char* fileName) {
  FileData data = FileLoad(fileName);
  if (data.empty()) return 1;
  if (fileName) setName(fileName);
  return LoadFromMemory(std::move(data));
}

// Returns 0 on success, 1 on failure. The old picture is freed first, so a rejected file leaves
// the object empty.
int cTGAImage::LoadFromMemory(FileData data) {
  Free();
  const uint8_t* b = data.data();
  const size_t size = data.size();
  const char* why = nullptr;
  size_t pixelsAt = kHeaderSize;
  int w = 0, h = 0, depth = 0;
  if (size < kHeaderSize) {
    why = "shorter than its header";
  } else {
    w = U16(b + 12);
    h = U16(b + 14);
    depth = b[16];
    const bool hasMap = (b[1] & 1) != 0;
    // The map lies between header and pixels, which then start at 18 + 768 = 786.
    if (hasMap) pixelsAt += kColorMapSize;
    // The first failing test gives the reason. The length test comes last, when sides and depth
    // are known to be in range: 640 x 480 at 24 bits without a map needs 18 + 921600 bytes. Extra
    // bytes at the end are accepted.
    if (b[0] != 0)
      why = "has an image id";
    else if (b[2] != 1 && b[2] != 2 && b[2] != 3)
      why = "is not an uncompressed picture";  // run-length or no image data
    else if (hasMap && (U16(b + 3) != 0 || U16(b + 5) != 256 || b[7] != 24))
      why = "has a colour map other than 256 entries of 24 bits";
    else if (depth != 8 && depth != 16 && depth != 24 && depth != 32)
      why = "has an unsupported pixel depth";
    else if (w == 0 || h == 0)
      why = "has no pixels (its width or height is 0)";
    else if (w > kImageMaxSide || h > kImageMaxSide)
      why = "is too large";
    else if (size < pixelsAt + static_cast<size_t>(w) * h * (depth / 8))
      why = "is shorter than its pixel data";
  }
  if (why) {
    // The picture cannot be shown: the log says why, and the sprite loader tells the player.
    LogPrint("WARNING: TGA %s %s\n", name_.c_str(), why);
    return 1;
  }
  // b points into data, so the header fields are copied out before data is moved away.
  std::memcpy(header0, b, 4);
  std::memcpy(header4, b + 4, 4);
  std::memcpy(header8, b + 8, 4);
  descriptor = b[17];
  width = w;
  height = h;
  bpp = depth;
  pixelOffset_ = pixelsAt;
  file_ = std::move(data);
  return 0;
}

int cTGAImage::Save(const char* fileName) {
  if (file_.empty()) return 1;
  // Ends at the last pixel, so anything that followed the pixels in the loaded file is not
  // written.
  const size_t bytes = pixelOffset_ + static_cast<size_t>(width) * height * (bpp / 8);
  const uint8_t* b = file_.data();
  // The header as loaded; the picture is always written uncompressed.
  return FileSave(fileName, b, static_cast<int>(bytes)) == static_cast<int>(bytes) ? 0 : 1;
}

int cTGAImage::Free() {
  // An empty file_ is what the other methods test to see that no picture is loaded.
  file_.Reset();
  width = height = bpp = 0;
  pixelOffset_ = 0;
  std::memset(header0, 0, 4);
  std::memset(header4, 0, 4);
  std::memset(header8, 0, 4);
  descriptor = 0;
  return 0;
}

int cTGAImage::IsGrey() {
  return (header0[1] & 1) ? 0 : 1;
}

namespace {

PixelRows Rows(const uint8_t* pixels, int w, int h, int bpp, bool topToBottom) {
  PixelRows r;
  r.pixels = pixels;
  r.width = w;
  r.rows = h;
  r.pixelBytes = bpp / 8;
  // Rows are packed without padding: 5 pixels of 24 bits take 15 bytes.
  r.rowBytes = static_cast<size_t>(w) * r.pixelBytes;
  r.bottomUp = !topToBottom;
  return r;
}

}  // namespace

int cTGAImage::Convert(std::span<uint8_t> dst, int, int dstBytes, int dstPitch, int rBits,
                       int gBits, int bBits, int, int rShift, int gShift, int bShift, int,
                       int dstWidth, int dstHeight) {
  if (file_.empty()) return 0;
  const PixelRows src = Rows(file_.data() + pixelOffset_, width, height, bpp, topToBottom());
  // Source bits per channel: 16-bit pixels hold 5 for each colour; colour map entries and the
  // deeper formats hold 8.
  const int sb = bpp == 16 ? 5 : 8;
  const DstChannel ch[3] = {{rBits, rShift, sb}, {gBits, gShift, sb}, {bBits, bShift, sb}};
  switch (bpp) {
    case 8: {
      const uint8_t* map = (header0[1] & 1) ? file_.data() + kHeaderSize : Ramp();
      return Resample(src, dst, dstBytes, dstPitch, dstWidth, dstHeight, ch,
                      [map](const uint8_t* p, uint32_t* v) {
                        // Map entries are stored B, G, R, hence the reversed order. A byte index
                        // reaches at most entry 255, the last of the 256 that loading insists on.
                        const uint8_t* e = map + 3 * p[0];
                        v[0] = e[2], v[1] = e[1], v[2] = e[0];
                      });
    }
    case 16:
      return Resample(src, dst, dstBytes, dstPitch, dstWidth, dstHeight, ch,
                      [](const uint8_t* p, uint32_t* v) {
                        const uint32_t w = U16(p);
                        // Red is in bits 10-14, green in 5-9, blue in 0-4; the top bit is ignored.
                        // 0x7C00 gives 31, 0, 0.
                        v[0] = (w >> 10) & 31, v[1] = (w >> 5) & 31, v[2] = w & 31;
                      });
    default:  // 24 and 32: B, G, R (, A); alpha is not a colour
      return Resample(src, dst, dstBytes, dstPitch, dstWidth, dstHeight, ch,
                      [](const uint8_t* p, uint32_t* v) { v[0] = p[2], v[1] = p[1], v[2] = p[0]; });
  }
}

int cTGAImage::ExtractChannel(std::span<uint8_t> dst, int, int dstBytes, int dstPitch, int bits,
                              int shift, int dstWidth, int dstHeight) {
  if (file_.empty()) return 0;
  const PixelRows src = Rows(file_.data() + pixelOffset_, width, height, bpp, topToBottom());
  // A 16-bit picture has no channel to take: the whole pixel is used, its top byte kept.
  const DstChannel ch[1] = {{bits, shift, bpp == 16 ? 16 : 8}};
  switch (bpp) {
    case 8: {
      const uint8_t* map = (header0[1] & 1) ? file_.data() + kHeaderSize : Ramp();
      // Takes the first byte of the map entry; with the grey ramp that is the pixel value itself.
      return Resample(src, dst, dstBytes, dstPitch, dstWidth, dstHeight, ch,
                      [map](const uint8_t* p, uint32_t* v) { v[0] = map[3 * p[0]]; });
    }
    case 16:
      return Resample(src, dst, dstBytes, dstPitch, dstWidth, dstHeight, ch,
                      [](const uint8_t* p, uint32_t* v) { v[0] = U16(p); });
    // Without an alpha byte, the first byte of the pixel (blue) serves as the channel.
    case 24:
      return Resample(src, dst, dstBytes, dstPitch, dstWidth, dstHeight, ch,
                      [](const uint8_t* p, uint32_t* v) { v[0] = p[0]; });
    // Only 32 bits is left here, since loading rejects other depths; the fourth byte is alpha.
    default:
      return Resample(src, dst, dstBytes, dstPitch, dstWidth, dstHeight, ch,
                      [](const uint8_t* p, uint32_t* v) { v[0] = p[3]; });
  }
}

void cTGAImage::Dither(int rBits, int gBits, int bBits) {
  if (file_.empty() || (bpp != 24 && bpp != 32)) return;
  uint8_t* pixels = file_.mutableData() + pixelOffset_;
  const int pb = bpp / 8;
  // {2, 1, 0} are the byte offsets of red, green and blue in a pixel, in the same order as the bit
  // counts after them.
  res_detail::DitherRows(pixels, width, height, static_cast<size_t>(width) * pb, pb, {2, 1, 0},
                         {rBits, gBits, bBits});
}
