// Measurements of a sound, to judge it without a speaker: its level over time, how it ends,
// how it joins when it loops, and the colour of its attack. Used by the sound report and by
// the tests that hold every generated sound to the rules below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace assetc {

// Interleaved samples in -1..1.
struct Pcm {
  std::vector<float> samples;
  int channels = 1;
  int rate = 44100;
  size_t Frames() const {
    return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0;
  }
  double Seconds() const { return rate > 0 ? static_cast<double>(Frames()) / rate : 0; }
};

// 16-bit samples as the readers deliver them.
Pcm PcmFrom16(const std::vector<int16_t>& samples, int channels, int rate);

// Below this a 10 ms window counts as silent (about a bit and a half of 16-bit audio).
constexpr double kSilenceDb = -60.0;
constexpr double kWindowSeconds = 0.010;

// An amplitude (or RMS) in dB relative to full scale; very small values give -200.
double Db(double amplitude);

double PeakDb(const Pcm& pcm);
// RMS over every channel of `frames` frames from `first` (clamped to the sound).
double RmsDb(const Pcm& pcm, size_t first, size_t frames);
// RMS of consecutive windows of `seconds`, in dB (the last window may be shorter).
std::vector<double> WindowRmsDb(const Pcm& pcm, double seconds = kWindowSeconds);
// The loudest `seconds` of the sound (RMS in a window sliding by a quarter of itself).
double LoudestDb(const Pcm& pcm, double seconds = 0.1);

// Seconds after the last window louder than `silenceDb` (the whole length when all is silent).
double TrailingSilence(const Pcm& pcm, double silenceDb = kSilenceDb);
// Seconds from the start to the first window louder than `silenceDb`.
double LeadingSilence(const Pcm& pcm, double silenceDb = kSilenceDb);
// The longest run of silent windows, in seconds; `looped` counts a run across the end and
// the start as one, as a player hears the sound repeat.
double LongestSilence(const Pcm& pcm, bool looped, double silenceDb = kSilenceDb);
// Seconds until the last window louder than `silenceDb` ends: how long the sound is heard.
double AudibleLength(const Pcm& pcm, double silenceDb = kSilenceDb);

// How a looping sound joins its end to its start.
struct Seam {
  double levelStepDb = 0;   // RMS of the first window minus RMS of the last
  double wrapStep = 0;      // largest sample step from the last frame to the first, any channel
  double ordinaryStep = 0;  // 99th percentile of the sound's own sample steps, largest channel
};
Seam MeasureSeam(const Pcm& pcm, double windowSeconds);

// The level step across every point of the sound, measured as at the seam: for each window
// boundary, the RMS of the `windowSeconds` after minus that before. Returns the given
// quantile (0..1) of the steps, so a seam can be compared with the music's own bar lines.
double LevelStepQuantile(const Pcm& pcm, double windowSeconds, double quantile);

// Magnitudes of the spectrum of `seconds` from `start` (all channels summed, Hann window), bin
// k at k * binHz.
std::vector<double> Spectrum(const Pcm& pcm, double start, double seconds, double* binHz);
// The share (0..1) of the energy of that stretch below `hz`: how much body a knock has.
double EnergyBelow(const Pcm& pcm, double start, double seconds, double hz);
// The energy of that stretch between `loHz` and `hiHz` in dB, scaled by its length so that
// stretches of one length compare: how fast a band dies away.
double BandLevelDb(const Pcm& pcm, double start, double seconds, double loHz, double hiHz);
// The spectral centroid in Hz of `seconds` from `start` (all channels summed, Hann window).
double SpectralCentroid(const Pcm& pcm, double start, double seconds);
// Zero crossings per second over `seconds` from `start`, first channel.
double ZeroCrossingRate(const Pcm& pcm, double start, double seconds);
// Seconds from the start to the peak sample: how sharp the attack is.
double TimeToPeak(const Pcm& pcm);

// One line of measurements for the sound report; `volumeDb` is what the game's volume of the
// sound takes off (its "played" level).
std::string DescribeSound(const std::string& name, const Pcm& pcm, bool looped, double volumeDb);

// What a sound is for, which decides the rules it is held to.
enum class SoundRole {
  kEffect,        // played once
  kClick,         // an interface click: short
  kLoopedEffect,  // an effect the game loops (the time warnings)
  kMusic,         // a music track, looped
};

// The rules every generated sound keeps, as limits a test can quote.
struct SoundRules {
  double maxTrailingSilence = 0.100;  // s of silence at the end of a sound played once
  double maxLeadingSilence = 0.020;   // s before an effect is heard
  double maxClickLength = 0.300;      // s an interface click is heard
  double maxLoopGap = 0.100;          // s of silence anywhere in a loop, round the seam too
  double seamWindow = 0.050;          // s on each side of a music seam
  double maxSeamStepDb = 3.0;         // level step of a music seam
  double maxSeamJump = 1.5;           // the wrap's sample step, in ordinary steps of the sound
  double maxPeakDb = -0.3;            // nothing reaches full scale
  double minPeakDb = -24.0;           // nothing is nearly silent
};

// Every rule the sound breaks, one readable line each; empty when it keeps them all.
std::vector<std::string> SoundFaults(const std::string& name, const Pcm& pcm, SoundRole role,
                                     const SoundRules& rules = {});

// The interface clicks of a data tree: every sound a layout under `dataDir` names for its
// buttons ("sndNormalActive", "sndActivePress"), the sound of leaving a screen
// ("ButtonPress"), the option switch, the keyboard cursor and the panel roll.
std::set<std::string> ClickSounds(const std::string& dataDir);

// The role of a section of the sound set from its file and loop flag.
SoundRole RoleOf(const std::string& section, const std::string& file, bool looped,
                 const std::set<std::string>& clicks);

// Decodes a WAV or Ogg Vorbis file with the game's own readers; false (and `error`) when it
// cannot be read.
bool ReadSoundFile(const std::string& file, Pcm& out, std::string& error);

}  // namespace assetc
