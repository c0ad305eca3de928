#include "tests/gfx/helpers.h"

#include <jpeglib.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "app/log.h"
#include "gfx/internal.h"
#include "gfx/sprite.h"
#include "gfx/state.h"
#include "res/file.h"

namespace gfxtest {

namespace {
std::vector<std::pair<std::string, std::string>> g_messages;
void RecordMessage(const char* text, const char* caption) {
  g_messages.emplace_back(text ? text : "", caption ? caption : "");
}
}  // namespace

void GfxTest::SetUp() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string leaf = std::string(info->test_suite_name()) + "." + info->name();
  for (char& c : leaf)
    if (c == '/') c = '_';
  const std::string dir = "gfx_work/" + leaf;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  oldDir_ = std::filesystem::current_path().string();
  ASSERT_EQ(chdir(dir.c_str()), 0);
  LogReset();
  ResReset();
  grReset();
  g_messages.clear();
  grState().messageBox = RecordMessage;
}

void GfxTest::TearDown() {
  grReset();
  ResReset();
  LogReset();
  if (!oldDir_.empty()) {
    EXPECT_EQ(chdir(oldDir_.c_str()), 0);
  }
}

std::string GfxTest::TakeLog() {
  LogReset();
  std::ifstream in("gerr.log", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::remove("gerr.log");
  // Drop the two header lines every new log starts with.
  for (int i = 0; i < 2; ++i) {
    size_t nl = text.find('\n');
    text = nl == std::string::npos ? "" : text.substr(nl + 1);
  }
  return text;
}

std::vector<std::pair<std::string, std::string>>& GfxTest::Messages() {
  return g_messages;
}

Sprite* MemorySprite(int w, int rows) {
  auto* s = new Sprite;
  gfx_internal::Register(s);
  s->width = int16_t(w);
  s->height = int16_t(rows);
  s->clipRight = s->width;
  s->clipBottom = s->height;
  s->flags &= ~1;
  gfx_internal::CreateMemoryStorage(s, w, rows);
  return s;
}

Sprite* SurfaceSprite(int w, int rows) {
  return grCreateSprite(w, rows, "");
}

void AddAlpha(Sprite* s, const std::vector<uint8_t>& alpha) {
  s->alpha = std::make_unique<uint8_t[]>(alpha.size());
  std::memcpy(s->alpha.get(), alpha.data(), alpha.size());
  s->alphaCols = s->pixelCols;
  s->alphaRows = int(alpha.size()) / s->pixelCols;
}

uint16_t& At(Sprite* s, int x, int y) {
  grLock(s);
  return s->pixels[size_t(y) * (s->pitch / 2) + x];
}

void SetPixels(Sprite* s, const std::vector<uint16_t>& pixels) {
  for (int y = 0; y < s->pixelRows; ++y)
    for (int x = 0; x < s->pixelCols; ++x) At(s, x, y) = pixels[size_t(y) * s->pixelCols + x];
}

std::vector<uint16_t> Pixels(Sprite* s) {
  std::vector<uint16_t> out;
  for (int y = 0; y < s->pixelRows; ++y)
    for (int x = 0; x < s->pixelCols; ++x) out.push_back(At(s, x, y));
  return out;
}

void WriteTga(const std::string& path, int w, int h, int bpp, const std::vector<uint8_t>& data,
              bool topToBottom, bool colorMap) {
  std::vector<uint8_t> f(18, 0);
  f[1] = colorMap ? 1 : 0;
  f[2] = bpp == 8 ? (colorMap ? 1 : 3) : 2;
  if (colorMap) {
    f[5] = 0;
    f[6] = 1;  // 256 entries
    f[7] = 24;
  }
  f[12] = uint8_t(w), f[13] = uint8_t(w >> 8), f[14] = uint8_t(h), f[15] = uint8_t(h >> 8);
  f[16] = uint8_t(bpp);
  f[17] = uint8_t((topToBottom ? 0x20 : 0) | (bpp == 32 ? 8 : 0));
  if (colorMap)
    for (int i = 0; i < 256; ++i) {
      // A map that turns index i into a colour that is not grey.
      f.push_back(uint8_t(255 - i));
      f.push_back(uint8_t(i));
      f.push_back(uint8_t(i));
    }
  const int bytes = bpp / 8;
  for (int r = 0; r < h; ++r) {
    const int row = topToBottom ? r : h - 1 - r;
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = &data[(size_t(row) * w + x) * bytes];
      if (bytes == 1) {
        f.push_back(p[0]);
      } else {
        f.push_back(p[2]);  // B, G, R[, A]
        f.push_back(p[1]);
        f.push_back(p[0]);
        if (bytes == 4) f.push_back(p[3]);
      }
    }
  }
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(f.data()), std::streamsize(f.size()));
}

