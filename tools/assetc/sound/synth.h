// Instruments of the sound synthesiser. Each renders one mono note into a new vector at the
// given sample rate; every random choice comes from a seeded generator, so a note is the
// same on every build.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assetc {

// A small linear congruential generator, values in -1..1.
class SynthRandom {
 public:
  explicit SynthRandom(uint32_t seed) : state_(seed ? seed : 1) {}
  float Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<float>(static_cast<int32_t>(state_)) / 2147483648.0f;
  }
  uint32_t NextInt(uint32_t n) {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<uint32_t>((static_cast<uint64_t>(state_ >> 8) * n) >> 24);
  }

 private:
  uint32_t state_;
};

struct NoteParams {
  double freq = 440.0;   // Hz
  double decay = 0.5;    // seconds for the level to fall to about a third
  double length = 0.0;   // seconds of sound (0: as long as the instrument rings)
  double bright = 0.5;   // 0..1, tone colour
  double freqEnd = 0.0;  // whoosh: the centre frequency at the end
  uint32_t seed = 1;
};

// Plucked string (a Karplus-Strong delay line tuned with an all-pass filter).
std::vector<float> RenderPluck(const NoteParams& p, int rate);
// Wood block: a few short resonant modes and a tap of noise.
std::vector<float> RenderWood(const NoteParams& p, int rate);
// Chime: bell-like partials with long decays.
std::vector<float> RenderChime(const NoteParams& p, int rate);
// Soft whoosh: noise through a band-pass filter sweeping from freq to freqEnd.
std::vector<float> RenderWhoosh(const NoteParams& p, int rate);
// Snap: a burst of noise with an instant attack that dies within `decay`; `bright` opens its
// filter from a dull knock to a crack.
std::vector<float> RenderSnap(const NoteParams& p, int rate);
// Thump: a low sine whose pitch falls from freq to freqEnd (default freq / 2.5) as it dies,
// the body of a knock or a blast.
std::vector<float> RenderThump(const NoteParams& p, int rate);
// Soft rounded tone (sine with a touch of the octave).
std::vector<float> RenderTone(const NoteParams& p, int rate);
// Slow pad: detuned sines with a long swell, for held chords.
std::vector<float> RenderPad(const NoteParams& p, int rate);

// By instrument name ("pluck", "wood", "chime", "whoosh", "snap", "thump", "tone", "pad"); empty
// when unknown.
std::vector<float> RenderNote(const std::string& instrument, const NoteParams& p, int rate);

// "A4" = 440 Hz, "C#5", "Eb3"; or a plain number in Hz. 0 when it cannot be read.
double NoteFrequency(const std::string& text);

}  // namespace assetc
