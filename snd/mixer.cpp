#include "snd/mixer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <mutex>

namespace {

constexpr int kBlockFrames = 1024;
constexpr int kTryLockSpins = 2000;  // some tens of microseconds at most

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}
constexpr size_t kVoiceReserve = 256;

struct MixerState {
  std::mutex mutex;
  std::vector<SndBuffer*> voices;               // buffers playing now, in start order
  std::array<float, kBlockFrames * 2> accum{};  // the mix of one block
};

// Never destroyed: buffers may still be released while the process exits, and the audio
// thread may still call in.
MixerState& Mixer() {
  static MixerState* state = new MixerState;
  return *state;
}

}  // namespace

// The mixing loop needs the buffers' private state; it lives in this file only.
struct MixerAccess {
  static void AddVoice(SndBuffer* b) {
    if (b->inList_) return;
    Mixer().voices.push_back(b);
    b->inList_ = true;
  }
  static void RemoveVoice(SndBuffer* b) {
    if (!b->inList_) return;
    auto& v = Mixer().voices;
    v.erase(std::find(v.begin(), v.end(), b));
    b->inList_ = false;
  }
  static void StopVoice(SndBuffer* b) {
    b->playing_ = false;
    RemoveVoice(b);
  }
  static bool MixVoice(SndBuffer* b, float* acc, int frames);
};

float AttenuationGain(int32_t hundredthsDb) {
  if (hundredthsDb <= -10000) return 0.0f;
  if (hundredthsDb >= 0) return 1.0f;
  return std::pow(10.0f, static_cast<float>(hundredthsDb) / 2000.0f);
}

// ---- SndBuffer ------------------------------------------------------------------------

std::unique_ptr<SndBuffer> SndBuffer::Create(const WaveFormat& format, uint32_t bytes,
                                             bool streaming) {
  bool mixable = format.formatTag == 1 && (format.channels == 1 || format.channels == 2) &&
                 (format.bitsPerSample == 8 || format.bitsPerSample == 16) &&
                 format.blockAlign == format.channels * format.bitsPerSample / 8 &&
                 format.samplesPerSec >= 1000 && format.samplesPerSec <= 192000;
  if (!mixable || bytes < format.blockAlign) return nullptr;
  std::unique_ptr<SndBuffer> b(new SndBuffer());
  b->format_ = format;
  b->size_ = bytes - bytes % format.blockAlign;
  b->frames_ = b->size_ / format.blockAlign;
  b->streaming_ = streaming;
  // 8-bit PCM is unsigned: its silence is 128.
  b->data_ = std::make_shared<std::vector<int16_t>>((b->size_ + 1) / 2, 0);
  if (format.bitsPerSample == 8) std::memset(b->data_->data(), 128, b->size_);
  b->step_ = (static_cast<uint64_t>(format.samplesPerSec) << 32) / kMixRate;
  return b;
}

SndBuffer::~SndBuffer() {
  std::lock_guard lock(Mixer().mutex);
  MixerAccess::RemoveVoice(this);
}

std::unique_ptr<SndBuffer> SndBuffer::Duplicate() const {
  std::unique_ptr<SndBuffer> b(new SndBuffer());
  std::lock_guard lock(Mixer().mutex);
  b->format_ = format_;
  b->data_ = data_;
  b->size_ = size_;
  b->frames_ = frames_;
  b->streaming_ = streaming_;
  b->step_ = step_;
  b->volume_ = volume_;
  b->pan_ = pan_;
  b->UpdateGains();
  return b;
}

bool SndBuffer::Lock(uint32_t offset, uint32_t bytes, uint8_t** part1, uint32_t* len1,
                     uint8_t** part2, uint32_t* len2) {
  *part1 = *part2 = nullptr;
  *len1 = *len2 = 0;
  if (offset >= size_ || bytes == 0) return false;
  bytes = std::min(bytes, size_);
  auto* base = reinterpret_cast<uint8_t*>(data_->data());
  *part1 = base + offset;
  *len1 = std::min(bytes, size_ - offset);
  if (*len1 < bytes) {
    *part2 = base;
    *len2 = bytes - *len1;
  }
  return true;
}

void SndBuffer::Play(bool looping) {
  std::lock_guard lock(Mixer().mutex);
  if (!playing_) {
    gainL_ = targetL_;  // a voice starts at its volume, it does not glide in
    gainR_ = targetR_;
  }
  looping_ = looping;
  playing_ = true;
  MixerAccess::AddVoice(this);
}

