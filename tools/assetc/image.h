// Pixel buffers and the file formats the game reads: TGA (24-bit, 32-bit, 8-bit grey) and JPEG.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace assetc {

// Straight (not premultiplied) RGBA, rows top to bottom.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;

  Image() = default;
  Image(int w, int h) : width(w), height(h), rgba(size_t(w) * h * 4, 0) {}
  uint8_t* At(int x, int y) { return &rgba[(size_t(y) * width + x) * 4]; }
  const uint8_t* At(int x, int y) const { return &rgba[(size_t(y) * width + x) * 4]; }
};

// Builds a straight-alpha image from cairo's premultiplied ARGB32 rows.
Image FromPremultiplied(const uint8_t* data, int width, int height, int stride);
// The picture composited over a grey of the given level, fully opaque.
Image FlattenOver(const Image& img, uint8_t grey);
// The game cuts colours to RGB565 by dropping the low bits; an ordered dither added here turns
// that cut into rounding on average, so smooth gradients show no bands.
void Dither565(Image& img);
// Additive pictures keep their colour premultiplied (dark where transparent).
Image PremultipliedColour(const Image& img);
// The renderer treats an RGB565 value of 0 as transparent in pictures without alpha:
// lifts every such pixel to the darkest colour that still shows.
void LiftPureBlack(Image& img);

// Writers: each writes to a temporary file and renames it, so a crash never leaves half a file.
bool WriteTga24(const std::filesystem::path& path, const Image& img);
bool WriteTga32(const std::filesystem::path& path, const Image& img);
bool WriteTgaGrey(const std::filesystem::path& path, const Image& img);  // the alpha channel
bool WriteJpeg(const std::filesystem::path& path, const Image& img, int quality);
bool WritePng(const std::filesystem::path& path, const Image& img);

// Readers for the contact sheet (only the layouts the writers above produce).
bool ReadTga(const std::filesystem::path& path, Image& img, int* bpp = nullptr);
bool ReadJpeg(const std::filesystem::path& path, Image& img);
bool ReadPicture(const std::filesystem::path& path, Image& img);

bool WriteFileAtomic(const std::filesystem::path& path, const std::string& bytes);
bool ReadFile(const std::filesystem::path& path, std::string& bytes);

}  // namespace assetc
