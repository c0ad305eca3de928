// Image readers: TGA (decoded here) and JPEG (libjpeg, fed from memory). A reader is chosen
// by the file name (ImageForName), loaded once, asked to convert its pixels into whatever
// channel layout the caller needs (RGB565 and 8-bit alpha planes, in practice) and destroyed.
//
// Conversions always produce rows top to bottom and may scale: each destination pixel is
// the average of the box of source pixels it covers, in integer arithmetic, truncated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "res/file.h"

// Largest width or height a reader accepts; no picture of the game comes near it.
inline constexpr int kImageMaxSide = 8192;

class cFileImage {
 public:
  cFileImage() = default;
  cFileImage(const cFileImage&) = delete;
  cFileImage& operator=(const cFileImage&) = delete;
  virtual ~cFileImage() = default;

  // Loads the whole file (FileLoad: archives first, then disk) and decodes it. 1 when the
  // file is missing, otherwise as each reader says.
  virtual int Load(const char* fileName);
  // Takes the file's bytes and decodes them. 0 on success; nonzero when the data cannot be
  // read, in which case the reader holds no picture (width and height 0).
  virtual int LoadFromMemory(FileData data);
  virtual int Save(const char* fileName);
  virtual int Free();
  // Writes one channel of every pixel into `dst`: `dstBytes` bytes a pixel, `dstPitch` bytes
  // a row, the value's top `bits` bits placed at `shift`, other bits kept. A negative
  // destination width or height means the source's. -1 when the destination does not fit
  // `dst` or the layout is impossible; nothing is written then.
  virtual int ExtractChannel(std::span<uint8_t> dst, int frame, int dstBytes, int dstPitch,
                             int bits, int shift, int dstWidth, int dstHeight);
  // Writes the colour of every pixel into `dst` with the given channel widths and positions
  // (RGB565: 2, pitch, 5, 6, 5, 0, 11, 5, 0, 0, w, h). Destination bits outside the three
  // colour channels keep their value. -1 as for ExtractChannel.
  virtual int Convert(std::span<uint8_t> dst, int frame, int dstBytes, int dstPitch, int rBits,
                      int gBits, int bBits, int aBits, int rShift, int gShift, int bShift,
                      int aShift, int dstWidth, int dstHeight);
  // Error diffusion to the given channel widths, in place (24- and 32-bit pictures).
  virtual void Dither(int rBits, int gBits, int bBits);
  // 1 for a grey-scale picture that may serve as an alpha image.
  virtual int IsGrey();

  // The name the reader was made for, shown in messages about its file.
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }

  int width = 0;   // never negative
  int height = 0;  // never negative
  int bpp = 0;     // bits per stored pixel: 8, 16, 24 or 32
  int imageCount = 1;
  int frameCount = 0;

 protected:
  std::string name_;
};

// TGA: uncompressed colour-mapped (type 1), true-colour (type 2) and grey-scale (type 3)
// pictures of 8, 16, 24 or 32 bits, rows in either order. An 8-bit picture uses its
// colour map of 256 B, G, R entries, or a grey ramp when it has none. Run-length pictures,
// pictures with an image id, other colour maps, pictures without pixels (a width or height
// of 0) and files shorter than their pixels are refused, with a log line that says why.
class cTGAImage : public cFileImage {
 public:
  cTGAImage();
  int Load(const char* fileName) override;
  int LoadFromMemory(FileData data) override;
  // Writes the picture back as an uncompressed TGA (header, colour map, pixels). 0 on
  // success.
  int Save(const char* fileName) override;
  int Free() override;
  int ExtractChannel(std::span<uint8_t> dst, int frame, int dstBytes, int dstPitch, int bits,
                     int shift, int dstWidth, int dstHeight) override;
  int Convert(std::span<uint8_t> dst, int frame, int dstBytes, int dstPitch, int rBits, int gBits,
              int bBits, int aBits, int rShift, int gShift, int bShift, int aShift, int dstWidth,
              int dstHeight) override;
  void Dither(int rBits, int gBits, int bBits) override;
  // 1 when the file has no colour map.
  int IsGrey() override;

  uint8_t header0[4] = {};  // image id length, colour map type, image type, map index low
  uint8_t header4[4] = {};
  uint8_t header8[4] = {};
  uint8_t descriptor = 0;  // bit 5: rows stored top to bottom

  bool topToBottom() const { return (descriptor & 0x20) != 0; }

 private:
  FileData file_;  // the whole file, header included; pixels decoded in place
  size_t pixelOffset_ = 0;
};

// JPEG: colour and grey-scale pictures, decoded whole by LoadFromMemory into rows of
// R, G, B bytes (or one grey byte a pixel). Pictures above 8192 on a side or 4 million
// pixels, and progressive files of more than 64 scans, are refused as decoding errors.
class cJPGImage : public cFileImage {
 public:
  // 1 when the file is missing, else 0 even when decoding failed (the reader then holds
  // no picture).
  int Load(const char* fileName) override;
  // 0, or 1 on a decoding error (libjpeg's message is written to the log).
  int LoadFromMemory(FileData data) override;
  int Free() override;
  int ExtractChannel(std::span<uint8_t> dst, int frame, int dstBytes, int dstPitch, int bits,
                     int shift, int dstWidth, int dstHeight) override;
  // A grey-scale picture is not converted: nothing is written and the result is 0.
  int Convert(std::span<uint8_t> dst, int frame, int dstBytes, int dstPitch, int rBits, int gBits,
              int bBits, int aBits, int rShift, int gShift, int bShift, int aShift, int dstWidth,
              int dstHeight) override;
  void Dither(int rBits, int gBits, int bBits) override;

  const std::vector<uint8_t>& pixels() const { return pixels_; }

 private:
  FileData file_;                // the compressed bytes
  std::vector<uint8_t> pixels_;  // decoded rows, top to bottom
};

// A reader for the file name: ".tga" anywhere in the name (ignoring case) gives a TGA
// reader, else ".jpg" a JPEG reader, else null. The reader remembers the name.
std::unique_ptr<cFileImage> ImageForName(const char* fileName);
