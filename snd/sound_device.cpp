#include "snd/sound_device.h"

#include <chrono>
#include <cstring>

#include "base/log.h"
#include "platform/platform.h"
#include "snd/mixer.h"
#include "snd/sound.h"
#include "snd/sound_file.h"
#include "snd/sound_state.h"

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

void ServiceThreadMain() {
  SoundSystem& s = Snd();
  for (;;) {
    SoundServicePass();
    std::unique_lock wait(s.waitMutex);
    if (s.wake.wait_for(wait, std::chrono::milliseconds(kServicePeriodMs),
                        [&] { return s.stopService; }))
      break;
  }
}

void StopServiceThread() {
  SoundSystem& s = Snd();
  if (!s.service.joinable()) return;
  {
    std::lock_guard wait(s.waitMutex);
    s.stopService = true;
  }
  s.wake.notify_all();
  s.service.join();
  s.stopService = false;
}

// Reads `len` bytes of the sound's data into p; the rest is silence. A looping stream whose
// reader has ended starts it over (WAV readers never wrap by themselves).
uint32_t ReadPart(CSoundDX* sound, uint8_t* p, uint32_t len) {
  CFileSND* r = sound->reader.get();
  bool loop = sound->loop;
  uint32_t got = r->Read(p, len, loop);
  while (loop && got < len && sound->buffer->Streaming()) {
    r->Rewind();
    uint32_t more = r->Read(p + got, len - got, loop);
    if (more == 0) break;
    got += more;
  }
  if (got < len) std::memset(p + got, r->format.bitsPerSample == 8 ? 0x80 : 0, len - got);
  return got;
}

}  // namespace

bool sndInit(void*) {
  return sndInitWith(SoundDeviceOptions{});
}

bool sndInitWith(const SoundDeviceOptions& options) {
  SoundSystem& s = Snd();
  {
    Guard g(s.lock);
    if (s.devicePresent) return true;
    MixerInit();
    if (s.lib.capacity() < kSoundLibInitialCapacity) s.lib.reserve(kSoundLibInitialCapacity);
    if (options.openOutput)
      s.outputOpen = plat::AudioOpen(kMixRate, kMixChannels, MixerAudioFill, nullptr);
    // No output: sound stays disabled and the game runs silently, without a message.
    if (!s.outputOpen && !options.deviceWithoutOutput) return false;
    s.devicePresent = true;
    s.renderCarry = 0;
  }
  if (options.serviceThread && !s.service.joinable()) {
    s.stopService = false;
    s.service = std::thread(ServiceThreadMain);
  }
  return true;
}

void SoundShutdown() {
  SoundSystem& s = Snd();
  StopServiceThread();  // without the lock: the thread takes it in its pass
  Guard g(s.lock);
  for (size_t i = s.lib.size(); i-- > 0;)
    if (CSound* sound = s.lib[i].get()) SoundRelease(sound);
  if (s.outputOpen) plat::AudioClose();
  MixerStopAll();
  s.outputOpen = false;
  s.devicePresent = false;
  s.renderCarry = 0;
  SoundResetLibraryState();
}

void CreateBuffer(CSoundDX* sound) {
  SoundSystem& s = Snd();
  Guard g(s.lock);
  if (!s.devicePresent || !sound || !sound->fileName[0]) return;
  // While a sound set loads, its faults are counted against it: a set naming many files
  // that are not there logs that once, with a count.
  const char* from = s.loadingSet.empty() ? sound->fileName : s.loadingSet.c_str();
  std::unique_ptr<CFileSND> reader = CreateReader(sound->fileName);
  if (!reader) {
    if (s.warnedFiles.insert(sound->fileName).second)
      LogRepeated(from, "sound files of unknown format",
                  "WARNING: sound file %s: unknown file format\n", sound->fileName);
    return;
  }
  if (reader->Open(sound->fileName) != 0) {
    if (s.warnedFiles.insert(sound->fileName).second)
      LogRepeated(from, "sound files that cannot be read",
                  "WARNING: sound file %s cannot be read\n", sound->fileName);
    return;
  }
  sound->bytesStreamed = 0;
  sound->buffer.reset();
  sound->reader.reset();
  uint32_t size = reader->dataSize;
  if (size <= kStaticBufferMax && sound->sndMode == SNDTYPE_SOUND) {
    sound->buffer = SndBuffer::Create(reader->format, size, false);
    if (!sound->buffer) return;  // empty data: the sound stays silent
    sound->reader = std::move(reader);
    FillStream(sound, 0, size);
    sound->reader.reset();  // decoded once; playing decodes nothing
  } else {
    sound->buffer = SndBuffer::Create(reader->format, kStreamBufferBytes, true);
    if (!sound->buffer) return;
    sound->reader = std::move(reader);
    FillStream(sound, 0, kStreamBufferBytes);
  }
  SoundSetVolume(sound, sound->volume);
}

