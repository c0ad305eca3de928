// The fixed-step arithmetic of a frame: elapsed time, cut to 300 ms, spent in 25 ms steps.
#pragma once

#include <cstdint>

struct FrameAccumulator {
  static constexpr float kStepMs = 25.0f;
  static constexpr float kMaxFrameMs = 300.0f;
  // Starts at 0, so the very first frame runs at least one step.
  float accumulator = 0.0f;

  // Adds a frame's elapsed milliseconds and returns how many steps to run now; the
  // accumulator ends in [-25, 0).
  int Advance(float dt);
};

// The centring rule for a window coordinate read from game.ini: off the screen (below 0
// or at the screen's size and beyond) means centred using the window's own size.
int CentreCoordinate(int value, int64_t screenSize, int64_t windowSize);
