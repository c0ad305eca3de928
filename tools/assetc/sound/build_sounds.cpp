#include "tools/assetc/sound/build_sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tools/assetc/sound/audio_write.h"
#include "tools/assetc/sound/synth.h"

namespace fs = std::filesystem;

namespace assetc {
namespace {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

// "word key=value key=value ..." -> the word and the pairs.
struct Params {
  std::string word;
  std::map<std::string, std::string> values;
  double Num(const std::string& key, double fallback) const {
    auto it = values.find(key);
    if (it == values.end()) return fallback;
    double f = NoteFrequency(it->second);
    return key == "freq" || key == "to" ? f : std::atof(it->second.c_str());
  }
};

Params ParseParams(const std::string& text) {
  Params s;
  std::istringstream in(text);
  std::string tok;
  while (in >> tok) {
    size_t eq = tok.find('=');
    if (eq == std::string::npos) {
      if (s.word.empty()) s.word = tok;
    } else {
      s.values[tok.substr(0, eq)] = tok.substr(eq + 1);
    }
  }
  return s;
}

// One section of a parameter file: its plain keys, and its "layer" lines in order.
struct Section {
  std::string name;
  std::map<std::string, std::string> keys;
  std::vector<std::string> layers;
  double Num(const std::string& key, double fallback) const {
    auto it = keys.find(key);
    return it == keys.end() ? fallback : std::atof(it->second.c_str());
  }
  std::string Str(const std::string& key) const {
    auto it = keys.find(key);
    return it == keys.end() ? "" : it->second;
  }
};

bool ReadSections(const fs::path& file, std::vector<Section>& out, std::string& error) {
  std::ifstream in(file);
  if (!in) {
    error = "cannot read " + file.string();
    return false;
  }
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // Comments start a line or follow a blank ("F#4" is a note, not a comment).
    line = Trim(line);
    if (!line.empty() && line[0] == '#') continue;
    for (size_t i = 1; i < line.size(); ++i)
      if (line[i] == '#' && (line[i - 1] == ' ' || line[i - 1] == '\t')) {
        line = Trim(line.substr(0, i));
        break;
      }
    if (line.empty()) continue;
    if (line.front() == '[' && line.back() == ']') {
      out.push_back({Trim(line.substr(1, line.size() - 2)), {}, {}});
      continue;
    }
    size_t eq = line.find('=');
    if (eq == std::string::npos) {
      error = file.string() + ":" + std::to_string(number) + ": expected key = value";
      return false;
    }
    if (out.empty()) out.push_back({"", {}, {}});
    std::string key = Trim(line.substr(0, eq)), value = Trim(line.substr(eq + 1));
    if (key == "layer") {
      out.back().layers.push_back(value);
    } else {
      out.back().keys[key] = value;
    }
  }
  return true;
}

NoteParams NoteFrom(const Params& s, uint32_t seed) {
  NoteParams p;
  p.freq = s.Num("freq", 440.0);
  p.freqEnd = s.Num("to", 0.0);
  p.decay = s.Num("decay", 0.5);
  p.length = s.Num("length", 0.0);
  p.bright = s.Num("bright", 0.5);
  p.seed = static_cast<uint32_t>(s.Num("seed", seed));
  return p;
}

// Adds a mono note into an interleaved buffer at `start`, panned; past the end it either
// wraps to the beginning (loops) or is cut.
void Place(std::vector<float>& out, int channels, const std::vector<float>& note, size_t start,
           double gain, double pan, bool wrap) {
  size_t frames = out.size() / static_cast<size_t>(channels);
  if (frames == 0) return;
  double gl = gain * std::min(1.0, 1.0 - pan), gr = gain * std::min(1.0, 1.0 + pan);
  for (size_t i = 0; i < note.size(); ++i) {
    size_t f = start + i;
    if (f >= frames) {
      if (!wrap) break;
      f %= frames;
    }
    if (channels == 1) {
      out[f] += static_cast<float>(note[i] * gain);
    } else {
      out[2 * f] += static_cast<float>(note[i] * gl);
      out[2 * f + 1] += static_cast<float>(note[i] * gr);
    }
  }
}

void Normalise(std::vector<float>& v, double peakDb) {
  float peak = 0;
  for (float s : v) peak = std::max(peak, std::fabs(s));
  if (peak <= 0) return;
  float g = static_cast<float>(std::pow(10.0, peakDb / 20.0) / peak);
  for (float& s : v) s *= g;
}

// A sound played once ends where it is last heard: the near-silence its notes ring down into
// is cut (below -54 dBFS, after normalising), with a short fade so that the cut is no click.
void TrimTail(std::vector<float>& v) {
  const float floor = static_cast<float>(std::pow(10.0, -54.0 / 20.0));
  size_t last = v.size();
  while (last > 0 && std::fabs(v[last - 1]) < floor) --last;
  const size_t end = std::min(v.size(), last + static_cast<size_t>(0.010 * kRate));
  const size_t fade = std::min(end, static_cast<size_t>(0.015 * kRate));
  for (size_t i = 0; i < fade; ++i)
    v[end - 1 - i] *= static_cast<float>(std::sin(0.5 * kPi * static_cast<double>(i) / fade));
  v.resize(end);
}

// The program that makes the sounds counts as one of their sources: a changed synthesiser
// rebuilds them.
fs::file_time_type ProgramTime() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return fs::file_time_type::min();
  auto t = fs::last_write_time(self, ec);
  return ec ? fs::file_time_type::min() : t;
}

