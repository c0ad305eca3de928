/*
 * Synthesises single notes as mono float samples. RenderNote picks a renderer by name; each takes
 * its length from the note or from a default, fills the buffer sample by sample from oscillators
 * or seeded noise, and fades the ends so they do not click. Levels are not normalised: several
 * partials added together can pass 1.0, so mixing has to allow for that. NoteFrequency is separate
 * and turns written pitches into the Hz that the renderers take.
 */
#include "tools/assetc/sound/synth.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace assetc {

namespace {

constexpr double kPi = 3.14159265358979323846;

size_t Samples(double seconds, int rate) {
  // A negative time gives no samples; a fraction of a sample is dropped.
  return static_cast<size_t>(std::max(0.0, seconds) * rate);
}

// A sine oscillator by rotation: much cheaper than a sine call per sample.
struct Osc {
  // (x, y) is a point on the unit circle, turned by a fixed angle per sample; it starts at (1, 0),
  // so the first output is 0.
  double c, s, x = 1, y = 0;
  Osc(double freq, int rate)
      : c(std::cos(2 * kPi * freq / rate)), s(std::sin(2 * kPi * freq / rate)) {}
  double Next() {
    double v = y;
    // The old x is still needed for y, hence the temporary.
    double nx = x * c - y * s;
    y = x * s + y * c;
    x = nx;
    return v;
  }
};

// Short fade in and out so no note starts or ends with a click.
void Edges(std::vector<float>& v, int rate, double attack, double release) {
  // Both fades are cut to the length of the note; in a very short one they overlap and multiply.
  size_t a = std::min(v.size(), Samples(attack, rate));
  size_t r = std::min(v.size(), Samples(release, rate));
  // A quarter sine from 0 up towards 1: the first sample becomes 0, and the release loop does the
  // same to the last one.
  for (size_t i = 0; i < a; ++i) v[i] *= static_cast<float>(std::sin(0.5 * kPi * i / a));
  for (size_t i = 0; i < r; ++i)
    v[v.size() - 1 - i] *= static_cast<float>(std::sin(0.5 * kPi * i / r));
}

}  // namespace

std::vector<float> RenderPluck(const NoteParams& p, int rate) {
  double len = p.length > 0 ? p.length : p.decay * 5.0;
  std::vector<float> out(Samples(len, rate));
  // Too low a pitch gives silence of the full length; the test also keeps zero out of the division
  // below.
  if (out.empty() || p.freq <= 20) return out;
  // The loop delays by the line plus half a sample of the averaging filter; the all-pass
  // takes the fraction so that every string is in tune.
  double delay = rate / p.freq - 0.5;
  // Taking 0.1 off first keeps the fraction between 0.1 and 1.1, where the all-pass coefficient
  // stays well below 1. For 440 Hz at 44100 the delay is 99.73, so n is 99, frac 0.73 and c about
  // 0.16. The floor of 2 matters only for extremely high notes.
  int n = std::max(2, static_cast<int>(std::floor(delay - 0.1)));
  double frac = delay - n;
  double c = (1.0 - frac) / (1.0 + frac);
  // Loss for one trip round the loop, which takes one period: 440 Hz with a decay of 0.5 s gives
  // exp(-1/220), about 0.995. The averaging filter takes more from the high partials, so the tone
  // dulls as it rings.
  double rho = std::exp(-(rate / p.freq) / (p.decay * rate));
  std::vector<double> line(static_cast<size_t>(n));
  SynthRandom rnd(p.seed);
  double lp = 0, bright = std::clamp(p.bright, 0.05, 1.0);
  // The string starts as noise through a low-pass; at bright 1 the noise passes unchanged.
  for (double& s : line) {
    lp += bright * (rnd.Next() - lp);
    s = lp;
  }
  double mean = 0;
  for (double s : line) mean += s;
  mean /= n;
  for (double& s : line) s -= mean;  // no offset ringing in the loop
  size_t idx = 0;
  double last = 0, apx = 0, apy = 0;
  for (float& o : out) {
    double x = line[idx];
    double avg = 0.5 * (x + last);
    last = x;
    // First-order all-pass: it leaves the level of every frequency alone and adds only the missing
    // fraction of delay.
    double ap = c * avg + apx - c * apy;
    apx = avg;
    apy = ap;
    line[idx] = ap * rho;
    idx = (idx + 1) % line.size();
    // The output is the value read before filtering, so the first n samples are the starting noise
    // itself.
    o = static_cast<float>(x);
  }
  Edges(out, rate, 0.002, std::min(0.2, len * 0.3));
  return out;
}

