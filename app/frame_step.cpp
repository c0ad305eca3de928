#include "app/frame_step.h"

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

int CentreCoordinate(int value, int screenSize, int windowSize) {
  if (value >= 0 && value < screenSize) return value;
  // In 64 bits: game.ini may hold any size. Half the difference of two ints fits an int;
  // the division still truncates toward zero.
  return static_cast<int>((static_cast<int64_t>(screenSize) - windowSize) / 2);
}
