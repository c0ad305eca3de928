// The WAV reader on arbitrary bytes, and whatever format it accepts through the mixer.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "snd/mixer.h"
#include "snd/sound_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CFileWAV wav;
  if (wav.OpenMemory(data, size) != 0) return 0;
  std::vector<uint8_t> buf(4096);
  uint32_t total = 0;
  for (int i = 0; i < 64; ++i) {
    // Request sizes run 1, 998, 1995 and so on, wrapping to stay within 1 to 4096.
    uint32_t want = static_cast<uint32_t>(1 + (i * 997) % buf.size());
    uint32_t got = wav.Read(buf.data(), want, i % 2 == 0);
    if (got > want) __builtin_trap();
    total += got;
  }
  // All 64 reads together may not deliver more than the data holds.
  if (total > wav.dataSize) __builtin_trap();
  // The reads above moved the position; the buffer below is filled from the start again.
  wav.Rewind();

  if (wav.dataSize == 0 || wav.dataSize > (1u << 16)) return 0;
  std::unique_ptr<SndBuffer> b = SndBuffer::Create(wav.format, wav.dataSize, false);
  if (!b) return 0;
  uint8_t *p1, *p2;
  uint32_t l1, l2;
  if (b->Lock(0, wav.dataSize, &p1, &l1, &p2, &l2)) wav.Read(p1, l1, false);
  b->SetVolume(-600);
  // The input's size also picks the pan's sign and the argument of Play.
  b->SetPan(size % 2 ? 1500 : -1500);
  b->Play(size % 3 == 0);
  // 700 frames of two samples each.
  std::vector<int16_t> out(2 * 700);
  MixerRender(out.data(), 700, true);
  return 0;
}
