#include "app/frame_step.h"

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
  if (value < 0 || value >= screenSize) return (screenSize - windowSize) / 2;
  return value;
}
