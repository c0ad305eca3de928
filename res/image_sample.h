// The box-sampling conversion shared by the image readers (internal to res/).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

namespace res_detail {

// Stored pixels of a picture: `rows` rows of `rowBytes`, the first stored row being the top
// of the picture unless `bottomUp`.
struct PixelRows {
  const uint8_t* pixels = nullptr;
  int width = 0;
  int rows = 0;
  size_t rowBytes = 0;
  int pixelBytes = 0;
  bool bottomUp = false;

  const uint8_t* at(int x, int y) const {
    const int stored = bottomUp ? rows - 1 - y : y;
    return pixels + static_cast<size_t>(stored) * rowBytes + static_cast<size_t>(x) * pixelBytes;
  }
};

struct DstChannel {
  int bits = 0;  // 0: not written
  int shift = 0;
  int srcBits = 8;  // width of the source value
};

// Checks a destination layout; false when a channel does not fit the pixel or the picture
// does not fit the buffer.
inline bool LayoutFits(std::span<uint8_t> dst, int dstBytes, int dstPitch, int w, int h,
                       const DstChannel* ch, int n) {
  if (dstBytes < 1 || dstBytes > 4 || dstPitch < 0 || w < 0 || h < 0) return false;
  for (int i = 0; i < n; ++i) {
    if (ch[i].bits < 0 || ch[i].bits > 8 || ch[i].shift < 0) return false;
    if (ch[i].bits > 0 && ch[i].shift + ch[i].bits > dstBytes * 8) return false;
  }
  if (w == 0 || h == 0) return true;
  if (static_cast<size_t>(dstPitch) < static_cast<size_t>(w) * dstBytes) return false;
  const size_t need = static_cast<size_t>(h - 1) * dstPitch + static_cast<size_t>(w) * dstBytes;
  return need <= dst.size();
}

// The game's own pixel: 8-bit channels into red 5 bits at 11, green 6 at 5, blue 5 at 0,
// which fill the two bytes.
template <int N>
bool IsRgb565From8(const DstChannel (&ch)[N]) {
  if constexpr (N != 3) {
    return false;
  } else {
    return ch[0].bits == 5 && ch[0].shift == 11 && ch[0].srcBits == 8 && ch[1].bits == 6 &&
           ch[1].shift == 5 && ch[1].srcBits == 8 && ch[2].bits == 5 && ch[2].shift == 0 &&
           ch[2].srcBits == 8;
  }
}

// Same size (the usual case): one source pixel each, where the box formula below reduces
// exactly to keeping each channel's top bits.
template <int Bytes, int N, class Fetch>
void SameSize(const PixelRows& src, std::span<uint8_t> dst, int dstPitch, int dstW, int dstH,
              const DstChannel (&ch)[N], uint32_t mask, Fetch fetch) {
  if constexpr (Bytes == 2 && N == 3) {
    if (IsRgb565From8(ch)) {
      // Every bit of the pixel is written: the general loop below with its shifts fixed.
      for (int r = 0; r < dstH; ++r) {
        uint8_t* out = dst.data() + static_cast<size_t>(r) * dstPitch;
        const uint8_t* in = src.at(0, r);
        for (int c = 0; c < dstW; ++c, out += 2, in += src.pixelBytes) {
          uint32_t v[3];
          fetch(in, v);
          const uint32_t pixel = ((v[0] >> 3) << 11) | ((v[1] >> 2) << 5) | (v[2] >> 3);
          out[0] = static_cast<uint8_t>(pixel);
          out[1] = static_cast<uint8_t>(pixel >> 8);
        }
      }
      return;
    }
  }
  if constexpr (Bytes == 1 && N == 1) {
    if (ch[0].bits == 8 && ch[0].shift == 0 && ch[0].srcBits == 8) {
      // A whole 8-bit channel into whole bytes (an alpha plane): the value itself.
      for (int r = 0; r < dstH; ++r) {
        uint8_t* out = dst.data() + static_cast<size_t>(r) * dstPitch;
        const uint8_t* in = src.at(0, r);
        for (int c = 0; c < dstW; ++c, in += src.pixelBytes) {
          uint32_t v[1];
          fetch(in, v);
          out[c] = static_cast<uint8_t>(v[0]);
        }
      }
      return;
    }
  }
  int up[N], down[N], keep[N], shift[N];
  for (int k = 0; k < N; ++k) {
    up[k] = ch[k].srcBits <= 8 ? 8 - ch[k].srcBits : 0;
    down[k] = (ch[k].srcBits > 8 ? ch[k].srcBits - 8 : 0) + (8 - ch[k].bits);
    keep[k] = ch[k].bits > 0 ? (1 << ch[k].bits) - 1 : 0;
    shift[k] = ch[k].bits > 0 ? ch[k].shift : 0;
  }
  for (int r = 0; r < dstH; ++r) {
    uint8_t* out = dst.data() + static_cast<size_t>(r) * dstPitch;
    const uint8_t* in = src.at(0, r);
    for (int c = 0; c < dstW; ++c, out += Bytes, in += src.pixelBytes) {
      uint32_t v[N];
      fetch(in, v);
      uint32_t pixel = 0;
      for (int b = 0; b < Bytes; ++b) pixel |= static_cast<uint32_t>(out[b]) << (8 * b);
      pixel &= ~mask;
      for (int k = 0; k < N; ++k)
        pixel |= (((v[k] << up[k]) >> down[k]) & static_cast<uint32_t>(keep[k])) << shift[k];
      for (int b = 0; b < Bytes; ++b) out[b] = static_cast<uint8_t>(pixel >> (8 * b));
    }
  }
}

// For each destination pixel, sums the box of source pixels it covers channel by channel
// (fetch(pixel, values) gives N channel values of a source pixel) and writes each channel's
// average, truncated to its destination bits. Other destination bits keep their value.
// Returns -1 when the layout does not fit (nothing written), else 0.
template <int N, class Fetch>
int Resample(const PixelRows& src, std::span<uint8_t> dst, int dstBytes, int dstPitch, int dstW,
             int dstH, const DstChannel (&ch)[N], Fetch fetch) {
  if (dstW < 0) dstW = src.width;
  if (dstH < 0) dstH = src.rows;
  if (!LayoutFits(dst, dstBytes, dstPitch, dstW, dstH, ch, N)) return -1;
  if (dstW == 0 || dstH == 0 || src.width <= 0 || src.rows <= 0) return 0;

  const int64_t xStep = (static_cast<int64_t>(src.width) << 16) / dstW;
  const int64_t yStep = (static_cast<int64_t>(src.rows) << 16) / dstH;
  const int bx = std::max<int64_t>(1, xStep >> 16);
  const int by = std::max<int64_t>(1, yStep >> 16);
  const uint64_t scale = 65536 / (static_cast<uint64_t>(bx) * by);

  uint32_t mask = 0;
  for (const DstChannel& c : ch)
    if (c.bits > 0) mask |= ((1u << c.bits) - 1u) << c.shift;

  if (xStep == 65536 && yStep == 65536) {
    switch (dstBytes) {
      case 1:
        SameSize<1>(src, dst, dstPitch, dstW, dstH, ch, mask, fetch);
        break;
      case 2:
        SameSize<2>(src, dst, dstPitch, dstW, dstH, ch, mask, fetch);
        break;
      case 3:
        SameSize<3>(src, dst, dstPitch, dstW, dstH, ch, mask, fetch);
        break;
      default:
        SameSize<4>(src, dst, dstPitch, dstW, dstH, ch, mask, fetch);
        break;
    }
    return 0;
  }

  for (int r = 0; r < dstH; ++r) {
    const int sy = static_cast<int>((r * yStep) >> 16);
    uint8_t* out = dst.data() + static_cast<size_t>(r) * dstPitch;
    for (int c = 0; c < dstW; ++c, out += dstBytes) {
      const int sx = static_cast<int>((c * xStep) >> 16);
      uint64_t sum[N] = {};
      for (int j = 0; j < by; ++j) {
        // Boxes at the far edge are kept inside the picture.
        const int y = std::min(sy + j, src.rows - 1);
        for (int i = 0; i < bx; ++i) {
          uint32_t v[N];
          fetch(src.at(std::min(sx + i, src.width - 1), y), v);
          for (int k = 0; k < N; ++k) sum[k] += v[k];
        }
      }
      uint32_t pixel = 0;
      for (int b = 0; b < dstBytes; ++b) pixel |= static_cast<uint32_t>(out[b]) << (8 * b);
      pixel &= ~mask;
      for (int k = 0; k < N; ++k) {
        if (ch[k].bits == 0) continue;
        const uint64_t wide =
            ch[k].srcBits <= 8 ? sum[k] << (8 - ch[k].srcBits) : sum[k] >> (ch[k].srcBits - 8);
        const uint64_t value = (scale * wide) >> (24 - ch[k].bits);
        pixel |= (static_cast<uint32_t>(value) & ((1u << ch[k].bits) - 1u)) << ch[k].shift;
      }
      for (int b = 0; b < dstBytes; ++b) out[b] = static_cast<uint8_t>(pixel >> (8 * b));
    }
  }
  return 0;
}

// Error diffusion in place over `rows` rows of `width` pixels: rows alternate direction and
// each channel's quantisation error carries to the next pixel of the row.
inline void DitherRows(uint8_t* pixels, int width, int rows, size_t rowBytes, int pixelBytes,
                       const int (&offset)[3], const int (&bits)[3]) {
  for (int y = 0; y < rows; ++y) {
    int err[3] = {};
    uint8_t* row = pixels + static_cast<size_t>(y) * rowBytes;
    for (int n = 0; n < width; ++n) {
      const int x = (y & 1) ? width - 1 - n : n;
      uint8_t* p = row + static_cast<size_t>(x) * pixelBytes;
      for (int k = 0; k < 3; ++k) {
        if (bits[k] <= 0 || bits[k] >= 8) continue;
        const int v = std::clamp(p[offset[k]] + err[k], 0, 255);
        const int q = v & (0xFF << (8 - bits[k])) & 0xFF;
        err[k] = v - q;
        p[offset[k]] = static_cast<uint8_t>(q);
      }
    }
  }
}

}  // namespace res_detail
