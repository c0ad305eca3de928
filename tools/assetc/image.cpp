/*
 * Converts between RGBA pictures in memory, four bytes a pixel, and TGA, JPEG and PNG files, with
 * a few pixel passes for alpha and low colour depth. The TGA and JPEG writers build the whole file
 * in memory and hand it to WriteFileAtomic, while the PNG writer lets cairo write a temporary file
 * and renames that itself. The readers load the file through ReadFile before decoding, and
 * ReadPicture picks the decoder by extension. Failures come back as false; libjpeg errors get
 * there by a long jump.
 */
#include "tools/assetc/image.h"

#include <cairo.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace assetc {

namespace fs = std::filesystem;

// Divides the alpha back out of native-endian ARGB words, rounding to nearest: red 64 at alpha 128
// gives (16320 + 64) / 128 = 128. The stride is in bytes and may exceed width * 4.
Image FromPremultiplied(const uint8_t* data, int width, int height, int stride) {
  Image img(width, height);
  for (int y = 0; y < height; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
    for (int x = 0; x < width; ++x) {
      uint32_t p = row[x];
      int a = p >> 24, r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
      uint8_t* o = img.At(x, y);
      if (a == 0) {
        o[0] = o[1] = o[2] = o[3] = 0;
        continue;
      }
      // A channel larger than its alpha would come out above 255 and wrap in the byte, so it is
      // capped.
      o[0] = uint8_t(std::min(255, (r * 255 + a / 2) / a));
      o[1] = uint8_t(std::min(255, (g * 255 + a / 2) / a));
      o[2] = uint8_t(std::min(255, (b * 255 + a / 2) / a));
      o[3] = uint8_t(a);
    }
  }
  return img;
}

// Blends onto an opaque grey: colour 200 at alpha 128 over grey 100 gives 38300 / 255 = 150,
// rounded down.
Image FlattenOver(const Image& img, uint8_t grey) {
  Image out = img;
  for (size_t i = 0; i < out.rgba.size(); i += 4) {
    int a = out.rgba[i + 3];
    for (int c = 0; c < 3; ++c)
      out.rgba[i + c] = uint8_t((out.rgba[i + c] * a + grey * (255 - a)) / 255);
    out.rgba[i + 3] = 255;
  }
  return out;
}

// Adds an offset that depends on the pixel's place in a 4x4 tile and stays below one step of the
// target depth. If the low bits are then dropped, red 100 becomes 104 where t is 8 or more and 96
// elsewhere, so the tile averages 100. An exact multiple of the step stays on its level.
void Dither565(Image& img) {
  static const uint8_t kBayer[4][4] = {
      {0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      uint8_t* p = img.At(x, y);
      int t = kBayer[y & 3][x & 3];
      p[0] = uint8_t(std::min(255, p[0] + t / 2));  // 5 bits: steps of 8
      p[1] = uint8_t(std::min(255, p[1] + t / 4));  // 6 bits: steps of 4
      p[2] = uint8_t(std::min(255, p[2] + t / 2));
    }
}

// Scales the colour by alpha but leaves the alpha byte as it was.
Image PremultipliedColour(const Image& img) {
  Image out = img;
  for (size_t i = 0; i < out.rgba.size(); i += 4) {
    int a = out.rgba[i + 3];
    for (int c = 0; c < 3; ++c) out.rgba[i + c] = uint8_t((out.rgba[i + c] * a + 127) / 255);
  }
  return out;
}

void LiftPureBlack(Image& img) {
  for (size_t i = 0; i < img.rgba.size(); i += 4) {
    uint8_t* p = &img.rgba[i];
    // These limits are one step of 5, 6 and 5 bits: a colour under all three would turn into 0
    // once cut to that depth. Alpha plays no part, so transparent black is lifted too.
    if (p[0] < 8 && p[1] < 4 && p[2] < 8) {
      p[0] = 8;
      p[1] = 8;
      p[2] = 8;
    }
  }
}

bool WriteFileAtomic(const fs::path& path, const std::string& bytes) {
  std::error_code ec;
  // An error here is not reported by itself; if the directory is still absent, opening the
  // temporary file fails.
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  // The temporary file sits beside the target, so the rename stays within one directory and a
  // failed write leaves the old file in place.
  fs::path tmp = path;
  tmp += ".tmp";
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    f.write(bytes.data(), std::streamsize(bytes.size()));
    if (!f) return false;
  }
  // The stream's block has ended by now, so the data is flushed and the file closed before it
  // takes its final name.
  fs::rename(tmp, path, ec);
  return !ec;
}

