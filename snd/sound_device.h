// The sound device: our software mixer (snd/mixer.h) on the platform's audio output, the
// device buffers of the sounds, and the streaming thread that every 50 ms refills the rings
// of streamed sounds, ends finished streams and runs fades.
//
// One recursive lock serialises the streaming pass with every library operation. It must be
// recursive: the pass stops sounds and calls fade-done functions (the music switch), which
// fade and play sounds through the same library calls.
#pragma once

#include <cstdint>
#include <vector>

class CSoundDX;

constexpr uint32_t kStaticBufferMax = 1048576;   // decoded effects up to this size are static
constexpr uint32_t kStreamBufferBytes = 131072;  // the ring of a streamed sound
constexpr int kServicePeriodMs = 50;

struct SoundDeviceOptions {
  bool openOutput = true;     // feed the platform's audio output
  bool serviceThread = true;  // run the 50 ms streaming thread
  // Without an output: keep the device anyway, its cursors moved only by SoundDeviceRender.
  bool deviceWithoutOutput = false;
};

// Starts the device with the platform's output and the streaming thread. `window` is unused
// (the platform layer owns the one window). Without an audio output sound stays disabled
// and every sound is silent. Writes nothing to the log on success.
bool sndInit(void* window = nullptr);
bool sndInitWith(const SoundDeviceOptions& options);
// Stops the thread, releases every sound (last first), closes the output and resets the
// library (channel volumes 1, generator seed, music references).
void SoundShutdown();

void CreateBuffer(CSoundDX* sound);
void FillStream(CSoundDX* sound, uint32_t offset, uint32_t bytes);
void ServiceSound(CSoundDX* sound);

// One pass of the streaming thread over SoundLib, run by hand.
void SoundServicePass();
// Mixes `ms` milliseconds of output as the audio output would pull them, appending the
// samples to `out` when given. Only for a device without output (tests and tools).
void SoundDeviceRender(int ms, std::vector<int16_t>* out);
