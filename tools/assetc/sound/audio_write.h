// Writers for the generated sounds: 16-bit PCM WAV files and Ogg Vorbis files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace assetc {

// Interleaved samples in -1..1, clipped; false when the file cannot be written.
bool WriteWav16(const std::filesystem::path& path, const std::vector<float>& samples, int channels,
                int rate);
// Interleaved samples in -1..1 encoded with variable bit rate at `quality` (-0.1..1) and a
// fixed stream serial number, so that the same samples always give the same file.
bool WriteOggVorbis(const std::filesystem::path& path, const std::vector<float>& samples,
                    int channels, int rate, float quality);

}  // namespace assetc