bool UpToDate(const fs::path& out, const fs::path& source, bool force) {
  if (force) return false;
  std::error_code ec;
  auto to = fs::last_write_time(out, ec);
  if (ec) return false;
  auto ts = fs::last_write_time(source, ec);
  return !ec && to > ts && to > ProgramTime();
}

// ---- Effects --------------------------------------------------------------------------

bool BuildEffect(const Section& sec, const fs::path& out, std::string& error) {
  bool loop = sec.Num("loop", 0) != 0;
  std::vector<std::pair<std::vector<float>, Params>> notes;
  double end = 0;
  uint32_t seed = 1;
  for (const std::string& text : sec.layers) {
    Params s = ParseParams(text);
    std::vector<float> note = RenderNote(s.word, NoteFrom(s, seed++), kRate);
    if (note.empty() && s.word != "rest") {
      error = "effect " + sec.name + ": unknown instrument '" + s.word + "'";
      return false;
    }
    end = std::max(end, s.Num("start", 0) + static_cast<double>(note.size()) / kRate);
    notes.emplace_back(std::move(note), std::move(s));
  }
  double length = sec.Num("length", end);
  std::vector<float> mix(static_cast<size_t>(length * kRate));
  for (auto& [note, s] : notes)
    Place(mix, 1, note, static_cast<size_t>(s.Num("start", 0) * kRate), s.Num("gain", 1), 0, loop);
  Normalise(mix, sec.Num("level", -3.0));
  if (!loop) TrimTail(mix);
  if (!WriteWav16(out, mix, 1, kRate)) {
    error = "cannot write " + out.string();
    return false;
  }
  return true;
}

// ---- Music ----------------------------------------------------------------------------

// RMS of `n` stereo frames from `first`, wrapping round the end.
double LoopRms(const std::vector<float>& mix, size_t first, size_t n) {
  const size_t frames = mix.size() / 2;
  double sum = 0;
  for (size_t i = 0; i < n; ++i) {
    const size_t f = (first + i) % frames;
    sum += mix[2 * f] * mix[2 * f] + mix[2 * f + 1] * mix[2 * f + 1];
  }
  return std::sqrt(sum / (2.0 * static_cast<double>(n))) + 1e-9;
}

// Turns a looping stereo mix so that it starts at the point of the last `search` frames
// where the level is the same just before and just after (50 ms either side, in 5 ms steps).
void RotateToSteadySeam(std::vector<float>& mix, size_t search) {
  const size_t frames = mix.size() / 2;
  const size_t side = static_cast<size_t>(0.05 * kRate), step = static_cast<size_t>(0.005 * kRate);
  if (frames < 4 * side || search >= frames) return;
  size_t best = 0;
  double bestStep = std::fabs(std::log(LoopRms(mix, 0, side) / LoopRms(mix, frames - side, side)));
  for (size_t at = frames - search; at < frames; at += step) {
    const double d = std::fabs(std::log(LoopRms(mix, at, side) / LoopRms(mix, at - side, side)));
    if (d < bestStep) bestStep = d, best = at;
  }
  std::rotate(mix.begin(), mix.begin() + static_cast<std::ptrdiff_t>(2 * best), mix.end());
}

struct Voice {
  std::string instrument;
  Params params;
  bool on = false;
};

std::vector<int> Numbers(const std::string& text) {
  std::vector<int> v;
  std::istringstream in(text);
  int n;
  while (in >> n) v.push_back(n);
  return v;
}

std::vector<std::string> Patterns(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream in(text);
  std::string p;
  while (std::getline(in, p, '|')) {
    p = Trim(p);
    if (!p.empty()) v.push_back(p);
  }
  return v;
}

double Midi(double midi) {
  return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}