void WriteJpeg(const std::string& path, int w, int h, const std::vector<uint8_t>& rgb, bool grey) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* mem = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &mem, &size);
  c.image_width = JDIMENSION(w);
  c.image_height = JDIMENSION(h);
  c.input_components = grey ? 1 : 3;
  c.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 100, TRUE);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(&rgb[size_t(c.next_scanline) * w * (grey ? 1 : 3)]);
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(mem), std::streamsize(size));
  jpeg_destroy_compress(&c);
  std::free(mem);
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
}

namespace {
uint32_t Be32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
int Paeth(int a, int b, int c) {
  int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
}
}  // namespace

bool DecodePng(const std::vector<uint8_t>& file, int& w, int& h, std::vector<uint16_t>& out) {
  static const uint8_t kSig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (file.size() < 8 || std::memcmp(file.data(), kSig, 8) != 0) return false;
  std::vector<uint8_t> idat;
  size_t pos = 8;
  w = h = 0;
  while (pos + 12 <= file.size()) {
    const uint32_t len = Be32(&file[pos]);
    if (pos + 12 + len > file.size()) return false;
    const uint8_t* type = &file[pos + 4];
    const uint8_t* body = &file[pos + 8];
    if (std::memcmp(type, "IHDR", 4) == 0) {
      if (len < 13 || body[8] != 8 || body[9] != 2 || body[12] != 0) return false;
      w = int(Be32(body));
      h = int(Be32(body + 4));
    } else if (std::memcmp(type, "IDAT", 4) == 0) {
      idat.insert(idat.end(), body, body + len);
    }
    pos += 12 + len;
  }
  if (w <= 0 || h <= 0 || w > 4096 || h > 4096) return false;
  const size_t stride = size_t(w) * 3;
  std::vector<uint8_t> raw((stride + 1) * h);
  uLongf rawSize = uLongf(raw.size());
  if (uncompress(raw.data(), &rawSize, idat.data(), uLong(idat.size())) != Z_OK ||
      rawSize != raw.size())
    return false;
  std::vector<uint8_t> img(stride * h), prev(stride, 0);
  for (int y = 0; y < h; ++y) {
    const uint8_t filter = raw[y * (stride + 1)];
    const uint8_t* in = &raw[y * (stride + 1) + 1];
    uint8_t* row = &img[y * stride];
    for (size_t i = 0; i < stride; ++i) {
      int a = i >= 3 ? row[i - 3] : 0, b = prev[i], c = i >= 3 ? prev[i - 3] : 0;
      int v = in[i];
      switch (filter) {
        case 0:
          break;
        case 1:
          v += a;
          break;
        case 2:
          v += b;
          break;
        case 3:
          v += (a + b) / 2;
          break;
        case 4:
          v += Paeth(a, b, c);
          break;
        default:
          return false;
      }
      row[i] = uint8_t(v);
    }
    std::memcpy(prev.data(), row, stride);
  }
  out.resize(size_t(w) * h);
  for (size_t i = 0; i < out.size(); ++i) out[i] = Rgb(img[i * 3], img[i * 3 + 1], img[i * 3 + 2]);
  return true;
}

}  // namespace gfxtest