std::vector<float> RenderWood(const NoteParams& p, int rate) {
  double len = p.length > 0 ? p.length : p.decay * 5.0;
  std::vector<float> out(Samples(len, rate));
  static const double kRatio[] = {1.0, 2.32, 4.25};
  static const double kAmp[] = {1.0, 0.45, 0.2};
  static const double kDecay[] = {1.0, 0.6, 0.35};
  SynthRandom rnd(p.seed);
  std::vector<Osc> osc;
  std::vector<double> amp, fall;
  for (int m = 0; m < 3; ++m) {
    // A mode too near half the sample rate is left out: at 44100 the limit is 19845 Hz, so a 5000
    // Hz note loses its third mode (21250 Hz). The three vectors are filled together and share an
    // index.
    if (p.freq * kRatio[m] >= rate * 0.45) continue;
    osc.emplace_back(p.freq * kRatio[m], rate);
    amp.push_back(kAmp[m]);
    // Factor per sample that brings the mode down to 1/e after its own share of the decay.
    fall.push_back(std::exp(-1.0 / (p.decay * kDecay[m] * rate)));
  }
  double hp = 0, prev = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / rate;
    double v = 0;
    for (size_t m = 0; m < osc.size(); ++m) {
      v += amp[m] * osc[m].Next();
      amp[m] *= fall[m];
    }
    // The tap: a few milliseconds of bright noise.
    double noise = rnd.Next();
    // A one-pole high-pass takes the low end out of the tap, leaving the body to the modes.
    hp = 0.6 * (hp + noise - prev);
    prev = noise;
    v += p.bright * 0.5 * hp * std::exp(-t / 0.003);
    out[i] = static_cast<float>(v);
  }
  // The attack is only half a millisecond, as a longer one would swallow the tap.
  Edges(out, rate, 0.0005, std::min(0.05, len * 0.3));
  return out;
}

std::vector<float> RenderChime(const NoteParams& p, int rate) {
  double len = p.length > 0 ? p.length : p.decay * 4.0;
  std::vector<float> out(Samples(len, rate));
  static const double kRatio[] = {1.0, 2.0, 3.01, 4.17, 5.43};
  static const double kAmp[] = {1.0, 0.45, 0.22, 0.12, 0.07};
  static const double kDecay[] = {1.0, 0.7, 0.5, 0.35, 0.25};
  std::vector<Osc> osc;
  std::vector<double> amp, fall;
  for (int m = 0; m < 5; ++m) {
    if (p.freq * kRatio[m] >= rate * 0.45) continue;
    osc.emplace_back(p.freq * kRatio[m], rate);
    // Brightness scales the upper partials only: 0 leaves a plain sine, 0.5 the table's levels, 1
    // twice those.
    amp.push_back(kAmp[m] * (m == 0 ? 1.0 : p.bright * 2.0));
    fall.push_back(std::exp(-1.0 / (p.decay * kDecay[m] * rate)));
  }
  for (float& o : out) {
    double v = 0;
    for (size_t m = 0; m < osc.size(); ++m) {
      v += amp[m] * osc[m].Next();
      amp[m] *= fall[m];
    }
    o = static_cast<float>(v);
  }
  Edges(out, rate, 0.003, std::min(0.3, len * 0.3));
  return out;
}

std::vector<float> RenderWhoosh(const NoteParams& p, int rate) {
  double len = p.length > 0 ? p.length : 0.4;
  std::vector<float> out(Samples(len, rate));
  SynthRandom rnd(p.seed);
  // Without an end frequency the band stays where it is.
  double f1 = p.freqEnd > 0 ? p.freqEnd : p.freq;
  double low = 0, band = 0;
  // Resonance runs from 0.8 at full brightness to 2.8 at none, so a dull whoosh is also a narrower
  // one.
  double q = 0.8 + 2.0 * (1.0 - std::clamp(p.bright, 0.0, 1.0));
  for (size_t i = 0; i < out.size(); ++i) {
    double x = static_cast<double>(i) / out.size();
    // The sweep is even in pitch, not in Hz: from 400 to 1600 it passes 800 halfway. The start
    // frequency must be above zero, as it divides here.
    double fc = p.freq * std::pow(f1 / p.freq, x);
    double f = 2.0 * std::sin(kPi * std::min(fc, rate * 0.2) / rate);
    // State-variable filter, band-pass output.
    double in = rnd.Next();
    low += f * band;
    double high = in - low - band / q;
    band += f * high;
    // The squared sine rises from zero and returns to it, so this renderer needs no Edges call.
    double env = std::pow(std::sin(kPi * x), 2.0);
    out[i] = static_cast<float>(band * env);
  }
  return out;
}

std::vector<float> RenderSnap(const NoteParams& p, int rate) {
  double len = p.length > 0 ? p.length : p.decay * 7.0;
  std::vector<float> out(Samples(len, rate));
  SynthRandom rnd(p.seed);
  // A one-pole low-pass sets the colour; a one-pole high-pass keeps rumble out of the crack.
  const double bright = std::clamp(p.bright, 0.0, 1.0);
  // Even steps in pitch: brightness 0.5 gives 3000 Hz.
  const double cutoff = 600.0 * std::pow(25.0, bright);  // 600 Hz .. 15 kHz
  const double a = 1.0 - std::exp(-2.0 * kPi * std::min(cutoff, rate * 0.45) / rate);
  const double hpPole = std::exp(-2.0 * kPi * 150.0 / rate);
  double lp = 0, hp = 0, prevLp = 0;
  // The decay is held to at least 1 ms, which keeps the division valid when a length is given with
  // no decay.
  double env = 1, fall = std::exp(-1.0 / (std::max(0.001, p.decay) * rate));
  for (float& o : out) {
    lp += a * (rnd.Next() - lp);
    hp = hpPole * (hp + lp - prevLp);
    prevLp = lp;
    o = static_cast<float>(hp * env);
    env *= fall;
  }
  Edges(out, rate, 0.0003, std::min(0.02, len * 0.3));
  return out;
}