// A calm generated piece: a pad holds each bar's chord, a low string plays its root, a
// plucked melody walks the pentatonic scale in phrases of four bars (A A' B A), and a
// chime marks phrase starts. Every note that rings past the end is wrapped to the start,
// and the echo runs round the loop as well, so the track loops without a seam.
bool BuildMusic(const fs::path& scoreFile, const fs::path& out, std::string& error) {
  std::vector<Section> secs;
  if (!ReadSections(scoreFile, secs, error)) return false;
  if (secs.empty()) {
    error = scoreFile.string() + ": empty score";
    return false;
  }
  const Section& sc = secs.front();
  double tempo = sc.Num("tempo", 72);
  int beats = std::max(1, static_cast<int>(sc.Num("beats", 4)));
  int bars = std::max(1, static_cast<int>(sc.Num("bars", 16)));
  double rootFreq = NoteFrequency(sc.Str("root"));
  if (rootFreq <= 0) rootFreq = NoteFrequency("D4");
  double root = 69.0 + 12.0 * std::log2(rootFreq / 440.0);
  std::vector<int> scale = Numbers(sc.Str("scale"));
  if (scale.empty()) scale = {0, 2, 4, 7, 9};
  std::vector<int> chords = Numbers(sc.Str("chords"));
  if (chords.empty()) chords = {0};
  std::vector<std::string> patterns = Patterns(sc.Str("patterns"));
  if (patterns.empty()) patterns = {"x...x...x...x..."};
  SynthRandom rnd(static_cast<uint32_t>(sc.Num("seed", 1)));

  auto voice = [&](const char* key) {
    Voice v;
    std::string t = sc.Str(key);
    if (t.empty()) return v;
    v.params = ParseParams(t);
    v.instrument = v.params.word;
    v.on = true;
    return v;
  };
  Voice melody = voice("melody"), bass = voice("bass"), pad = voice("pad"), chime = voice("chime");

  const double beat = 60.0 / tempo;
  const double barLen = beat * beats;
  const size_t frames = static_cast<size_t>(std::llround(barLen * bars * kRate));
  std::vector<float> mix(frames * 2);
  uint32_t noteSeed = 100;

  auto play = [&](const Voice& v, double midi, double at, double length) {
    if (!v.on) return;
    NoteParams p = NoteFrom(v.params, noteSeed++);
    p.freq = Midi(midi + 12.0 * v.params.Num("octave", 0));
    if (length > 0) p.length = length;
    std::vector<float> note = RenderNote(v.instrument, p, kRate);
    Place(mix, 2, note, static_cast<size_t>(at * kRate), v.params.Num("gain", 0.3),
          v.params.Num("pan", 0), true);
  };

  // The scale over three octaves from one below the root, as MIDI numbers.
  std::vector<double> steps;
  for (int o = -1; o <= 1; ++o)
    for (int s : scale) steps.push_back(root + 12 * o + s);
  auto nearestStep = [&](double midi) {
    size_t best = 0;
    for (size_t i = 1; i < steps.size(); ++i)
      if (std::fabs(steps[i] - midi) < std::fabs(steps[best] - midi)) best = i;
    return static_cast<int>(best);
  };

  // Four-bar phrases: A, a varied A, B, A again.
  struct Phrase {
    std::vector<std::pair<double, int>> notes;  // time in the phrase (beats), step index
  };
  auto makePhrase = [&]() {
    Phrase ph;
    int pos = nearestStep(root + 7);
    for (int b = 0; b < 4; ++b) {
      const std::string& pat = patterns[rnd.NextInt(static_cast<uint32_t>(patterns.size()))];
      double sub = static_cast<double>(beats) / pat.size();
      for (size_t i = 0; i < pat.size(); ++i) {
        if (pat[i] != 'x') continue;
        int move = static_cast<int>(rnd.NextInt(5)) - 2;
        pos = std::clamp(pos + move, 3, static_cast<int>(steps.size()) - 3);
        ph.notes.push_back({b * beats + i * sub, pos});
      }
    }
    return ph;
  };
  Phrase a = makePhrase(), b = makePhrase();
  Phrase a2 = a;
  for (size_t i = a2.notes.size() / 2; i < a2.notes.size(); ++i) {
    int move = static_cast<int>(rnd.NextInt(3)) - 1;
    a2.notes[i].second =
        std::clamp(a2.notes[i].second + move, 3, static_cast<int>(steps.size()) - 3);
  }
  const Phrase* order[] = {&a, &a2, &b, &a};

  for (int bar = 0; bar < bars; ++bar) {
    double t = bar * barLen;
    double chordRoot = root + chords[static_cast<size_t>(bar) % chords.size()];
    play(pad, chordRoot, t, barLen + beat);
    play(pad, chordRoot + 7, t, barLen + beat);
    play(pad, chordRoot + 16, t, barLen + beat);
    play(bass, chordRoot - 12, t, 0);
    if (beats >= 4) play(bass, chordRoot - 5, t + 2 * beat, 0);
    int every = std::max(1, static_cast<int>(chime.params.Num("every", 4)));
    if (bar % every == 0) play(chime, chordRoot + 24, t + 0.5 * beat, 0);
  }
  for (int start = 0; start < bars; start += 4) {
    const Phrase& ph = *order[(start / 4) % 4];
    for (auto& [when, step] : ph.notes) {
      double at = start * barLen + when * beat;
      if (at >= bars * barLen) continue;
      play(melody, steps[static_cast<size_t>(step)], at, 0);
    }
  }

  // Warmth: two one-pole low-passes take the edge off the string attacks. Like the echo
  // below, the filters run twice round the loop, so their state at the end feeds the start.
  double cutoff = sc.Num("cutoff", 6000);
  if (cutoff > 0 && cutoff < kRate / 2) {
    float a = static_cast<float>(1.0 - std::exp(-2.0 * kPi * cutoff / kRate));
    float s1[2] = {0, 0}, s2[2] = {0, 0};
    for (int lap = 0; lap < 2; ++lap) {
      std::vector<float> in = mix;
      for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < 2; ++c) {
          s1[c] += a * (in[2 * i + c] - s1[c]);
          s2[c] += a * (s1[c] - s2[c]);
          if (lap == 1) mix[2 * i + c] = s2[c];
        }
    }
  }

  // A soft ping-pong echo, run twice round the loop so that its end feeds its start.
  double fb = sc.Num("echo", 0.25);
  size_t d = static_cast<size_t>(beat * 0.75 * kRate);
  if (fb > 0 && d > 0 && d < frames) {
    std::vector<float> dry = mix;
    for (int lap = 0; lap < 2; ++lap)
      for (size_t i = 0; i < frames; ++i) {
        size_t j = (i + frames - d) % frames;
        mix[2 * i] = dry[2 * i] + static_cast<float>(fb) * mix[2 * j + 1];
        mix[2 * i + 1] = dry[2 * i + 1] + static_cast<float>(fb) * mix[2 * j];
      }
  }
  // The loop point: every bar line but the first has the ringing of the bar before beneath
  // its attacks, so a track that starts on its first downbeat swells where it loops. The
  // file starts instead at the steadiest moment of the last beat and a half before it
  // (everything above wraps round, so a turned loop is as seamless as the original); the
  // fade-in of a new track covers the short lead-in.
  RotateToSteadySeam(mix, static_cast<size_t>(1.5 * beat * kRate));
  Normalise(mix, sc.Num("level", -9.0));
  if (!WriteOggVorbis(out, mix, 2, kRate, static_cast<float>(sc.Num("quality", 0.3)))) {
    error = "cannot write " + out.string();
    return false;
  }
  return true;
}

}  // namespace
}  // namespace assetc

