// What a headless run can show to tests: the virtual clock, the last frame, the audio
// the null output pulled.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace plat {

// Milliseconds the virtual clock has advanced since the headless backend started.
uint64_t HeadlessVirtualMs();
// Runs the virtual clock on by `ms` as one frame would (the audio output pulls its share).
void HeadlessAdvance(uint32_t ms);
// Frames the null audio output has pulled so far, and the samples of its last pull.
uint64_t HeadlessAudioFramesPulled();
std::vector<int16_t> HeadlessLastAudio();
// The last presented frame (empty when none), tightly packed RGB565.
bool HeadlessLastFrame(std::vector<uint16_t>& pixels, int& width, int& height);

// A pretend joystick for tests: `count` devices, all reading `state` (null: none readable).
void HeadlessSetJoystick(int count, const JoyState* state, const JoyCaps& caps);

}  // namespace plat
