// Inside the platform layer: the soft end of the audio output, shared by both backends.
// The output's gain falls linearly to 0 over the fade's frames and stays there.
#pragma once

#include <atomic>
#include <cstdint>

namespace plat {

class AudioFade {
 public:
  // Starts a fade of `frames` frames (at least one) from the full level.
  void Start(int frames);
  // Back to the full level (a newly opened output).
  void Reset();
  // Applies the gain to `frames` interleaved frames of `channels` samples.
  void Apply(int16_t* samples, int frames, int channels);
  bool Active() const { return total_.load() > 0; }
  bool Silent() const { return total_.load() > 0 && left_.load() == 0; }

 private:
  std::atomic<int> total_{0};  // 0: no fade
  std::atomic<int> left_{0};   // frames of the ramp still to play
};

}  // namespace plat
