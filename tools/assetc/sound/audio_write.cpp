/*
 * Turns interleaved float samples in memory into a WAV or Ogg Vorbis file on disk. Both writers
 * work on a sibling path with ".tmp" added and hand it to Commit once its handle is closed. The
 * WAV writer builds the whole file in one string first, since the sizes in its header follow from
 * the sample count; the Ogg writer puts pages out as the encoder's packets fill them.
 */
#include "tools/assetc/sound/audio_write.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

namespace assetc {

namespace {

// unique_ptr skips its deleter for a null pointer, so a failed fopen never reaches fclose.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Low byte first whatever the host's byte order, as RIFF needs: 0x1234 goes out as 34 12. Higher
// bits are dropped.
void Put16(std::string& s, uint32_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(std::string& s, uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}

// Written beside the target and renamed over it, so a failed build never leaves half a file.
bool Commit(const std::filesystem::path& tmp, const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  if (ec) std::filesystem::remove(tmp, ec);
  return !ec;
}

}  // namespace

bool WriteWav16(const std::filesystem::path& path, const std::vector<float>& samples, int channels,
                int rate) {
  std::string out;
  uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  out += "RIFF";
  // 36 bytes lie between this field and the samples: 4 for "WAVE", 24 for the format chunk, 8 for
  // the data chunk's header.
  Put32(out, 36 + dataBytes);
  out += "WAVEfmt ";
  Put32(out, 16);
  Put16(out, 1);
  Put16(out, static_cast<uint32_t>(channels));
  Put32(out, static_cast<uint32_t>(rate));
  Put32(out, static_cast<uint32_t>(rate * channels * 2));
  Put16(out, static_cast<uint32_t>(channels * 2));
  Put16(out, 16);
  out += "data";
  Put32(out, dataBytes);
  for (float v : samples) {
    float c = std::clamp(v, -1.0f, 1.0f);
    // Scaling by 32767 keeps both ends in range: 1 gives 32767 and -1 gives -32767.
    Put16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lrint(c * 32767.0f))));
  }
  std::filesystem::path tmp = path;
  tmp += ".tmp";
  {
    File f(std::fopen(tmp.c_str(), "wb"));
    if (!f || std::fwrite(out.data(), 1, out.size(), f.get()) != out.size()) return false;
  }
  return Commit(tmp, path);
}

bool WriteOggVorbis(const std::filesystem::path& path, const std::vector<float>& samples,
                    int channels, int rate, float quality) {
  std::filesystem::path tmp = path;
  tmp += ".tmp";
  File f(std::fopen(tmp.c_str(), "wb"));
  if (!f) return false;

  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0) {
    vorbis_info_clear(&vi);
    return false;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 0x54656131);

  bool ok = true;
  // After one short write `ok` stays false and later writes are skipped, but encoding runs on so
  // that the cleanup below is reached.
  auto writePage = [&](const ogg_page& og) {
    ok = ok && std::fwrite(og.header, 1, static_cast<size_t>(og.header_len), f.get()) ==
                   static_cast<size_t>(og.header_len);
    ok = ok && std::fwrite(og.body, 1, static_cast<size_t>(og.body_len), f.get()) ==
                   static_cast<size_t>(og.body_len);
  };

  ogg_packet header, comm, code;
  vorbis_analysis_headerout(&vd, &vc, &header, &comm, &code);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comm);
  ogg_stream_packetin(&os, &code);
  // Flushing ends the header pages here, so that audio starts on a fresh page, as Vorbis in Ogg
  // requires.
  ogg_page og;
  while (ogg_stream_flush(&os, &og) != 0) writePage(og);

  const size_t frames = samples.size() / static_cast<size_t>(channels);
  const size_t chunk = 4096;
  size_t done = 0;
  bool eos = false;
  while (!eos) {
    // 10000 frames go in as 4096, 4096 and 1808; then n is 0, which tells the encoder that the
    // input has ended and lets its last blocks out.
    size_t n = std::min(chunk, frames - done);
    if (n == 0) {
      vorbis_analysis_wrote(&vd, 0);
    } else {
      float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
      for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c)
          buf[c][i] = samples[(done + i) * static_cast<size_t>(channels) + static_cast<size_t>(c)];
      vorbis_analysis_wrote(&vd, static_cast<int>(n));
      done += n;
    }
    // A chunk may yield no block or several, so blocks, packets and pages are each drained before
    // more input.
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        while (ogg_stream_pageout(&os, &og) != 0) {
          writePage(og);
          if (ogg_page_eos(&og)) eos = true;
        }
      }
    }
    if (n == 0 && !eos) {
      // All data given and every packet written: flush what is left.
      while (ogg_stream_flush(&os, &og) != 0) writePage(og);
      eos = true;
    }
  }

  // `vi` is cleared last because `vd` refers to it.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  // Closing writes out buffered bytes before the file is renamed.
  f.reset();
  if (!ok) {
    std::error_code ec;
    std::filesystem::remove(tmp, ec);
    return false;
  }
  return Commit(tmp, path);
}

}  // namespace assetc