int BuildSounds(const fs::path& artDir, const fs::path& outDataDir, bool force) {
  using namespace assetc;
  fs::path src = artDir / "sounds";
  fs::path dst = outDataDir / "sounds";
  std::error_code ec;
  fs::create_directories(dst, ec);
  if (ec) {
    std::fprintf(stderr, "assetc-sound: cannot create %s\n", dst.c_str());
    return 1;
  }
  std::string error;
  fs::path effects = src / "effects.txt";
  std::vector<Section> secs;
  if (!ReadSections(effects, secs, error)) {
    std::fprintf(stderr, "assetc-sound: %s\n", error.c_str());
    return 1;
  }
  for (const Section& sec : secs) {
    if (sec.name.empty()) continue;
    fs::path out = dst / (sec.name + ".wav");
    if (UpToDate(out, effects, force)) continue;
    if (!BuildEffect(sec, out, error)) {
      std::fprintf(stderr, "assetc-sound: %s\n", error.c_str());
      return 1;
    }
  }
  // The music tracks take most of the time; each is built on a thread of its own.
  std::vector<fs::path> scores;
  for (auto it = fs::directory_iterator(src, ec); !ec && it != fs::directory_iterator();
       it.increment(ec))
    if (it->path().extension() == ".score") scores.push_back(it->path());
  std::sort(scores.begin(), scores.end());
  std::vector<std::string> errors(scores.size());
  std::vector<std::thread> workers;
  for (size_t i = 0; i < scores.size(); ++i) {
    fs::path out = dst / (scores[i].stem().string() + ".ogg");
    if (UpToDate(out, scores[i], force)) continue;
    workers.emplace_back([&, i, out] {
      std::string e;
      if (!BuildMusic(scores[i], out, e)) errors[i] = e.empty() ? "failed" : e;
    });
  }
  for (std::thread& t : workers) t.join();
  for (const std::string& e : errors) {
    if (e.empty()) continue;
    std::fprintf(stderr, "assetc-sound: %s\n", e.c_str());
    return 1;
  }
  return 0;
}
