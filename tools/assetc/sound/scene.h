// A short scene of play rendered through the game's own sound library and mixer: music,
// effects and looping warnings at given moments, mixed as the player would hear them. For
// judging loudness in place, where sounds overlap.
#pragma once

#include <string>
#include <vector>

#include "tools/assetc/sound/analysis.h"

namespace assetc {

struct Cue {
  enum Kind { kOnce, kLoopStart, kLoopStop };
  double at;  // seconds after the music has faded in
  std::string name;
  Kind kind = kOnce;
};

// Plays the music file `music` (none when empty) and the cues, with the channel volumes
// given, for `seconds` after the music's fade-in. The sound device (without an output, no
// service thread) and the sound set must be set up by the caller.
Pcm RenderScene(const std::string& music, std::vector<Cue> cues, double seconds,
                float effectsVolume, float musicVolume);

// A scene of a level: selections, a swap, a match and a cascade, bonuses, brooms, the time
// bonus over the last seconds' warning, a click and the win.
std::vector<Cue> LevelScene(double* seconds);

}  // namespace assetc
