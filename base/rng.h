// The game's random generator. One sequence serves the rules and the board effects, so every
// draw taken or skipped changes every later board: keep the order of draws exact.
#pragma once

#include <cstdint>

struct Rng {
  uint32_t seed = 0;
  uint64_t draws = 0;  // number of values drawn since the last Seed, for tests and traces

  void Seed(uint32_t s) {
    seed = s;
    draws = 0;
  }
  // 0..32767: bits 16-30 of the new seed.
  int Next() {
    seed = seed * 214013u + 2531011u;
    ++draws;
    return static_cast<int>((seed >> 16) & 0x7fff);
  }
  // One draw scaled into [0, n): n x value / 32768, truncated. Still draws when n <= 0.
  int Range(int n) {
    const int v = Next();
    // The same value as n * v / 32768 truncated; the unsigned form is the common fast case.
    if (n >= 0 && n <= 65535) return static_cast<int>((static_cast<uint32_t>(n) * v) >> 15);
    return static_cast<int>(static_cast<int64_t>(n) * v / 32768);
  }
};
