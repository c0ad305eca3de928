#include <csetjmp>
#include <cstdio>
#include <cstring>

// libjpeg's header needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

#include "base/log.h"
#include "res/image.h"
#include "res/image_sample.h"

using res_detail::DstChannel;
using res_detail::PixelRows;
using res_detail::Resample;

namespace {

struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

void OutputMessage(j_common_ptr cinfo) {
  char text[JMSG_LENGTH_MAX];
  cinfo->err->format_message(cinfo, text);
  LogPrint("WARNING: JPEG: %s\n", text);
}

// libjpeg's fatal errors come back here instead of ending the program.
[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
  cinfo->err->output_message(cinfo);
  std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// Reads from one buffer in memory. When the data end before the picture does, an
// end-of-image marker is supplied, so libjpeg finishes with what it has and never reads past
// the buffer.
const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

void InitSource(j_decompress_ptr) {}

boolean FillInputBuffer(j_decompress_ptr cinfo) {
  WARNMS(cinfo, JWRN_JPEG_EOF);
  cinfo->src->next_input_byte = kEndOfImage;
  cinfo->src->bytes_in_buffer = 2;
  return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count) {
  if (count <= 0) return;
  jpeg_source_mgr* src = cinfo->src;
  if (static_cast<size_t>(count) > src->bytes_in_buffer) {
    FillInputBuffer(cinfo);
    return;
  }
  src->next_input_byte += count;
  src->bytes_in_buffer -= static_cast<size_t>(count);
}

void TermSource(j_decompress_ptr) {}

// A picture of the game is at most a screen or an animation strip; these bounds keep a
// small corrupt file from costing seconds of decoding (a huge size, or hundreds of tiny
// progressive scans over it).
constexpr uint64_t kMaxPixels = 4u * 1024 * 1024;
constexpr int kMaxScans = 64;

struct Progress {
  jpeg_progress_mgr pub;
  ErrorManager* err;
};

void CheckProgress(j_common_ptr cinfo) {
  auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (d->input_scan_number > kMaxScans) {
    LogPrint("WARNING: JPEG has more than %d scans\n", kMaxScans);
    std::longjmp(reinterpret_cast<Progress*>(cinfo->progress)->err->jump, 1);
  }
}

struct Decoded {
  JSAMPLE* pixels;  // the caller's buffer, allocated through `alloc`
  int width, height, components;
};

using Allocate = JSAMPLE* (*)(void* user, size_t bytes);

// All of libjpeg's use lives in this one function: a fatal error jumps back to its setjmp
// with nothing but C objects in between. False on any error.
bool Decode(const uint8_t* data, size_t size, Allocate alloc, void* user, Decoded* out) {
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = ErrorExit;
  err.pub.output_message = OutputMessage;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  Progress progress;
  progress.pub.progress_monitor = CheckProgress;
  progress.err = &err;
  cinfo.progress = &progress.pub;
  // A bound on libjpeg's own working memory (a large progressive picture), well above any
  // picture the game shows.
  cinfo.mem->max_memory_to_use = 256L * 1024 * 1024;

  jpeg_source_mgr src;
  src.init_source = InitSource;
  src.fill_input_buffer = FillInputBuffer;
  src.skip_input_data = SkipInputData;
  src.resync_to_restart = jpeg_resync_to_restart;
  src.term_source = TermSource;
  src.next_input_byte = data;
  src.bytes_in_buffer = size;
  cinfo.src = &src;

  jpeg_read_header(&cinfo, TRUE);
  if (cinfo.image_width > static_cast<JDIMENSION>(kImageMaxSide) ||
      cinfo.image_height > static_cast<JDIMENSION>(kImageMaxSide) ||
      static_cast<uint64_t>(cinfo.image_width) * cinfo.image_height > kMaxPixels) {
    LogPrint("WARNING: JPEG picture too large (%u x %u)\n", cinfo.image_width, cinfo.image_height);
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  cinfo.out_color_space = cinfo.num_components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_start_decompress(&cinfo);
  const size_t rowBytes = static_cast<size_t>(cinfo.output_width) * cinfo.output_components;
  JSAMPLE* pixels = alloc(user, rowBytes * cinfo.output_height);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = pixels + rowBytes * cinfo.output_scanline;
    if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) {
      jpeg_destroy_decompress(&cinfo);
      return false;
    }
  }
  out->pixels = pixels;
  out->width = static_cast<int>(cinfo.output_width);
  out->height = static_cast<int>(cinfo.output_height);
  out->components = cinfo.output_components;
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

JSAMPLE* AllocateInto(void* user, size_t bytes) {
  auto* v = static_cast<std::vector<uint8_t>*>(user);
  v->assign(bytes, 0);
  return v->data();
}

}  // namespace

int cJPGImage::Load(const char* fileName) {
  FileData data = FileLoad(fileName);
  if (data.empty()) return 1;
  if (fileName) setName(fileName);
  LoadFromMemory(std::move(data));
  return 0;
}

int cJPGImage::LoadFromMemory(FileData data) {
  Free();
  file_ = std::move(data);
  Decoded out{};
  if (file_.empty() || !Decode(file_.data(), file_.size(), AllocateInto, &pixels_, &out)) {
    LogPrint("WARNING: JPEG %s cannot be decoded\n", name_.c_str());
    Free();
    return 1;
  }
  width = out.width;
  height = out.height;
  bpp = 8 * out.components;
  return 0;
}

int cJPGImage::Free() {
  file_.Reset();
  pixels_.clear();
  pixels_.shrink_to_fit();
  width = height = bpp = 0;
  return 0;
}

namespace {

PixelRows Rows(const std::vector<uint8_t>& pixels, int w, int h, int bpp) {
  PixelRows r;
  r.pixels = pixels.data();
  r.width = w;
  r.rows = h;
  r.pixelBytes = bpp / 8;
  r.rowBytes = static_cast<size_t>(w) * r.pixelBytes;
  return r;
}

}  // namespace

int cJPGImage::Convert(std::span<uint8_t> dst, int, int dstBytes, int dstPitch, int rBits,
                       int gBits, int bBits, int, int rShift, int gShift, int bShift, int,
                       int dstWidth, int dstHeight) {
  // Grey-scale pictures have no colour to convert.
  if (pixels_.empty() || bpp != 24) return 0;
  const DstChannel ch[3] = {{rBits, rShift, 8}, {gBits, gShift, 8}, {bBits, bShift, 8}};
  return Resample(Rows(pixels_, width, height, bpp), dst, dstBytes, dstPitch, dstWidth, dstHeight,
                  ch, [](const uint8_t* p, uint32_t* v) { v[0] = p[0], v[1] = p[1], v[2] = p[2]; });
}

int cJPGImage::ExtractChannel(std::span<uint8_t> dst, int, int dstBytes, int dstPitch, int bits,
                              int shift, int dstWidth, int dstHeight) {
  if (pixels_.empty()) return 0;
  const DstChannel ch[1] = {{bits, shift, 8}};
  // The first byte of a pixel: red of a colour picture, the grey value of a grey one.
  return Resample(Rows(pixels_, width, height, bpp), dst, dstBytes, dstPitch, dstWidth, dstHeight,
                  ch, [](const uint8_t* p, uint32_t* v) { v[0] = p[0]; });
}

void cJPGImage::Dither(int rBits, int gBits, int bBits) {
  if (pixels_.empty() || bpp != 24) return;
  res_detail::DitherRows(pixels_.data(), width, height, static_cast<size_t>(width) * 3, 3,
                         {0, 1, 2}, {rBits, gBits, bBits});
}