// An empty file succeeds with empty bytes; if the file cannot be opened, bytes is left alone.
bool ReadFile(const fs::path& path, std::string& bytes) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  std::ostringstream ss;
  ss << f.rdbuf();
  bytes = ss.str();
  return true;
}

namespace {

// Uncompressed TGA without image id; rows stored top to bottom (descriptor bit 5).
std::string TgaHeader(int type, int w, int h, int bpp, int alphaBits) {
  std::string hdr(18, '\0');
  hdr[2] = char(type);
  // Sizes are stored low byte first: a width of 300 becomes 44, 1.
  hdr[12] = char(w & 255);
  hdr[13] = char(w >> 8);
  hdr[14] = char(h & 255);
  hdr[15] = char(h >> 8);
  hdr[16] = char(bpp);
  hdr[17] = char(0x20 | alphaBits);
  return hdr;
}

}  // namespace

// Pixels go out as blue, green, red. Alpha is dropped, not blended.
bool WriteTga24(const fs::path& path, const Image& img) {
  std::string out = TgaHeader(2, img.width, img.height, 24, 0);
  out.reserve(out.size() + size_t(img.width) * img.height * 3);
  for (size_t i = 0; i < img.rgba.size(); i += 4) {
    out.push_back(char(img.rgba[i + 2]));
    out.push_back(char(img.rgba[i + 1]));
    out.push_back(char(img.rgba[i]));
  }
  return WriteFileAtomic(path, out);
}

bool WriteTga32(const fs::path& path, const Image& img) {
  std::string out = TgaHeader(2, img.width, img.height, 32, 8);
  for (size_t i = 0; i < img.rgba.size(); i += 4) {
    out.push_back(char(img.rgba[i + 2]));
    out.push_back(char(img.rgba[i + 1]));
    out.push_back(char(img.rgba[i]));
    out.push_back(char(img.rgba[i + 3]));
  }
  return WriteFileAtomic(path, out);
}

// The grey value is the alpha channel; the colours are ignored. ReadTga brings it back as grey
// colour with alpha 255, not as alpha.
bool WriteTgaGrey(const fs::path& path, const Image& img) {
  std::string out = TgaHeader(3, img.width, img.height, 8, 0);
  for (size_t i = 0; i < img.rgba.size(); i += 4) out.push_back(char(img.rgba[i + 3]));
  return WriteFileAtomic(path, out);
}

namespace {

// mgr must stay the first member, because JpegFail casts libjpeg's pointer to it back to the whole
// struct.
struct JpegError {
  jpeg_error_mgr mgr;
  jmp_buf jump;
};

// libjpeg requires that this handler does not return, and its default one exits the process; the
// jump goes back to the caller's setjmp instead.
void JpegFail(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegError*>(cinfo->err);
  longjmp(err->jump, 1);
}

}  // namespace

bool WriteJpeg(const fs::path& path, const Image& img, int quality) {
  jpeg_compress_struct cinfo;
  JpegError err;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = JpegFail;
  unsigned char* mem = nullptr;
  unsigned long memSize = 0;
  std::vector<uint8_t> row(size_t(img.width) * 3);
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    std::free(mem);
    return false;
  }
  jpeg_create_compress(&cinfo);
  // libjpeg allocates this buffer and may replace it as it grows, so mem and memSize are final
  // only after jpeg_finish_compress. The caller must free it.
  jpeg_mem_dest(&cinfo, &mem, &memSize);
  cinfo.image_width = JDIMENSION(img.width);
  cinfo.image_height = JDIMENSION(img.height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  // This must follow jpeg_set_defaults, which sets the first component to 2x2 and thereby halves
  // the chroma resolution.
  cinfo.comp_info[0].h_samp_factor = 1;  // full chroma: the pictures have fine coloured lines
  cinfo.comp_info[0].v_samp_factor = 1;
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    const uint8_t* src = img.At(0, int(cinfo.next_scanline));
    for (int x = 0; x < img.width; ++x) {
      row[size_t(x) * 3] = src[x * 4];
      row[size_t(x) * 3 + 1] = src[x * 4 + 1];
      row[size_t(x) * 3 + 2] = src[x * 4 + 2];
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::string bytes(reinterpret_cast<char*>(mem), memSize);
  std::free(mem);
  return WriteFileAtomic(path, bytes);
}

// Cairo wants premultiplied pixels, so colour under zero alpha is lost. Unlike WriteFileAtomic,
// this does not create the parent directory.
bool WritePng(const fs::path& path, const Image& img) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, img.width, img.height);
  cairo_surface_flush(s);
  uint8_t* data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < img.height; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
    for (int x = 0; x < img.width; ++x) {
      const uint8_t* p = img.At(x, y);
      uint32_t a = p[3];
      row[x] = (a << 24) | (((p[0] * a + 127) / 255) << 16) | (((p[1] * a + 127) / 255) << 8) |
               ((p[2] * a + 127) / 255);
    }
  }
  // Cairo must be told that its pixels were changed directly, just as the flush had to come before
  // touching them.
  cairo_surface_mark_dirty(s);
  fs::path tmp = path;
  tmp += ".tmp";
  bool ok = cairo_surface_write_to_png(s, tmp.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(s);
  std::error_code ec;
  if (ok) fs::rename(tmp, path, ec);
  return ok && !ec;
}

