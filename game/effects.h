// The moving parts of the board effects: season particles, cell breakups, lock breaks and
// sparkles. They draw from the game's Rng, so they run in the headless driver too; the
// content layer draws them from this state (positions, clocks, which picture).
#pragma once

#include <cstdint>

#include "base/rng.h"

enum SeasonMode : uint8_t {
  SEASON_SPRING = 0,
  SEASON_SUMMER = 1,
  SEASON_AUTUMN = 2,
  SEASON_WINTER = 3,
  SEASON_EVENING = 4,
};

// Which picture a season particle shows; the content layer maps these to its sprites.
enum SeasonSprite : uint8_t {
  SPRITE_NONE = 0,
  SPRITE_LEAF,
  SPRITE_LEAF1,
  SPRITE_LEAF2,
  SPRITE_SNOWFLAKE,
  SPRITE_SAKURA,
  SPRITE_FIREFLY,
  SPRITE_BUTTERFLY1,
  SPRITE_BUTTERFLY2,
  SPRITE_BUTTERFLY3,
  SPRITE_BUTTERFLY4,
};

struct SeasonParticle {
  int16_t x = 0, y = 0, vy = 0, moveClock = 0, stepAcc = 0, animClock = 0;
  bool side = false, dir = false, updown = false, active = false;
  uint8_t sprite = SPRITE_NONE;
  bool additive = false;
};

inline constexpr int kSeasonParticles = 256;

struct SeasonEffect {
  SeasonParticle particles[kSeasonParticles];
  int32_t cycleTimer = 0;
  bool cycleDone = false;
  uint16_t count = 0;
  uint8_t mode = SEASON_EVENING;
  // False when nobody draws the particles (the simulator): falling particles then keep only
  // what decides their draws from Rng (height, move clock, direction), not their drift or
  // animation. The draws, and so every board, are the same either way.
  bool pictures = true;
  // The unseen update keeps the active particles' move clocks, heights and speeds here, in
  // slot order, while `liveKnown`; StoreUnseen writes them back into `particles`.
  static constexpr int kLanes = 8;
  uint8_t live[kSeasonParticles] = {};
  int16_t liveClock[kSeasonParticles + kLanes] = {};
  int16_t liveY[kSeasonParticles + kLanes] = {};
  int16_t liveVy[kSeasonParticles + kLanes] = {};
  uint16_t liveCount = 0;
  bool liveKnown = false;

  static int ParticlesFor(uint8_t mode);
  void SetSeason(uint8_t newMode, Rng& rng);
  // -1 restarts the whole wave, an index one particle.
  void Restart(int index, Rng& rng);
  void Update(Rng& rng);
  void Deactivate();
  // Brings `particles` up to date after unseen updates (their heights and move clocks).
  void StoreUnseen();
  // The unseen update computes its draws with the machine's widest vectors (AVX2 where
  // present); false keeps to the narrow ones. Returns whether wide ones are now used.
  // For tests, which compare both with the plain update.
  static bool UseWideDraws(bool wide);

 private:
  void RestartOne(int index, Rng& rng);
  void UpdateFalling(Rng& rng, int slots);
  void UpdateFallingDrawsOnly(Rng& rng, int slots);
};

inline constexpr int kBreakupSlots = 64;
struct BreakupSlot {
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0, x4 = 0, y4 = 0, x5 = 0, y5 = 0;
  int8_t hspeed = 0, vspeed = 0, vspeed2 = 0;
  bool mirror = false;
  int16_t pieceClock = 0, fireClock = 0;
  bool isDouble = false, active = false;
};
struct CellBreakup {
  BreakupSlot slots[kBreakupSlots];
  int active = 0;  // slots in flight, so that an idle update costs nothing
  // Draws five values, but only when a slot is free.
  void Spawn(int x, int y, bool isDouble, Rng& rng);
  void Update();
  void Deactivate();
};

inline constexpr int kLockBreakSlots = 64;
struct LockBreakSlot {
  int16_t x = 0, y = 0;
  bool isDouble = false, active = false;
  int16_t clock = 0;
};
struct LockBreak {
  LockBreakSlot slots[kLockBreakSlots];
  int active = 0;
  void Spawn(int x, int y, bool isDouble);
  void Update();
  void Deactivate();
};

inline constexpr int kSparkleSlots = 10;
struct SparkleSlot {
  int16_t x = 0, y = 0, clock = 0, speed = 0;
  bool active = false;
  uint8_t sprite = 0;  // 1 spark1, 2 spark2
};
struct Sparkles {
  SparkleSlot slots[kSparkleSlots];
  int active = 0;  // slots in flight
  void Spawn(int x, int y, Rng& rng);
  void Update();
  void Deactivate();
};

struct BoardEffects {
  CellBreakup breakups;
  LockBreak lockBreaks;
  SeasonEffect season;
  Sparkles sparkles;
};
