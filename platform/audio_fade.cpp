#include "platform/audio_fade.h"

#include <algorithm>

namespace plat {

void AudioFade::Start(int frames) {
  const int n = std::max(frames, 1);
  left_.store(n);
  total_.store(n);
}

void AudioFade::Reset() {
  total_.store(0);
  left_.store(0);
}

void AudioFade::Apply(int16_t* samples, int frames, int channels) {
  const int total = total_.load();
  if (total <= 0 || !samples || frames <= 0 || channels <= 0) return;
  int left = left_.load();
  for (int f = 0; f < frames; ++f) {
    // The gain of this frame: left / total, falling one step per frame to 0.
    if (left > 0) --left;
    for (int c = 0; c < channels; ++c) {
      int16_t& s = samples[static_cast<size_t>(f) * channels + c];
      s = static_cast<int16_t>(static_cast<int64_t>(s) * left / total);
    }
  }
  left_.store(left);
}

}  // namespace plat