bool ReadTga(const fs::path& path, Image& img, int* bppOut) {
  std::string d;
  if (!ReadFile(path, d) || d.size() < 18) return false;
  const auto* u = reinterpret_cast<const uint8_t*>(d.data());
  // Files with an image id or a colour map are refused, so the pixels start right after the 18
  // header bytes.
  if (u[0] != 0 || u[1] != 0) return false;
  int w = u[12] | (u[13] << 8), h = u[14] | (u[15] << 8), bpp = u[16];
  bool topDown = u[17] & 0x20;
  int bytes = bpp / 8;
  // Checked before img is replaced, so a short file fails with img untouched; extra bytes at the
  // end are allowed.
  if ((bpp != 8 && bpp != 24 && bpp != 32) || d.size() < 18 + size_t(w) * h * bytes) return false;
  img = Image(w, h);
  for (int y = 0; y < h; ++y) {
    // Without the top-down bit the last stored row is the top one: with h = 10, y = 0 reads row 9.
    int sy = topDown ? y : h - 1 - y;
    const uint8_t* src = u + 18 + size_t(sy) * w * bytes;
    for (int x = 0; x < w; ++x) {
      uint8_t* o = img.At(x, y);
      const uint8_t* p = src + size_t(x) * bytes;
      if (bytes == 1) {
        o[0] = o[1] = o[2] = p[0];
        o[3] = 255;
      } else {
        o[0] = p[2];
        o[1] = p[1];
        o[2] = p[0];
        o[3] = bytes == 4 ? p[3] : 255;
      }
    }
  }
  // Tells the caller whether alpha was stored, since 8 and 24 bit files also yield alpha 255.
  if (bppOut) *bppOut = bpp;
  return true;
}

bool ReadJpeg(const fs::path& path, Image& img) {
  std::string d;
  if (!ReadFile(path, d)) return false;
  jpeg_decompress_struct cinfo;
  JpegError err;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = JpegFail;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(d.data()), d.size());
  jpeg_read_header(&cinfo, TRUE);
  // Belongs between reading the header, which sets a default, and starting the decoder, which
  // fixes the output format and size.
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  img = Image(int(cinfo.output_width), int(cinfo.output_height));
  std::vector<uint8_t> row(size_t(cinfo.output_width) * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    int y = int(cinfo.output_scanline);
    JSAMPROW rows[1] = {row.data()};
    jpeg_read_scanlines(&cinfo, rows, 1);
    for (int x = 0; x < img.width; ++x) {
      uint8_t* o = img.At(x, y);
      o[0] = row[size_t(x) * 3];
      o[1] = row[size_t(x) * 3 + 1];
      o[2] = row[size_t(x) * 3 + 2];
      o[3] = 255;
    }
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

// Only .jpg, in upper or lower case, goes to ReadJpeg; every other extension, .jpeg included, is
// read as TGA.
bool ReadPicture(const fs::path& path, Image& img) {
  std::string ext = path.extension().string();
  for (auto& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (ext == ".jpg") return ReadJpeg(path, img);
  return ReadTga(path, img);
}

}  // namespace assetc
