// The mixer's cost: one second of output with 32 voices playing, against copying one second
// of finished output (the least any audio path must do). The "core_per_audio_s" counter is
// the share of one core that mixing takes per second of sound.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "snd/mixer.h"

namespace {

constexpr int kSecondFrames = 44100;
constexpr int kBlock = 512;  // frames per pull, as an audio device asks

std::unique_ptr<SndBuffer> MakeVoice(int channels, int rate, double freq, int index) {
  WaveFormat f;
  f.formatTag = 1;
  f.channels = static_cast<uint16_t>(channels);
  f.samplesPerSec = static_cast<uint32_t>(rate);
  f.bitsPerSample = 16;
  f.blockAlign = static_cast<uint16_t>(channels * 2);
  f.avgBytesPerSec = f.samplesPerSec * f.blockAlign;
  const uint32_t frames = static_cast<uint32_t>(rate);  // one second, looped
  auto b = SndBuffer::Create(f, frames * f.blockAlign, false);
  uint8_t *p1, *p2;
  uint32_t l1, l2;
  b->Lock(0, frames * f.blockAlign, &p1, &l1, &p2, &l2);
  auto* s = reinterpret_cast<int16_t*>(p1);
  for (uint32_t i = 0; i < frames * static_cast<uint32_t>(channels); ++i)
    s[i] = static_cast<int16_t>(3000 * std::sin(i * freq * 6.283 / rate));
  b->SetVolume(-300 - 50 * (index % 8));
  b->SetPan((index % 5 - 2) * 800);
  b->Play(true);
  return b;
}

// A game-like mix: mostly mono effects at the output rate, a few stereo streams (music,
// long sounds) and a few sounds at other rates that are resampled.
std::vector<std::unique_ptr<SndBuffer>> ThirtyTwoVoices() {
  std::vector<std::unique_ptr<SndBuffer>> v;
  for (int i = 0; i < 24; ++i) v.push_back(MakeVoice(1, 44100, 220.0 + 30 * i, i));
  for (int i = 0; i < 4; ++i) v.push_back(MakeVoice(2, 44100, 110.0 + 20 * i, i));
  for (int i = 0; i < 4; ++i) v.push_back(MakeVoice(1, 22050, 330.0 + 40 * i, i));
  return v;
}

void BM_Mix32Voices(benchmark::State& state) {
  MixerInit();
  auto voices = ThirtyTwoVoices();
  std::vector<int16_t> out(kBlock * 2);
  for (auto _ : state) {
    for (int done = 0; done < kSecondFrames; done += kBlock) {
      MixerRender(out.data(), std::min(kBlock, kSecondFrames - done), false);
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.counters["core_per_audio_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["voices"] = MixerVoiceCount();
}
BENCHMARK(BM_Mix32Voices)->Unit(benchmark::kMicrosecond);

void BM_CopyOneSecondOfOutput(benchmark::State& state) {
  std::vector<int16_t> src(kSecondFrames * 2, 7), dst(kSecondFrames * 2);
  for (auto _ : state) {
    for (int done = 0; done < kSecondFrames; done += kBlock) {
      int n = std::min(kBlock, kSecondFrames - done);
      std::memcpy(dst.data() + done * 2, src.data() + done * 2, static_cast<size_t>(n) * 4);
    }
    benchmark::DoNotOptimize(dst.data());
  }
  state.counters["core_per_audio_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CopyOneSecondOfOutput)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