void SndBuffer::Stop() {
  std::lock_guard lock(Mixer().mutex);
  MixerAccess::StopVoice(this);
}

void SndBuffer::SetCurrentPosition(uint32_t byteOffset) {
  std::lock_guard lock(Mixer().mutex);
  uint32_t frame = byteOffset / format_.blockAlign;
  pos_ = frame < frames_ ? static_cast<uint64_t>(frame) << 32 : 0;
}

uint32_t SndBuffer::GetCurrentPosition() const {
  std::lock_guard lock(Mixer().mutex);
  return static_cast<uint32_t>(pos_ >> 32) * format_.blockAlign;
}

uint32_t SndBuffer::GetStatus() const {
  std::lock_guard lock(Mixer().mutex);
  return playing_ ? kBufferPlaying : 0;
}

void SndBuffer::SetVolume(int32_t volume) {
  std::lock_guard lock(Mixer().mutex);
  volume_ = std::clamp(volume, -10000, 0);
  UpdateGains();
}

void SndBuffer::SetPan(int32_t pan) {
  std::lock_guard lock(Mixer().mutex);
  pan_ = std::clamp(pan, -10000, 10000);
  UpdateGains();
}

int32_t SndBuffer::GetVolume() const {
  std::lock_guard lock(Mixer().mutex);
  return volume_;
}

int32_t SndBuffer::GetPan() const {
  std::lock_guard lock(Mixer().mutex);
  return pan_;
}

// A positive pan attenuates the left side, a negative one the right side.
void SndBuffer::UpdateGains() {
  float g = AttenuationGain(volume_);
  targetL_ = g * (pan_ > 0 ? AttenuationGain(-pan_) : 1.0f);
  targetR_ = g * (pan_ < 0 ? AttenuationGain(pan_) : 1.0f);
}

// ---- Mixing ---------------------------------------------------------------------------

namespace {

struct Frame {
  float l, r;
};

// 16-bit data is read as int16_t (its storage type), 8-bit data through bytes.
template <int Bits, int Channels>
inline Frame Fetch(const void* __restrict data, uint32_t frame) {
  if constexpr (Bits == 16) {
    const int16_t* p = static_cast<const int16_t*>(data) + static_cast<size_t>(frame) * Channels;
    float l = static_cast<float>(p[0]);
    if constexpr (Channels == 1) return {l, l};
    return {l, static_cast<float>(p[1])};
  } else {
    const uint8_t* p = static_cast<const uint8_t*>(data) + static_cast<size_t>(frame) * Channels;
    float l = (static_cast<float>(p[0]) - 128.0f) * 256.0f;
    if constexpr (Channels == 1) return {l, l};
    return {l, (static_cast<float>(p[1]) - 128.0f) * 256.0f};
  }
}

// Mixes `count` output frames of one voice into acc. Returns false when a non-looping voice
// ran off its end (it then rests at position 0, ready to play again).
//
// The work is done in runs that cannot meet the end of the buffer, so the inner loops carry
// no end test; the gain glides linearly over the block to the voice's target (no zipper
// noise while a fade steps every 50 ms).
template <int Bits, int Channels>
bool MixFormat(const void* __restrict data, uint32_t frames, uint64_t& pos, uint64_t step,
               bool looping, float& gl, float& gr, float tl, float tr, float* __restrict acc,
               int count) {
  const uint64_t end = static_cast<uint64_t>(frames) << 32;
  const float dl = (tl - gl) / static_cast<float>(count);
  const float dr = (tr - gr) / static_cast<float>(count);
  const float l0 = gl, r0 = gr;
  const bool exact = step == (uint64_t{1} << 32);
  int k = 0;
  while (k < count) {
    if (pos >= end) {
      if (!looping) {
        pos = 0;
        gl = tl;
        gr = tr;
        return false;
      }
      pos %= end;
    }
    uint32_t i = static_cast<uint32_t>(pos >> 32);
    if (exact) {
      int run = static_cast<int>(std::min<uint64_t>(count - k, frames - i));
      for (int r = 0; r < run; ++r) {
        Frame f = Fetch<Bits, Channels>(data, i + static_cast<uint32_t>(r));
        float fk = static_cast<float>(k + r);
        acc[2 * (k + r)] += f.l * (l0 + dl * fk);
        acc[2 * (k + r) + 1] += f.r * (r0 + dr * fk);
      }
      k += run;
      pos += static_cast<uint64_t>(run) << 32;
      continue;
    }
    // Frames whose right-hand neighbour is still inside the buffer.
    const uint64_t last = static_cast<uint64_t>(frames - 1) << 32;
    int run = 0;
    if (pos < last)
      run = static_cast<int>(std::min<uint64_t>(count - k, (last - pos + step - 1) / step));
    for (int r = 0; r < run; ++r) {
      uint32_t j = static_cast<uint32_t>(pos >> 32);
      Frame a = Fetch<Bits, Channels>(data, j), b = Fetch<Bits, Channels>(data, j + 1);
      float t = static_cast<float>(static_cast<uint32_t>(pos)) * (1.0f / 4294967296.0f);
      float fk = static_cast<float>(k + r);
      acc[2 * (k + r)] += (a.l + (b.l - a.l) * t) * (l0 + dl * fk);
      acc[2 * (k + r) + 1] += (a.r + (b.r - a.r) * t) * (r0 + dr * fk);
      pos += step;
    }
    k += run;
    if (run > 0 || k >= count) continue;
    // The last frame: its neighbour is the first one when looping, else itself.
    Frame a = Fetch<Bits, Channels>(data, i);
    Frame b = looping ? Fetch<Bits, Channels>(data, 0) : a;
    float t = static_cast<float>(static_cast<uint32_t>(pos)) * (1.0f / 4294967296.0f);
    float fk = static_cast<float>(k);
    acc[2 * k] += (a.l + (b.l - a.l) * t) * (l0 + dl * fk);
    acc[2 * k + 1] += (a.r + (b.r - a.r) * t) * (r0 + dr * fk);
    pos += step;
    ++k;
  }
  gl = tl;
  gr = tr;
  return true;
}

}  // namespace