std::vector<float> RenderThump(const NoteParams& p, int rate) {
  double len = p.length > 0 ? p.length : p.decay * 6.0;
  std::vector<float> out(Samples(len, rate));
  const double f0 = p.freq, f1 = p.freqEnd > 0 ? p.freqEnd : p.freq / 2.5;
  const double glide = std::max(0.005, p.decay * 0.5);
  double phase = 0, env = 1, fall = std::exp(-1.0 / (std::max(0.001, p.decay) * rate));
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    // The pitch falls exponentially, twice as fast as the level, so the drop is heard before the
    // sound is gone.
    const double f = f1 + (f0 - f1) * std::exp(-t / glide);
    // The phase is summed step by step because the frequency changes; sin(2 * pi * f * t) would
    // give a wrong pitch during the fall.
    phase += 2 * kPi * f / rate;
    // A touch of the second harmonic gives the thump a body on small speakers.
    const double v = std::sin(phase) + 0.25 * std::clamp(p.bright, 0.0, 1.0) * std::sin(2 * phase);
    out[i] = static_cast<float>(v * env);
    env *= fall;
  }
  Edges(out, rate, 0.001, std::min(0.03, len * 0.3));
  return out;
}

std::vector<float> RenderTone(const NoteParams& p, int rate) {
  double len = p.length > 0 ? p.length : 0.3;
  std::vector<float> out(Samples(len, rate));
  Osc a(p.freq, rate), b(2 * p.freq, rate);
  double env = 1, fall = std::exp(-1.0 / (p.decay * rate));
  for (float& o : out) {
    o = static_cast<float>((a.Next() + 0.2 * p.bright * b.Next()) * env);
    env *= fall;
  }
  Edges(out, rate, 0.006, std::min(0.08, len * 0.4));
  return out;
}

std::vector<float> RenderPad(const NoteParams& p, int rate) {
  double len = p.length > 0 ? p.length : 2.0;
  std::vector<float> out(Samples(len, rate));
  static const double kDetune[] = {0.997, 1.0, 1.003};
  std::vector<Osc> fund, oct;
  // Three voices 0.3 % apart beat slowly: at 440 Hz the neighbours differ by 1.32 Hz.
  for (double d : kDetune) {
    fund.emplace_back(p.freq * d, rate);
    oct.emplace_back(2 * p.freq * d, rate);
  }
  for (float& o : out) {
    double v = 0;
    for (size_t k = 0; k < fund.size(); ++k) v += fund[k].Next() + 0.15 * p.bright * oct[k].Next();
    o = static_cast<float>(v / 3.0);
  }
  // Here decay is the time of the swell at each end, not a fall in level. The 45 % limit keeps
  // rise and fall from overlapping.
  double swell = std::min(len * 0.45, std::max(0.05, p.decay));
  Edges(out, rate, swell, swell);
  return out;
}

std::vector<float> RenderNote(const std::string& instrument, const NoteParams& p, int rate) {
  if (instrument == "pluck") return RenderPluck(p, rate);
  if (instrument == "wood") return RenderWood(p, rate);
  if (instrument == "chime") return RenderChime(p, rate);
  if (instrument == "whoosh") return RenderWhoosh(p, rate);
  if (instrument == "snap") return RenderSnap(p, rate);
  if (instrument == "thump") return RenderThump(p, rate);
  if (instrument == "tone") return RenderTone(p, rate);
  if (instrument == "pad") return RenderPad(p, rate);
  return {};
}

double NoteFrequency(const std::string& text) {
  if (text.empty()) return 0;
  if ((text[0] >= '0' && text[0] <= '9') || text[0] == '.') return std::atof(text.c_str());
  // Semitones above C, since octave numbers change at C, not at A.
  static const int kSemis[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  // Clearing this bit folds lower case to upper. The flat sign is looked for only from the second
  // character, so "bb3" reads as B flat.
  char letter = static_cast<char>(text[0] & ~0x20);
  if (letter < 'A' || letter > 'G') return 0;
  int semi = kSemis[letter - 'A'];
  size_t i = 1;
  if (i < text.size() && text[i] == '#')
    semi++, i++;
  else if (i < text.size() && text[i] == 'b')
    semi--, i++;
  // A note without an octave is not accepted.
  if (i >= text.size()) return 0;
  int octave = std::atoi(text.c_str() + i);
  // MIDI numbering, where A4 is 69: C#5 gives 6 * 12 + 1 = 73, about 554 Hz.
  int midi = (octave + 1) * 12 + semi;
  return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

}  // namespace assetc