void FillStream(CSoundDX* sound, uint32_t offset, uint32_t bytes) {
  Guard g(Snd().lock);
  if (!sound || !sound->buffer || !sound->reader) return;
  uint8_t *a = nullptr, *b = nullptr;
  uint32_t la = 0, lb = 0;
  if (!sound->buffer->Lock(offset, bytes, &a, &la, &b, &lb)) return;
  if (la > 0) ReadPart(sound, a, la);
  if (lb > 0) ReadPart(sound, b, lb);
  sound->buffer->Unlock();
  // Everything written counts, silence past the end included: the end of a stream that
  // does not loop is found by comparing the bytes played with the data size.
  sound->bytesStreamed += la + lb;
}

void ServiceSound(CSoundDX* sound) {
  SoundSystem& s = Snd();
  Guard g(s.lock);
  if (!sound) return;
  if (sound->reader && sound->buffer) {
    const int64_t ring = kStreamBufferBytes;
    int64_t p = sound->buffer->GetCurrentPosition();
    int64_t w = sound->bytesStreamed % kStreamBufferBytes;
    int64_t free = w <= p ? p - w : p - w + ring;
    if (free <= 0) return;
    uint32_t before = sound->bytesStreamed;
    FillStream(sound, static_cast<uint32_t>(w), static_cast<uint32_t>(free));
    if (!sound->loop) {
      int64_t unplayed = ((w - p) % ring + ring) % ring;
      int64_t played = static_cast<int64_t>(before) - unplayed;
      if (played >= static_cast<int64_t>(sound->reader->dataSize)) SoundStop(sound);
    }
  }
  if (sound->fadeMode == SND_FADE_NONE) return;
  sound->fadeLeft -= kServicePeriodMs;
  if (sound->fadeLeft < 1000 && sound->buffer) {
    int level = sound->fadeMode == SND_FADE_IN ? 1000 - sound->fadeLeft : sound->fadeLeft;
    if (level < 0) level = 0;
    if (level > 1000) level = 1000;
    float v = s.channelVolume[sound->sndMode == SNDTYPE_MUSIC ? 1 : 0] * sound->volume *
              static_cast<float>(level) / 1000.0f;
    sound->buffer->SetVolume(VolumeToAttenuation(v));
  }
  if (sound->fadeLeft > 0) return;
  if (!sound->reader) sound->bQuant = 0;
  if (sound->fadeMode == SND_FADE_OUT) SoundStop(sound);
  sound->fadeMode = SND_FADE_NONE;
  sound->fadeLeft = 0;
  SoundFadeDone done = sound->fadeDone;
  sound->fadeDone = nullptr;
  // Last: the function may release this very sound (the music switch does).
  if (done) done(sound);
}

void SoundServicePass() {
  SoundSystem& s = Snd();
  Guard g(s.lock);
  // By index: a fade-done function may add or release sounds during the pass.
  for (size_t i = 0; i < s.lib.size(); ++i) {
    CSound* sound = s.lib[i].get();
    if (sound && !sound->IsEvent() && sound->bQuant) ServiceSound(static_cast<CSoundDX*>(sound));
  }
}

void SoundDeviceRender(int ms, std::vector<int16_t>* out) {
  SoundSystem& s = Snd();
  int frames = 0;
  {
    Guard g(s.lock);
    if (!s.devicePresent || s.outputOpen || ms <= 0) return;
    uint64_t scaled = static_cast<uint64_t>(kMixRate) * static_cast<uint64_t>(ms) + s.renderCarry;
    frames = static_cast<int>(scaled / 1000);
    s.renderCarry = scaled % 1000;
  }
  std::vector<int16_t> block(static_cast<size_t>(frames) * kMixChannels);
  MixerRender(block.data(), frames, true);
  if (out) out->insert(out->end(), block.begin(), block.end());
}
