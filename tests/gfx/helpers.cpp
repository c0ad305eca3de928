/*
 * Builds the ground the graphics tests stand on: an emptied folder and freshly reset layers for
 * each test, plus sprites and picture files made in code. SetUp moves the process into that folder
 * and TearDown moves it back, so relative file names used by a test land there. Message boxes are
 * recorded in one file-wide list that SetUp clears. SetPixels and Pixels both go through At, which
 * locks the sprite and turns its byte pitch into a pixel index.
 */
#include "tests/gfx/helpers.h"

#include <jpeglib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "base/log.h"
#include "gfx/internal.h"
#include "gfx/sprite.h"
#include "gfx/state.h"
#include "res/file.h"

namespace gfxtest {

namespace {
std::vector<std::pair<std::string, std::string>> g_messages;
void RecordMessage(const char* text, const char* caption) {
  // A null text or caption is stored as an empty string, since std::string must not be built from
  // null.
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
  // Saved before chdir, because dir is relative and TearDown needs the way back; an empty value
  // there means nothing was saved.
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
  // Removing the file makes the next call return only what is logged after this one.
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
  Sprite* s = gfx_internal::Register(std::make_unique<Sprite>());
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
  // The row count follows from the data: 400 bytes on a 20-column sprite give 20 rows. The pixel
  // storage must already exist, since pixelCols sets the width.
  s->alphaRows = int(alpha.size()) / s->pixelCols;
}

uint16_t& At(Sprite* s, int x, int y) {
  grLock(s);
  return s->pixels[size_t(y) * (s->pitch / 2) + x];
}

// pixels must hold at least pixelRows * pixelCols entries.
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
  // libjpeg derives its defaults from in_color_space, so that field has to be set before this
  // call.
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
  // jpeg_mem_dest allocated this buffer and leaves it to the caller to free.
  std::free(mem);
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace gfxtest
