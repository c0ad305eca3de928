// sound-report: measures every sound of a data tree's sound set, one line each, and lists
// the rules a sound breaks (exit 1 when any does).
//   sound-report [folder holding data/] [--detail NAME...]
// --detail adds, for the sounds named, the level of every 10 ms window of the first half
// second and the colour of the first 10 ms (centroid, zero crossings, share below 200 Hz).
// "played" is the loudest 100 ms with the sound's "maxvolume" applied, as the game plays it.
#include <unistd.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "res/ini.h"
#include "tools/assetc/sound/analysis.h"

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

}  // namespace

int main(int argc, char** argv) {
  std::set<std::string> detail;
  int arg = 1;
  if (arg < argc && std::string(argv[arg]) != "--detail") {
    if (chdir(argv[arg]) != 0) {
      std::fprintf(stderr, "sound-report: cannot enter %s\n", argv[arg]);
      return 2;
    }
    ++arg;
  }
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
    std::printf("%s\n", assetc::DescribeSound(section, pcm, looped, gain > 0 ? gain : 1).c_str());
    if (detail.count(section)) Detail(pcm);
    for (const std::string& f :
         assetc::SoundFaults(section, pcm, assetc::RoleOf(section, file, looped, clicks)))
      broken.push_back(f);
  }
  for (const std::string& f : broken) std::printf("FAULT %s\n", f.c_str());
  return faults || !broken.empty() ? 1 : 0;
}
