// The Ogg Vorbis reader on arbitrary bytes, decoded through vorbisfile callbacks that read
// from memory.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "snd/sound_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CFileOGG ogg;
  if (ogg.OpenMemory(data, size) != 0) return 0;
  std::vector<uint8_t> buf(16384);
  // Bounded work per input: a stream may claim any length.
  for (int i = 0; i < 24; ++i) {
    uint32_t want = static_cast<uint32_t>(4 + (i * 4099) % buf.size());
    uint32_t got = ogg.Read(buf.data(), want, i >= 12);
    if (got > want) __builtin_trap();
  }
  ogg.Rewind();
  ogg.Read(buf.data(), 1000, false);
  return 0;
}
