/*
 * Turns a list of timed cues into one stereo recording by stepping the sound device by hand.
 * RenderScene starts the music, runs the device from cue to cue and cuts the fade-in off the
 * result, so time 0 of the returned Pcm is the moment the cues count from. LevelScene supplies a
 * fixed list of cues.
 */
#include "tools/assetc/sound/scene.h"

#include <algorithm>
#include <map>

#include "snd/sound.h"
#include "snd/sound_device.h"

namespace assetc {

Pcm RenderScene(const std::string& music, std::vector<Cue> cues, double seconds,
                float effectsVolume, float musicVolume) {
  SetChannelVolume(effectsVolume, 0);
  SetChannelVolume(musicVolume, 1);
  std::vector<int16_t> out;
  int clock = 0;
  // The clock runs on across calls, so the service pass keeps its beat whatever the gaps between
  // cues. The half millisecond taken off absorbs rounding: a gap of 0.2000001 s gives 20 steps,
  // not 21.
  auto run = [&](double s) {
    // In steps of 10 ms, with a pass of the streaming thread every 50 ms.
    for (int ms = 0; ms < s * 1000 - 0.5; ms += 10) {
      if (clock++ % 5 == 0) SoundServicePass();
      SoundDeviceRender(10, &out);
    }
  };
  if (!music.empty()) {
    PlayMusic(music.c_str());
    run(1.5);  // the fade-in
  }
  const size_t start = out.size();
  // Stable, so cues at the same moment play in the order listed.
  std::stable_sort(cues.begin(), cues.end(),
                   [](const Cue& a, const Cue& b) { return a.at < b.at; });
  std::map<std::string, SoundRef> loops;
  double now = 0;
  for (const Cue& c : cues) {
    if (c.at > now) run(c.at - now);
    now = std::max(now, c.at);
    if (c.kind == Cue::kOnce) {
      SoundPlayOnce(c.name.c_str(), 0);
    } else if (c.kind == Cue::kLoopStart) {
      // One sound per name, kept until the scene ends, so a stop finds the sound its start made.
      SoundRef& s = loops[c.name];
      if (!s) s = NewSound(c.name.c_str(), SNDTYPE_SOUND);
      SoundPlay(s.get(), 1);
    } else if (auto it = loops.find(c.name); it != loops.end()) {
      SoundStop(it->second.get());
    }
  }
  if (seconds > now) run(seconds - now);
  loops.clear();
  if (!music.empty()) StopMusic();
  out.erase(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(start));
  return PcmFrom16(out, 2, 44100);
}

// Counted from the loop's start at 13.0, the three bonuses fall 0, 0.23 and 0.37 s into a
// half-second tick.
std::vector<Cue> LevelScene(double* seconds) {
  *seconds = 26.0;
  return {
      {0.5, "button_over"},
      {1.0, "button_press"},
      {1.5, "elem_select"},
      {2.5, "elem_select"},
      {2.7, "elem_exchange"},
      {3.0, "elem_explode"},
      {3.3, "elem_down"},
      {3.7, "elem_explode"},
      {3.9, "x2"},
      {4.4, "elem_down"},
      {5.5, "elem_cantselect"},
      {6.5, "bomb"},
      {7.5, "multicolor"},
      {9.0, "broom_add"},
      {10.0, "elem_broom_erase"},
      {11.0, "wow"},
      // The time bonus at three moments of the warning's half-second tick.
      {13.0, "no_time2", Cue::kLoopStart},
      {14.5, "time_move"},
      {16.73, "time_move"},
      {18.87, "time_move"},
      {21.0, "no_time2", Cue::kLoopStop},
      {21.5, "victory"},
  };
}

}  // namespace assetc