bool MixerAccess::MixVoice(SndBuffer* b, float* acc, int frames) {
  const void* d = b->data_->data();
  bool st = b->format_.channels == 2;
  auto args = [&](auto fn) {
    return fn(d, b->frames_, b->pos_, b->step_, b->looping_, b->gainL_, b->gainR_, b->targetL_,
              b->targetR_, acc, frames);
  };
  if (b->format_.bitsPerSample == 16) return st ? args(MixFormat<16, 2>) : args(MixFormat<16, 1>);
  return st ? args(MixFormat<8, 2>) : args(MixFormat<8, 1>);
}

void MixerInit() {
  MixerState& m = Mixer();
  std::lock_guard lock(m.mutex);
  m.voices.reserve(kVoiceReserve);
}

void MixerStopAll() {
  MixerState& m = Mixer();
  std::lock_guard lock(m.mutex);
  while (!m.voices.empty()) MixerAccess::StopVoice(m.voices.back());
}

namespace {

void RenderLocked(MixerState& m, int16_t* out, int frames) {
  while (frames > 0) {
    int n = std::min(frames, kBlockFrames);
    float* acc = m.accum.data();
    std::fill(acc, acc + 2 * n, 0.0f);
    for (size_t i = 0; i < m.voices.size();) {
      SndBuffer* b = m.voices[i];
      if (MixerAccess::MixVoice(b, acc, n)) {
        ++i;
      } else {
        MixerAccess::StopVoice(b);  // erase keeps capacity: nothing is freed here
      }
    }
    for (int k = 0; k < 2 * n; ++k) {
      float v = std::nearbyint(acc[k]);
      out[k] = static_cast<int16_t>(std::clamp(v, -32768.0f, 32767.0f));
    }
    out += 2 * n;
    frames -= n;
  }
}

}  // namespace

void MixerRender(int16_t* out, int frames, bool wait) {
  if (frames <= 0) return;
  MixerState& m = Mixer();
  if (wait) {
    std::lock_guard lock(m.mutex);
    RenderLocked(m, out, frames);
    return;
  }
  // Other threads hold the mutex for a buffer operation of well under a microsecond, so a
  // short, bounded spin nearly always gets it; giving up at once would drop a whole block
  // (an audible gap) whenever a volume change or a status query happened to coincide.
  std::unique_lock lock(m.mutex, std::try_to_lock);
  for (int tries = 0; !lock.owns_lock() && tries < kTryLockSpins; ++tries) {
    CpuRelax();
    lock.try_lock();
  }
  if (!lock.owns_lock()) {
    std::memset(out, 0, static_cast<size_t>(frames) * kMixChannels * sizeof(int16_t));
    return;
  }
  RenderLocked(m, out, frames);
}

void MixerAudioFill(int16_t* out, int frames, void*) {
  MixerRender(out, frames, false);
}

int MixerVoiceCount() {
  std::lock_guard lock(Mixer().mutex);
  return static_cast<int>(Mixer().voices.size());
}
