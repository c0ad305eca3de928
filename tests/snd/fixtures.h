// Small sound files written on the fly for the sound tests.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace sndtest {

// A fresh directory, removed with everything in it at the end of the test.
class TempDir {
 public:
  TempDir() {
    static int counter = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("teahouse-snd-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline void Put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}
inline void Put32(std::vector<uint8_t>& v, uint32_t x) {
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}
// Appends bytes by resizing and copying (vector::insert of small ranges trips a false
// warning of the compiler).
inline void Append(std::vector<uint8_t>& v, const uint8_t* bytes, size_t n) {
  if (n == 0) return;
  size_t at = v.size();
  v.resize(at + n);
  std::memcpy(v.data() + at, bytes, n);
}
inline void Append(std::vector<uint8_t>& v, const std::vector<uint8_t>& bytes) {
  Append(v, bytes.data(), bytes.size());
}
inline void PutTag(std::vector<uint8_t>& v, const char* tag) {
  Append(v, reinterpret_cast<const uint8_t*>(tag), 4);
}

// A canonical PCM WAVE image: RIFF, "fmt " (16 bytes), then "data".
inline std::vector<uint8_t> WavImage(const std::vector<uint8_t>& data, int channels, int rate,
                                     int bits) {
  std::vector<uint8_t> v;
  PutTag(v, "RIFF");
  Put32(v, static_cast<uint32_t>(36 + data.size()));
  PutTag(v, "WAVE");
  PutTag(v, "fmt ");
  Put32(v, 16);
  Put16(v, 1);
  Put16(v, static_cast<uint32_t>(channels));
  Put32(v, static_cast<uint32_t>(rate));
  Put32(v, static_cast<uint32_t>(rate * channels * bits / 8));
  Put16(v, static_cast<uint32_t>(channels * bits / 8));
  Put16(v, static_cast<uint32_t>(bits));
  PutTag(v, "data");
  Put32(v, static_cast<uint32_t>(data.size()));
  Append(v, data);
  return v;
}

inline bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// The 16-bit sample that the pattern fixtures hold at index i: distinct, never silent.
inline int16_t PatternSample(size_t i) {
  return static_cast<int16_t>(static_cast<int>((i * 7919u) % 20000u) - 10000 + (i % 2 ? 1 : 0));
}

// 16-bit PCM bytes of `samples` pattern samples.
inline std::vector<uint8_t> PatternData(size_t samples) {
  std::vector<uint8_t> d;
  d.reserve(samples * 2);
  for (size_t i = 0; i < samples; ++i) Put16(d, static_cast<uint16_t>(PatternSample(i)));
  return d;
}

// A stereo 44.1 kHz 16-bit WAV file of `bytes` bytes of pattern data.
inline bool WritePatternWav(const std::string& path, size_t bytes, int channels = 2,
                            int rate = 44100) {
  return WriteFile(path, WavImage(PatternData(bytes / 2), channels, rate, 16));
}

}  // namespace sndtest
