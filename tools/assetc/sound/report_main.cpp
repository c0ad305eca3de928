// sound-report: measures every sound of a data tree's sound set, one line each, and lists
// the rules a sound breaks (exit 1 when any does).
//   sound-report [folder holding data/] [--detail NAME...]
//   sound-report [folder holding data/] --mix OUT.wav
// --detail adds, for the sounds named, the level of every 10 ms window of the first half
// second and the colour of the first 10 ms (centroid, zero crossings, share below 200 Hz).
// --mix plays a short scene of a level through the game's own sound library and mixer (the
// gameplay music at a new player's volumes, a match, a cascade, bonuses, the time warning,
// the win), writes the mixed output, and tells how far each effect stands above the music.
// "played" is the loudest 100 ms with the sound's "maxvolume" applied, as the game plays it.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "res/ini.h"
#include "snd/sound.h"
#include "snd/sound_device.h"
#include "tools/assetc/sound/analysis.h"
#include "tools/assetc/sound/audio_write.h"
#include "tools/assetc/sound/scene.h"

namespace {

void Detail(const assetc::Pcm& pcm) {
  std::vector<double> w = assetc::WindowRmsDb(pcm);
  std::printf("    10 ms windows (dBFS):");
  for (size_t i = 0; i < w.size() && i < 50; ++i)
    std::printf("%s%4.0f", i % 10 ? "" : "\n     ", w[i]);
  std::printf(
      "\n    first 10 ms: centroid %.0f Hz, zcr %.0f/s; first 100 ms: %.0f %% below 200 Hz\n",
      assetc::SpectralCentroid(pcm, 0, 0.01), assetc::ZeroCrossingRate(pcm, 0, 0.01),
      100 * assetc::EnergyBelow(pcm, 0, 0.1, 200));
}

int Mix(const char* outFile) {
  SoundDeviceOptions o;
  o.openOutput = false;
  o.serviceThread = false;
  o.deviceWithoutOutput = true;
  if (!sndInitWith(o)) {
    std::fprintf(stderr, "sound-report: no sound device\n");
    return 2;
  }
  LoadSoundSet("data/sounds/snd.ini");
  double seconds = 0;
  std::vector<assetc::Cue> cues = assetc::LevelScene(&seconds);
  // A new player's volumes.
  assetc::Pcm mix = assetc::RenderScene(IniGetStdString("data/sounds/snd.ini", "gameplay", "name"),
                                        cues, seconds, 1.0f, 0.7f);
  SoundShutdown();

  auto frame = [&](double t) { return static_cast<size_t>(t * mix.rate); };
  const double bed = assetc::RmsDb(mix, 0, frame(0.5));
  std::printf("music alone (first 0.5 s of the scene): %.1f dBFS RMS\n", bed);
  const std::string kMark[] = {"", "+", "-"};  // played once, loop started, loop stopped
  for (size_t i = 0; i < cues.size(); ++i) {
    // Each cue is measured until the next one (at most two seconds).
    const double to = std::min(cues[i].at + 2.0, i + 1 < cues.size() ? cues[i + 1].at : seconds);
    assetc::Pcm part;
    part.channels = 2;
    const size_t a = frame(cues[i].at), b = std::min(mix.Frames(), frame(to));
    part.samples.assign(mix.samples.begin() + static_cast<std::ptrdiff_t>(2 * a),
                        mix.samples.begin() + static_cast<std::ptrdiff_t>(2 * b));
    const double loud = assetc::LoudestDb(part);
    std::printf("%6.2f s  %-18s loudest 100 ms %6.1f dBFS  %+5.1f dB over the music  peak %5.1f\n",
                cues[i].at, (kMark[cues[i].kind] + cues[i].name).c_str(), loud, loud - bed,
                assetc::PeakDb(part));
  }
  std::printf("peak of the whole mix %.1f dBFS\n", assetc::PeakDb(mix));
  if (!assetc::WriteWav16(outFile, mix.samples, 2, 44100)) {
    std::fprintf(stderr, "sound-report: cannot write %s\n", outFile);
    return 2;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::set<std::string> detail;
  int arg = 1;
  if (arg < argc && argv[arg][0] != '-') {
    if (chdir(argv[arg]) != 0) {
      std::fprintf(stderr, "sound-report: cannot enter %s\n", argv[arg]);
      return 2;
    }
    ++arg;
  }
  if (arg + 1 < argc && std::string(argv[arg]) == "--mix") return Mix(argv[arg + 1]);
  if (arg < argc && std::string(argv[arg]) == "--detail")
    for (++arg; arg < argc; ++arg) detail.insert(argv[arg]);
  const char* set = "data/sounds/snd.ini";
  std::vector<std::string> sections = IniListSections(set);
  if (sections.empty()) {
    std::fprintf(stderr, "sound-report: %s lists no sounds\n", set);
    return 2;
  }
  const std::set<std::string> clicks = assetc::ClickSounds("data");
  int faults = 0;
  std::vector<std::string> broken;
  for (const std::string& section : sections) {
    std::string file = IniGetStdString(set, section.c_str(), "name");
    if (file.empty()) continue;
    assetc::Pcm pcm;
    std::string error;
    if (!assetc::ReadSoundFile(file, pcm, error)) {
      std::printf("%-20s %s\n", section.c_str(), error.c_str());
      ++faults;
      continue;
    }
    const bool looped = IniGetInt(set, section.c_str(), "loop") != 0;
    const float gain = IniGetFloat(set, section.c_str(), "maxvolume");
    const double volumeDb = VolumeToAttenuation(gain > 0 ? gain : 1.0f) / 100.0;
    std::printf("%s\n", assetc::DescribeSound(section, pcm, looped, volumeDb).c_str());
    if (detail.count(section)) Detail(pcm);
    for (const std::string& f :
         assetc::SoundFaults(section, pcm, assetc::RoleOf(section, file, looped, clicks)))
      broken.push_back(f);
  }
  for (const std::string& f : broken) std::printf("FAULT %s\n", f.c_str());
  return faults || !broken.empty() ? 1 : 0;
}
