/*
 * Turns counter ticks into milliseconds through one shared state, which TimerInit must fill first;
 * until then both readings give 0.
 */
#include "base/timer.h"

#include <cstdint>

#include "platform/platform.h"

namespace {

struct TimerState {
  float msPerTick = 0.0f;
  uint64_t start = 0;
  uint64_t last = 0;
};
TimerState g_timer;

}  // namespace

void TimerInit() {
  const uint64_t frequency = plat::PerformanceFrequency();
  g_timer.msPerTick = frequency ? 1000.0f / static_cast<float>(frequency) : 0.0f;
  g_timer.start = g_timer.last = plat::PerformanceCounter();
}

float TimerTotalMs() {
  // Ticks are subtracted as integers first, since a large raw counter value would lose its low
  // digits in a float.
  return static_cast<float>(plat::PerformanceCounter() - g_timer.start) * g_timer.msPerTick;
}

float TimerElapsedMs() {
  const uint64_t now = plat::PerformanceCounter();
  const float elapsed = static_cast<float>(now - g_timer.last) * g_timer.msPerTick;
  g_timer.last = now;
  return elapsed;
}
