#include "app/frame_step.h"

#include <algorithm>
#include <cstdint>

int FrameAccumulator::Advance(float dt) {
  if (dt > kMaxFrameMs) dt = kMaxFrameMs;
  accumulator += dt;
  int steps = 0;
  // The test comes before every step: a frame that reaches 0 runs one more step.
  while (accumulator >= 0.0f) {
    accumulator -= kStepMs;
    ++steps;
  }
  return steps;
}

int CentreCoordinate(int value, int64_t screenSize, int64_t windowSize) {
  if (value >= 0 && value < screenSize) return value;
  // In 64 bits: game.ini may hold any size, magnified by the scale. The division truncates
  // toward zero; a result beyond an int is kept at its end.
  const int64_t centred = (screenSize - windowSize) / 2;
  return static_cast<int>(std::clamp<int64_t>(centred, INT32_MIN, INT32_MAX));
}
