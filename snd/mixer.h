// The game's own software mixer: secondary buffers (static or ring) with volume, pan, play
// cursor and looping, mixed into the output format of 44100 Hz stereo 16-bit.
//
// Hand-off to the audio thread: the platform's audio callback renders straight from the
// buffers under a try-lock of the mixer mutex. Every buffer and the voice list are allocated
// on the calling threads; the callback only reads sample memory and writes voice positions.
// When the lock is busy (a buffer operation of a few microseconds on another thread) the
// callback writes silence for that block instead of waiting. Sample memory is shared by
// duplicates and freed only after the buffer has left the voice list, under the same mutex.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "snd/sound_file.h"

constexpr int kMixRate = 44100;
constexpr int kMixChannels = 2;

// Status bits of SndBuffer::GetStatus.
constexpr uint32_t kBufferPlaying = 1;
constexpr uint32_t kBufferLost = 2;

class SndBuffer {
 public:
  // A buffer of `bytes` bytes of PCM in `format`; none when the format cannot be mixed.
  static std::unique_ptr<SndBuffer> Create(const WaveFormat& format, uint32_t bytes,
                                           bool streaming);
  ~SndBuffer();
  SndBuffer(const SndBuffer&) = delete;
  SndBuffer& operator=(const SndBuffer&) = delete;

  // A new buffer sharing this one's sample data, with its own cursor, volume and pan.
  std::unique_ptr<SndBuffer> Duplicate() const;

  // Up to two writable parts of the ring starting at `offset` (the second when the region
  // wraps past the end). False when the region is empty or outside the buffer.
  bool Lock(uint32_t offset, uint32_t bytes, uint8_t** part1, uint32_t* len1, uint8_t** part2,
            uint32_t* len2);
  void Unlock() {}

  void Play(bool looping);
  void Stop();
  void SetCurrentPosition(uint32_t byteOffset);
  uint32_t GetCurrentPosition() const;  // play cursor, bytes
  uint32_t GetStatus() const;
  bool Restore() { return true; }
  // Hundredths of a decibel: volume -10000..0, pan -10000 (left only) .. 10000 (right only).
  void SetVolume(int32_t volume);
  void SetPan(int32_t pan);
  int32_t GetVolume() const;
  int32_t GetPan() const;

  const WaveFormat& Format() const { return format_; }
  uint32_t Size() const { return size_; }
  bool Streaming() const { return streaming_; }

 private:
  friend struct MixerAccess;
  SndBuffer() = default;
  void UpdateGains();

  WaveFormat format_;
  // Held as 16-bit words (the mixer reads them as such); 8-bit data uses the bytes.
  std::shared_ptr<std::vector<int16_t>> data_;
  uint32_t size_ = 0;
  uint32_t frames_ = 0;
  bool streaming_ = false;

  // Guarded by the mixer mutex.
  uint64_t pos_ = 0;   // frames, 32.32 fixed point
  uint64_t step_ = 0;  // source frames per output frame, 32.32
  bool playing_ = false;
  bool looping_ = false;
  bool inList_ = false;
  int32_t volume_ = 0;
  int32_t pan_ = 0;
  float targetL_ = 1, targetR_ = 1;
  float gainL_ = 1, gainR_ = 1;
};

// Gain of an attenuation in hundredths of a decibel (0 at -10000 or below).
float AttenuationGain(int32_t hundredthsDb);

// Readies the mixer's tables before any audio thread can call it.
void MixerInit();
// Stops every voice (the buffers themselves belong to their sounds).
void MixerStopAll();
// Renders `frames` stereo frames. `wait` false: the audio thread's form, silence when busy.
void MixerRender(int16_t* out, int frames, bool wait);
// plat::AudioFill for the output device.
void MixerAudioFill(int16_t* out, int frames, void* user);
// Number of voices currently in the mixing list.
int MixerVoiceCount();
