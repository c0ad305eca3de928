/*
 * Measures sounds held as float samples and checks them against limits. Loudness rests on RmsDb,
 * silence on a row of short windows marked silent or not, and tone on Spectrum. DescribeSound puts
 * the measurements on one line, while SoundFaults returns a message for each broken rule, with the
 * role deciding which rules apply. Samples are interleaved, so channel c of frame f is samples[f *
 * channels + c]. Nothing is remembered between calls.
 */
#include "tools/assetc/sound/analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "snd/sound_file.h"

namespace assetc {

namespace {

constexpr double kPi = 3.14159265358979323846;

// At least one frame, because callers step through the sound by this amount and a step of 0 would
// not end. 0.01 s at 44100 Hz is 441 frames.
size_t WindowFrames(const Pcm& pcm, double seconds) {
  return std::max<size_t>(1, static_cast<size_t>(std::lround(seconds * pcm.rate)));
}

// Whether each 10 ms window is silent.
std::vector<bool> SilentWindows(const Pcm& pcm, double silenceDb) {
  std::vector<bool> silent;
  for (double db : WindowRmsDb(pcm)) silent.push_back(db < silenceDb);
  return silent;
}

}  // namespace

Pcm PcmFrom16(const std::vector<int16_t>& samples, int channels, int rate) {
  Pcm p;
  p.channels = channels;
  p.rate = rate;
  p.samples.reserve(samples.size());
  // Dividing by 32768 maps -32768 to exactly -1, while the highest value, 32767, stays just under
  // 1.
  for (int16_t s : samples) p.samples.push_back(static_cast<float>(s / 32768.0));
  return p;
}

// Full scale is 0 dB and half of it about -6. The floor of -200 is what 1e-10 would give, so zero
// needs no infinity and levels can still be subtracted.
double Db(double amplitude) {
  return amplitude > 1e-10 ? 20.0 * std::log10(amplitude) : -200.0;
}

double PeakDb(const Pcm& pcm) {
  float peak = 0;
  for (float s : pcm.samples) peak = std::max(peak, std::fabs(s));
  return Db(peak);
}

double RmsDb(const Pcm& pcm, size_t first, size_t frames) {
  size_t n = pcm.Frames();
  // first is limited before frames; the other way round n - first could wrap below zero. A range
  // past the end is empty and returns the floor.
  first = std::min(first, n);
  frames = std::min(frames, n - first);
  if (frames == 0) return Db(0);
  double sum = 0;
  const size_t ch = static_cast<size_t>(pcm.channels);
  for (size_t i = first * ch; i < (first + frames) * ch; ++i)
    sum += static_cast<double>(pcm.samples[i]) * pcm.samples[i];
  // Averages over all channels together, so one silent channel of two lowers the result by about 3
  // dB.
  return Db(std::sqrt(sum / static_cast<double>(frames * ch)));
}

std::vector<double> WindowRmsDb(const Pcm& pcm, double seconds) {
  std::vector<double> out;
  const size_t w = WindowFrames(pcm, seconds);
  // The last window may be shorter; RmsDb cuts it and averages over the frames that are there.
  for (size_t f = 0; f < pcm.Frames(); f += w) out.push_back(RmsDb(pcm, f, w));
  return out;
}

double LoudestDb(const Pcm& pcm, double seconds) {
  const size_t w = WindowFrames(pcm, seconds);
  const size_t hop = std::max<size_t>(1, w / 4);
  double best = Db(0);
  // Windows overlap by about three quarters, so a short burst is not split between two of them
  // unseen. The f == 0 test lets a sound shorter than one window be measured once.
  for (size_t f = 0; f == 0 || f + w <= pcm.Frames(); f += hop)
    best = std::max(best, RmsDb(pcm, f, w));
  return best;
}

double TrailingSilence(const Pcm& pcm, double silenceDb) {
  // A sound that is silent throughout has an audible length of 0, so its whole length is returned.
  return pcm.Seconds() - AudibleLength(pcm, silenceDb);
}

double AudibleLength(const Pcm& pcm, double silenceDb) {
  std::vector<bool> silent = SilentWindows(pcm, silenceDb);
  const size_t w = WindowFrames(pcm, kWindowSeconds);
  // Walks back to the last window that is not silent and returns its end, held to the sound's
  // length because that window may be a partial one.
  for (size_t i = silent.size(); i-- > 0;)
    if (!silent[i]) return static_cast<double>(std::min(pcm.Frames(), (i + 1) * w)) / pcm.rate;
  return 0;
}

double LeadingSilence(const Pcm& pcm, double silenceDb) {
  std::vector<bool> silent = SilentWindows(pcm, silenceDb);
  const size_t w = WindowFrames(pcm, kWindowSeconds);
  for (size_t i = 0; i < silent.size(); ++i)
    if (!silent[i]) return static_cast<double>(i * w) / pcm.rate;
  // No window was loud enough, so the whole sound counts as leading silence.
  return pcm.Seconds();
}

double LongestSilence(const Pcm& pcm, bool looped, double silenceDb) {
  std::vector<bool> silent = SilentWindows(pcm, silenceDb);
  // Also catches a sound without windows, which keeps the % below from dividing by zero, and one
  // of pure silence, whose run would be counted twice over two laps.
  if (std::all_of(silent.begin(), silent.end(), [](bool s) { return s; })) return pcm.Seconds();
  size_t longest = 0, run = 0;
  // Looped: go round twice, so a run across the end continues into the start.
  const size_t laps = looped ? 2 : 1;
  for (size_t k = 0; k < silent.size() * laps; ++k) {
    // With two silent windows at the start and three at the end, the second lap finds a run of
    // five.
    run = silent[k % silent.size()] ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return static_cast<double>(longest * WindowFrames(pcm, kWindowSeconds)) / pcm.rate;
}

Seam MeasureSeam(const Pcm& pcm, double windowSeconds) {
  Seam seam;
  const size_t n = pcm.Frames(), ch = static_cast<size_t>(pcm.channels);
  // With fewer than two frames there is no step to measure, so the Seam stays at its defaults.
  if (n < 2) return seam;
  const size_t w = std::min(n, WindowFrames(pcm, windowSeconds));
  // Positive when the start is louder than the end.
  seam.levelStepDb = RmsDb(pcm, 0, w) - RmsDb(pcm, n - w, w);
  for (size_t c = 0; c < ch; ++c) {
    std::vector<float> steps(n - 1);
    for (size_t i = 0; i + 1 < n; ++i)
      steps[i] = std::fabs(pcm.samples[(i + 1) * ch + c] - pcm.samples[i * ch + c]);
    // Takes the 99th percentile rather than the largest step, so a few clicks do not raise what
    // counts as ordinary: of 1000 steps it is the one at index 990. nth_element reorders steps,
    // which is not used again.
    auto at = steps.begin() + static_cast<std::ptrdiff_t>(steps.size() * 99 / 100);
    std::nth_element(steps.begin(), at, steps.end());
    seam.ordinaryStep = std::max(seam.ordinaryStep, static_cast<double>(*at));
    // The step from the last frame back to the first, as heard when the sound repeats. Both
    // figures keep the worst channel.
    seam.wrapStep =
        std::max(seam.wrapStep,
                 static_cast<double>(std::fabs(pcm.samples[c] - pcm.samples[(n - 1) * ch + c])));
  }
  return seam;
}

double LevelStepQuantile(const Pcm& pcm, double windowSeconds, double quantile) {
  const size_t w = WindowFrames(pcm, windowSeconds);
  std::vector<double> steps;
  // Compares each whole window with the one before it; a short rest at the end is left out. Rises
  // are positive and falls negative, so a low quantile finds the sharpest drops.
  for (size_t f = w; f + w <= pcm.Frames(); f += w)
    steps.push_back(RmsDb(pcm, f, w) - RmsDb(pcm, f - w, w));
  if (steps.empty()) return 0;
  std::sort(steps.begin(), steps.end());
  size_t i =
      static_cast<size_t>(std::clamp(quantile, 0.0, 1.0) * static_cast<double>(steps.size() - 1));
  return steps[i];
}

std::vector<double> Spectrum(const Pcm& pcm, double start, double seconds, double* binHz) {
  const size_t ch = static_cast<size_t>(pcm.channels);
  // A negative start counts as 0, and one past the end leaves n at 0.
  const size_t first = std::min(pcm.Frames(), static_cast<size_t>(std::max(0.0, start) * pcm.rate));
  const size_t n = std::min(pcm.Frames() - first, WindowFrames(pcm, seconds));
  // Set even when the result is empty. 0.03 s at 44100 Hz is 1323 frames, so the bins lie about
  // 33.3 Hz apart.
  if (binHz) *binHz = n ? static_cast<double>(pcm.rate) / static_cast<double>(n) : 0;
  if (n < 8) return {};
  std::vector<double> x(n);
  for (size_t i = 0; i < n; ++i) {
    double v = 0;
    for (size_t c = 0; c < ch; ++c) v += pcm.samples[(first + i) * ch + c];
    // A Hann window fades both ends to zero, so the cut edges do not smear energy over all bins.
    // The channels are summed, not averaged.
    x[i] =
        v * (0.5 - 0.5 * std::cos(2 * kPi * static_cast<double>(i) / static_cast<double>(n - 1)));
  }
  // A plain DFT: the windows measured are a few thousand samples at most.
  std::vector<double> mags(n / 2, 0.0);
  // Bin 0, the constant offset, is left at 0, and bins above half would only mirror these.
  for (size_t k = 1; k < n / 2; ++k) {
    double re = 0, im = 0;
    const double step = 2 * kPi * static_cast<double>(k) / static_cast<double>(n);
    const double c = std::cos(step), s = std::sin(step);
    double cr = 1, ci = 0;
    for (size_t i = 0; i < n; ++i) {
      re += x[i] * cr;
      im -= x[i] * ci;
      // Turns the point (cr, ci) by one step per sample, which replaces a sine and cosine call for
      // each. nr holds the new value because the next line still needs the old cr.
      const double nr = cr * c - ci * s;
      ci = cr * s + ci * c;
      cr = nr;
    }
    mags[k] = std::sqrt(re * re + im * im);
  }
  return mags;
}

// The mean frequency weighted by magnitude: equal peaks at 100 and 300 Hz give 200. Silence and
// windows too short for Spectrum give 0.
double SpectralCentroid(const Pcm& pcm, double start, double seconds) {
  double bin = 0;
  std::vector<double> mags = Spectrum(pcm, start, seconds, &bin);
  double weighted = 0, total = 0;
  for (size_t k = 0; k < mags.size(); ++k) {
    weighted += mags[k] * static_cast<double>(k) * bin;
    total += mags[k];
  }
  return total > 0 ? weighted / total : 0;
}

// A share from 0 to 1, taken from squared magnitudes. A bin lying exactly at hz is not counted as
// below.
double EnergyBelow(const Pcm& pcm, double start, double seconds, double hz) {
  double bin = 0;
  std::vector<double> mags = Spectrum(pcm, start, seconds, &bin);
  double low = 0, total = 0;
  for (size_t k = 0; k < mags.size(); ++k) {
    const double e = mags[k] * mags[k];
    total += e;
    if (static_cast<double>(k) * bin < hz) low += e;
  }
  return total > 0 ? low / total : 0;
}

double BandLevelDb(const Pcm& pcm, double start, double seconds, double loHz, double hiHz) {
  double bin = 0;
  std::vector<double> mags = Spectrum(pcm, start, seconds, &bin);
  double e = 0;
  for (size_t k = 0; k < mags.size(); ++k) {
    const double f = static_cast<double>(k) * bin;
    // The lower edge is included and the upper is not, so bands that meet share no bin.
    if (f >= loHz && f < hiHz) e += mags[k] * mags[k];
  }
  // Spectrum's magnitudes grow with the window's length; dividing by it makes levels from
  // different lengths comparable.
  const double n = static_cast<double>(mags.size() * 2);
  return n > 0 ? Db(std::sqrt(e) / n) : Db(0);
}

double ZeroCrossingRate(const Pcm& pcm, double start, double seconds) {
  const size_t ch = static_cast<size_t>(pcm.channels);
  const size_t first = std::min(pcm.Frames(), static_cast<size_t>(std::max(0.0, start) * pcm.rate));
  const size_t n = std::min(pcm.Frames() - first, WindowFrames(pcm, seconds));
  if (n < 2) return 0;
  size_t crossings = 0;
  for (size_t i = first + 1; i < first + n; ++i)
    if ((pcm.samples[i * ch] >= 0) != (pcm.samples[(i - 1) * ch] >= 0)) ++crossings;
  return static_cast<double>(crossings) * pcm.rate / static_cast<double>(n - 1);
}

double TimeToPeak(const Pcm& pcm) {
  size_t best = 0;
  for (size_t i = 1; i < pcm.samples.size(); ++i)
    if (std::fabs(pcm.samples[i]) > std::fabs(pcm.samples[best])) best = i;
  return static_cast<double>(best / static_cast<size_t>(std::max(1, pcm.channels))) / pcm.rate;
}

std::string DescribeSound(const std::string& name, const Pcm& pcm, bool looped, double volumeDb) {
  char line[320];
  // The loudest window plus the volume in dB, so sounds played at different volumes can be
  // compared.
  const double played = LoudestDb(pcm) + volumeDb;
  const Seam seam = MeasureSeam(pcm, 0.05);
  char ending[96];
  if (looped)
    std::snprintf(ending, sizeof ending, "gap %4.0f ms  seam %+5.1f dB jump %.3f/%.3f",
                  1000 * LongestSilence(pcm, true), seam.levelStepDb, seam.wrapStep,
                  seam.ordinaryStep);
  else
    std::snprintf(ending, sizeof ending, "tail %4.0f ms", 1000 * TrailingSilence(pcm));
  std::snprintf(line, sizeof line,
                "%-20s %6.0f ms  peak %6.1f  loud %6.1f  played %6.1f dBFS  attack %5.1f ms  "
                "centroid %5.0f Hz  zcr %5.0f/s  %s",
                name.c_str(), 1000 * pcm.Seconds(), PeakDb(pcm), LoudestDb(pcm), played,
                1000 * TimeToPeak(pcm), SpectralCentroid(pcm, 0, 0.03),
                ZeroCrossingRate(pcm, 0, 0.03), ending);
  return line;
}

std::vector<std::string> SoundFaults(const std::string& name, const Pcm& pcm, SoundRole role,
                                     const SoundRules& rules) {
  std::vector<std::string> faults;
  auto fault = [&](const char* format, double a, double b) {
    char text[200];
    std::snprintf(text, sizeof text, format, a, b);
    faults.push_back(name + ": " + text);
  };
  // Stops here, as the measurements below mean nothing for an empty sound.
  if (pcm.Frames() == 0) {
    faults.push_back(name + ": no samples");
    return faults;
  }
  const double peak = PeakDb(pcm);
  if (peak > rules.maxPeakDb)
    fault("peaks at %.2f dBFS, above %.2f (clipping)", peak, rules.maxPeakDb);
  if (peak < rules.minPeakDb)
    fault("peaks at %.1f dBFS, below %.1f (nearly silent)", peak, rules.minPeakDb);
  const bool looped = role == SoundRole::kLoopedEffect || role == SoundRole::kMusic;
  if (looped) {
    const double gap = LongestSilence(pcm, true);
    if (gap > rules.maxLoopGap)
      fault("falls silent for %.0f ms as it loops (at most %.0f)", 1000 * gap,
            1000 * rules.maxLoopGap);
    const Seam seam = MeasureSeam(pcm, rules.seamWindow);
    // The limit is a multiple of the sound's own ordinary step, so a noisy sound may jump further
    // than a smooth one.
    if (seam.wrapStep > rules.maxSeamJump * seam.ordinaryStep)
      fault("jumps by %.4f at the loop seam, far more than its ordinary sample step %.4f",
            seam.wrapStep, seam.ordinaryStep);
    if (role == SoundRole::kMusic && std::fabs(seam.levelStepDb) > rules.maxSeamStepDb)
      fault("steps by %+.1f dB at the loop seam (at most %.1f)", seam.levelStepDb,
            rules.maxSeamStepDb);
    // Looped sounds skip the checks below: silence at their ends has already been measured as one
    // gap across the seam.
    return faults;
  }
  const double tail = TrailingSilence(pcm);
  if (tail > rules.maxTrailingSilence)
    fault("ends in %.0f ms of silence (at most %.0f)", 1000 * tail,
          1000 * rules.maxTrailingSilence);
  const double lead = LeadingSilence(pcm);
  if (lead > rules.maxLeadingSilence)
    fault("starts after %.0f ms of silence (at most %.0f)", 1000 * lead,
          1000 * rules.maxLeadingSilence);
  const double heard = AudibleLength(pcm);
  // Reaching the limit exactly is already too long, unlike the limits above, which must be
  // exceeded.
  if (role == SoundRole::kClick && heard >= rules.maxClickLength)
    fault("is heard for %.0f ms, long for a click (under %.0f)", 1000 * heard,
          1000 * rules.maxClickLength);
  return faults;
}

std::set<std::string> ClickSounds(const std::string& dataDir) {
  // These names count as clicks whatever the .ini files say, and they are the whole result when
  // the folder cannot be opened.
  std::set<std::string> clicks = {"ButtonPress", "menu_toggle", "cursor_move", "roll_out"};
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(dataDir, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (it->path().extension() != ".ini") continue;
    std::ifstream in(it->path());
    std::string line;
    while (std::getline(in, line)) {
      size_t eq = line.find('=');
      if (eq == std::string::npos) continue;
      auto trim = [](std::string t) {
        size_t a = t.find_first_not_of(" \t\r"), b = t.find_last_not_of(" \t\r");
        return a == std::string::npos ? std::string() : t.substr(a, b - a + 1);
      };
      std::string key = trim(line.substr(0, eq)), value = trim(line.substr(eq + 1));
      // Section headers are not looked at; the two keys count wherever they stand in a file, and
      // their case must match.
      if ((key == "sndNormalActive" || key == "sndActivePress") && !value.empty())
        clicks.insert(value);
    }
  }
  return clicks;
}

SoundRole RoleOf(const std::string& section, const std::string& file, bool looped,
                 const std::set<std::string>& clicks) {
  // The size test keeps size() - 4 from wrapping for very short names. The ending is compared with
  // its case, so .OGG does not match.
  const bool ogg = file.size() >= 4 && file.compare(file.size() - 4, 4, ".ogg") == 0;
  if (looped) return ogg ? SoundRole::kMusic : SoundRole::kLoopedEffect;
  // One-shot sounds are looked up by section name, not by file name.
  return clicks.count(section) ? SoundRole::kClick : SoundRole::kEffect;
}

bool ReadSoundFile(const std::string& file, Pcm& out, std::string& error) {
  std::unique_ptr<CFileSND> reader = CreateReader(file.c_str());
  if (!reader) {
    error = file + ": not a sound file name";
    return false;
  }
  if (reader->Open(file.c_str()) != 0) {
    error = file + ": cannot be read";
    return false;
  }
  // Has to come before the read, because the sample count below assumes two bytes per sample.
  if (reader->format.bitsPerSample != 16 || reader->format.channels < 1) {
    error = file + ": not 16-bit PCM";
    return false;
  }
  std::vector<int16_t> samples(reader->dataSize / 2);
  const uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
  // A file that ends early is refused rather than padded with zeros; out is left alone on every
  // failure.
  if (reader->Read(samples.data(), bytes, false) != bytes) {
    error = file + ": shorter than it says";
    return false;
  }
  out = PcmFrom16(samples, reader->format.channels, static_cast<int>(reader->format.samplesPerSec));
  return true;
}

}  // namespace assetc
