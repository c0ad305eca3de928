#include "game/effects.h"

#include <bit>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

int SeasonEffect::ParticlesFor(uint8_t m) {
  switch (m) {
    case SEASON_SPRING:
      return 50;
    case SEASON_SUMMER:
      return 5;
    case SEASON_AUTUMN:
      return 32;
    case SEASON_WINTER:
      return 256;
    case SEASON_EVENING:
      return 25;
    default:
      return 0;
  }
}

void SeasonEffect::SetSeason(uint8_t newMode, Rng& rng) {
  mode = newMode;
  Restart(-1, rng);
}

void SeasonEffect::Deactivate() {
  liveKnown = false;
  for (SeasonParticle& p : particles) p.active = false;
  count = 0;
}

void SeasonEffect::StoreUnseen() {
  if (!liveKnown) return;
  for (int k = 0; k < liveCount; ++k) {
    SeasonParticle& p = particles[live[k]];
    p.moveClock = liveClock[k];
    p.y = liveY[k];
  }
}

void SeasonEffect::Restart(int index, Rng& rng) {
  StoreUnseen();
  liveKnown = false;
  RestartOne(index, rng);
}

void SeasonEffect::RestartOne(int index, Rng& rng) {
  int first = index, last = index;
  if (index == -1) {
    count = 0;
    cycleTimer = 0;
    cycleDone = false;
    for (SeasonParticle& p : particles) p.active = false;
    first = 0;
    last = ParticlesFor(mode) - 1;
  }
  if (first < 0 || last >= kSeasonParticles) return;
  for (int i = first; i <= last; ++i) {
    SeasonParticle& p = particles[i];
    p.moveClock = static_cast<int16_t>(rng.Range(1000));
    p.dir = rng.Range(2) != 0;
    p.updown = false;
    p.x = static_cast<int16_t>(rng.Range(640));
    p.y = static_cast<int16_t>(-rng.Range(1500));
    p.animClock = static_cast<int16_t>(rng.Range(500));
    p.stepAcc = 0;
    p.additive = false;
    p.active = true;
    ++count;
    switch (mode) {
      case SEASON_SPRING:
        p.sprite = SPRITE_SAKURA;
        p.y = static_cast<int16_t>(-rng.Range(1500));
        p.vy = 1;
        break;
      case SEASON_SUMMER: {
        p.side = rng.Range(2) != 0;
        p.moveClock = 0;
        if (p.side) {
          p.sprite = rng.Range(2) == 1 ? SPRITE_BUTTERFLY1 : SPRITE_BUTTERFLY3;
          int x = -rng.Range(640);
          if (x >= -50) x -= 640;
          p.x = static_cast<int16_t>(x);
        } else {
          p.sprite = rng.Range(2) == 1 ? SPRITE_BUTTERFLY2 : SPRITE_BUTTERFLY4;
          int x = rng.Range(1280);
          if (x <= 640) x += 640;
          p.x = static_cast<int16_t>(x);
        }
        p.dir = p.updown = p.side;
        p.y = static_cast<int16_t>(rng.Range(400));
        p.vy = static_cast<int16_t>(rng.Range(2) + 1);
        break;
      }
      case SEASON_AUTUMN: {
        p.y = static_cast<int16_t>(-rng.Range(1500));
        p.vy = 1;
        int leaf = rng.Range(3);
        p.sprite = leaf == 0 ? SPRITE_LEAF : leaf == 1 ? SPRITE_LEAF1 : SPRITE_LEAF2;
        break;
      }
      case SEASON_WINTER:
        p.sprite = SPRITE_SNOWFLAKE;
        p.y = static_cast<int16_t>(-rng.Range(1920));
        p.vy = 1;
        break;
      default: {  // evening
        p.additive = true;
        p.sprite = SPRITE_FIREFLY;
        p.dir = rng.Range(2) != 0;
        p.updown = rng.Range(2) != 0;
        p.moveClock = 0;
        int x;
        if (p.dir) {
          x = -rng.Range(1280);
          if (x >= -50) x -= 1280;
        } else {
          x = rng.Range(1280);
          if (x <= 640) x += 1280;
        }
        p.x = static_cast<int16_t>(x);
        p.y = static_cast<int16_t>(rng.Range(440));
        p.vy = 1;
        if (rng.Range(2) == 1) p.vy = -1;
        break;
      }
    }
  }
}

namespace {

void StepX(SeasonParticle& p) {
  p.x = static_cast<int16_t>(p.x + (p.dir ? 1 : -1));
}

// Summer and evening particles start off screen and fly toward it; they leave only once
// they are past the far edge in their direction of travel (or drift off vertically), so
// they get to cross the screen instead of being dropped on their first step.
bool HasLeft(const SeasonParticle& p, uint8_t mode) {
  if (mode == SEASON_SUMMER || mode == SEASON_EVENING) {
    if (p.y > 480 || p.y < -50) return true;
    if (p.dir) return p.x > 640;
    return p.x < -50;
  }
  return p.y > 480;
}

}  // namespace

// Spring, autumn and winter particles drift down; this is the hot loop of an idle board
// (up to 256 particles every step), kept free of per-particle mode tests.
void SeasonEffect::UpdateFalling(Rng& shared, int slots) {
  Rng rng = shared;  // a local copy keeps the seed in a register
  const int accStep = mode == SEASON_WINTER ? 50 : 80;
  const int accLimit = mode == SEASON_WINTER ? 300 : 100;
  const bool autumn = mode == SEASON_AUTUMN;
  for (int i = 0; i < slots; ++i) {
    SeasonParticle& p = particles[i];
    if (!p.active) continue;
    int moveClock = p.moveClock + rng.Range(100);
    const int stepAcc = p.stepAcc + accStep;
    p.y = static_cast<int16_t>(p.y + p.vy);
    const int dx = p.dir ? 1 : -1;
    // Written without branches where the outcome is a coin toss for the predictor.
    const bool step = autumn ? moveClock < 1000 : moveClock <= 800;
    p.x = static_cast<int16_t>(p.x + (step ? dx : 0));
    if (moveClock >= 1000) {
      moveClock = 0;
      p.dir = rng.Range(2) != 0;
    }
    p.moveClock = static_cast<int16_t>(moveClock);
    const bool tick = stepAcc >= accLimit;
    const int anim = p.animClock + 50;
    p.stepAcc = static_cast<int16_t>(tick ? 0 : stepAcc);
    p.animClock = static_cast<int16_t>(tick ? (anim >= 1000 ? 0 : anim) : p.animClock);
    if (p.y > 480) {
      p.active = false;
      if (count > 0) --count;
      if (!cycleDone) {
        shared = rng;  // the rare restart works on the shared copy; the hot loop on ours
        Restart(i, shared);
        rng = shared;
      }
    }
  }
  shared = rng;
}

namespace {

// The generator's states a few draws ahead, computed eight at a time: each lane jumps eight
// draws at once (the jump's multiplier and increment are those of eight steps), instead of
// one long chain of dependent multiplications. states[k] is the seed after k + 1 draws,
// range100[k] the Range(100) that draw gives.
constexpr uint32_t kLcgMul = 214013u, kLcgAdd = 2531011u;
// The multiplier and increment of n steps at once.
constexpr uint32_t JumpMul(int n) {
  return n == 0 ? 1u : JumpMul(n - 1) * kLcgMul;
}
constexpr uint32_t JumpAdd(int n) {
  return n == 0 ? 0u : JumpAdd(n - 1) * kLcgMul + kLcgAdd;
}
constexpr int kAheadBlock = 32;

// Writes kAheadBlock states and their Range(100) from the eight lanes `next`, and moves the
// lanes on past them. Range(100) = value * 100 >> 15 = value * 200 >> 16, the value being
// bits 16-30 of the state.
void ExtendPlain(uint32_t* states, int16_t* range100, uint32_t (&next)[8]) {
#if defined(__SSE2__)
  __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(next));
  __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(next + 4));
  const __m128i mul = _mm_set1_epi32(static_cast<int>(JumpMul(8)));
  const __m128i add = _mm_set1_epi32(static_cast<int>(JumpAdd(8)));
  const __m128i mask = _mm_set1_epi32(0x7fff);
  // 32-bit products of four lanes from the two 64-bit products of even and odd lanes.
  auto step = [&](__m128i v) {
    const __m128i even = _mm_mul_epu32(v, mul);
    const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(v, 32), mul);
    const __m128i product = _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                                               _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
    return _mm_add_epi32(product, add);
  };
  for (int k = 0; k < kAheadBlock; k += 8) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(states + k), a);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(states + k + 4), b);
    const __m128i values = _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(a, 16), mask),
                                           _mm_and_si128(_mm_srli_epi32(b, 16), mask));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(range100 + k),
                     _mm_mulhi_epu16(values, _mm_set1_epi16(200)));
    a = step(a);
    b = step(b);
  }
  _mm_storeu_si128(reinterpret_cast<__m128i*>(next), a);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(next + 4), b);
#else
  for (int k = 0; k < kAheadBlock; k += 8) {
    for (int j = 0; j < 8; ++j) {
      states[k + j] = next[j];
      range100[k + j] = static_cast<int16_t>((((next[j] >> 16) & 0x7fff) * 100) >> 15);
      next[j] = next[j] * JumpMul(8) + JumpAdd(8);
    }
  }
#endif
}

#if defined(__x86_64__) || defined(__i386__)
#define TEAHOUSE_SEASON_AVX2 1
// The same with eight lanes in one register and a true 32-bit multiplication.
__attribute__((target("avx2"))) void ExtendAvx2(uint32_t* states, int16_t* range100,
                                                uint32_t (&next)[8]) {
  __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(next));
  const __m256i mul = _mm256_set1_epi32(static_cast<int>(JumpMul(8)));
  const __m256i add = _mm256_set1_epi32(static_cast<int>(JumpAdd(8)));
  const __m256i mask = _mm256_set1_epi32(0x7fff);
  for (int k = 0; k < kAheadBlock; k += 8) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(states + k), v);
    const __m256i values = _mm256_and_si256(_mm256_srli_epi32(v, 16), mask);
    const __m128i packed =
        _mm_packs_epi32(_mm256_castsi256_si128(values), _mm256_extracti128_si256(values, 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(range100 + k),
                     _mm_mulhi_epu16(packed, _mm_set1_epi16(200)));
    v = _mm256_add_epi32(_mm256_mullo_epi32(v, mul), add);
  }
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(next), v);
}
#endif

bool& WideDraws() {
#if defined(TEAHOUSE_SEASON_AVX2)
  static bool wide = __builtin_cpu_supports("avx2");
#else
  static bool wide = false;
#endif
  return wide;
}

struct DrawsAhead {
  static constexpr int kSize = 2 * kSeasonParticles + kAheadBlock;
  alignas(32) uint32_t states[kSize];
  alignas(16) int16_t range100[kSize];
  alignas(32) uint32_t next[8];  // the next eight states
  int filled = 0;
  bool wide = WideDraws();

  // The look-ahead starts after `from`.
  void Start(uint32_t from) {
    static constexpr uint32_t kMuls[8] = {JumpMul(1), JumpMul(2), JumpMul(3), JumpMul(4),
                                          JumpMul(5), JumpMul(6), JumpMul(7), JumpMul(8)};
    static constexpr uint32_t kAdds[8] = {JumpAdd(1), JumpAdd(2), JumpAdd(3), JumpAdd(4),
                                          JumpAdd(5), JumpAdd(6), JumpAdd(7), JumpAdd(8)};
    filled = 0;
    for (int j = 0; j < 8; ++j) next[j] = from * kMuls[j] + kAdds[j];
  }
  // Makes sure draws [0, count) are there.
  void Reach(int count) {
    while (filled < count) {
#if defined(TEAHOUSE_SEASON_AVX2)
      if (wide)
        ExtendAvx2(states + filled, range100 + filled, next);
      else
#endif
        ExtendPlain(states + filled, range100 + filled, next);
      filled += kAheadBlock;
    }
  }
  // Rng::Range(n) of the draw whose new state is `state`, for 0 <= n <= 65535.
  static int Range(uint32_t state, int n) {
    return static_cast<int>((static_cast<uint32_t>(n) * ((state >> 16) & 0x7fff)) >> 15);
  }
};

}  // namespace

bool SeasonEffect::UseWideDraws(bool wide) {
#if defined(TEAHOUSE_SEASON_AVX2)
  WideDraws() = wide && __builtin_cpu_supports("avx2");
#else
  WideDraws() = false;
  (void)wide;
#endif
  return WideDraws();
}

// The same draws as UpdateFalling, for particles nobody draws: a particle's drift and
// animation decide no draw, its height (when it leaves) and move clock (when it turns) do.
// Only the active particles are visited, from their own compact arrays, and the draws'
// values are worked out ahead of them: eight particles that neither turn nor leave take
// eight draws in one go. A particle that leaves and starts again takes its draws from the
// generator itself, and the look-ahead starts anew after it.
void SeasonEffect::UpdateFallingDrawsOnly(Rng& rng, int slots) {
  if (!liveKnown) {
    liveCount = 0;
    for (int i = 0; i < slots; ++i) {
      const SeasonParticle& p = particles[i];
      if (!p.active) continue;
      live[liveCount] = static_cast<uint8_t>(i);
      liveClock[liveCount] = p.moveClock;
      liveY[liveCount] = p.y;
      liveVy[liveCount] = p.vy;
      ++liveCount;
    }
    liveKnown = true;
  }
  DrawsAhead ahead;
  uint32_t before = rng.seed;  // the state before states[0]
  ahead.Start(before);
  int used = 0;          // draws taken from `ahead`
  bool anyLeft = false;  // a particle left for good: its entry goes at the end
  const int n = liveCount;
  for (int j = 0; j < n;) {
    ahead.Reach(used + 2 * kLanes);
#if defined(__SSE2__)
    // Eight particles at once, up to two of them turning: a turn takes one more draw, so
    // the particles after the first turn take their clock draws one further on, those after
    // the second two further. The clocks are worked out for all three offsets and each
    // particle keeps the one its place gives it. A third turn or a particle that leaves
    // (both rare) goes one particle at a time below.
    if (j + kLanes <= n) {
      auto load = [](const int16_t* at) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
      };
      const __m128i clock = load(liveClock + j);
      const __m128i y = _mm_add_epi16(load(liveY + j), load(liveVy + j));
      const __m128i c0 = _mm_add_epi16(clock, load(ahead.range100 + used));
      const __m128i c1 = _mm_add_epi16(clock, load(ahead.range100 + used + 1));
      const __m128i c2 = _mm_add_epi16(clock, load(ahead.range100 + used + 2));
      const __m128i limit = _mm_set1_epi16(999);
      const __m128i leaving = _mm_cmpgt_epi16(y, _mm_set1_epi16(480));
      // Most often none of the eight turns or leaves.
      if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpgt_epi16(c0, limit), leaving)) == 0) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(liveClock + j), c0);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(liveY + j), y);
        j += kLanes;
        used += kLanes;
        continue;
      }
      // Two mask bits a particle; bit 16 stands for "none".
      const unsigned leaves = static_cast<unsigned>(_mm_movemask_epi8(leaving));
      const unsigned t0 = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi16(c0, limit)));
      const unsigned t1 = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi16(c1, limit)));
      const unsigned t2 = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpgt_epi16(c2, limit)));
      const int d0 = std::countr_zero(t0 | 0x10000u) / 2;
      const int d1 = std::countr_zero((t1 & (~0u << (2 * d0 + 2))) | 0x10000u) / 2;
      if ((leaves | (t2 & (~0u << (2 * d1 + 2)) & 0xffffu)) == 0) {
        const __m128i lane = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
        const __m128i first = _mm_set1_epi16(static_cast<int16_t>(d0));
        const __m128i second = _mm_set1_epi16(static_cast<int16_t>(d1));
        const __m128i afterFirst = _mm_cmpgt_epi16(lane, first);
        const __m128i afterSecond = _mm_cmpgt_epi16(lane, second);
        const __m128i turning =
            _mm_or_si128(_mm_cmpeq_epi16(lane, first), _mm_cmpeq_epi16(lane, second));
        __m128i fresh =
            _mm_or_si128(_mm_and_si128(afterFirst, c1), _mm_andnot_si128(afterFirst, c0));
        fresh = _mm_or_si128(_mm_and_si128(afterSecond, c2), _mm_andnot_si128(afterSecond, fresh));
        fresh = _mm_andnot_si128(turning, fresh);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(liveClock + j), fresh);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(liveY + j), y);
        // A turning particle's direction is the draw after its clock's; the stores of a
        // turn that did not happen go to `unused`.
        bool unused = false;
        bool* dir0 = d0 < kLanes ? &particles[live[j + (d0 & 7)]].dir : &unused;
        *dir0 = DrawsAhead::Range(ahead.states[used + d0 + 1], 2) != 0;
        bool* dir1 = d1 < kLanes ? &particles[live[j + (d1 & 7)]].dir : &unused;
        *dir1 = DrawsAhead::Range(ahead.states[used + d1 + 2], 2) != 0;
        j += kLanes;
        used += kLanes + (d0 < kLanes ? 1 : 0) + (d1 < kLanes ? 1 : 0);
        continue;
      }
    }
#endif
    // One particle at a time, as the plain update goes.
    const int i = live[j];
    int moveClock = liveClock[j] + ahead.range100[used++];
    liveY[j] = static_cast<int16_t>(liveY[j] + liveVy[j]);
    if (moveClock >= 1000) {
      moveClock = 0;
      particles[i].dir = DrawsAhead::Range(ahead.states[used++], 2) != 0;
    }
    liveClock[j] = static_cast<int16_t>(moveClock);
    if (liveY[j] > 480) {
      SeasonParticle& p = particles[i];
      p.moveClock = liveClock[j];
      p.y = liveY[j];
      p.active = false;
      if (count > 0) --count;
      if (cycleDone) {
        anyLeft = true;
      } else {
        rng.seed = used > 0 ? ahead.states[used - 1] : before;
        rng.draws += static_cast<uint64_t>(used);
        RestartOne(i, rng);
        liveClock[j] = p.moveClock;
        liveY[j] = p.y;
        liveVy[j] = p.vy;
        before = rng.seed;
        used = 0;
        ahead.Start(before);
      }
    }
    ++j;
  }
  rng.seed = used > 0 ? ahead.states[used - 1] : before;
  rng.draws += static_cast<uint64_t>(used);
  if (anyLeft) {
    int kept = 0;
    for (int j = 0; j < n; ++j) {
      if (!particles[live[j]].active) continue;
      live[kept] = live[j];
      liveClock[kept] = liveClock[j];
      liveY[kept] = liveY[j];
      liveVy[kept] = liveVy[j];
      ++kept;
    }
    liveCount = static_cast<uint16_t>(kept);
  }
}

void SeasonEffect::Update(Rng& rng) {
  if (!cycleDone) {
    cycleTimer += 25;
    if (cycleTimer >= 60000) cycleDone = true;
  } else if (count == 0) {
    cycleTimer -= 25;
    if (cycleTimer <= 0) Restart(-1, rng);
  }
  // Only the first slots of the mode ever start (Restart(-1) clears the rest).
  const int slots = ParticlesFor(mode);
  if (mode == SEASON_SPRING || mode == SEASON_AUTUMN || mode == SEASON_WINTER) {
    if (pictures) {
      StoreUnseen();
      liveKnown = false;
      UpdateFalling(rng, slots);
    } else
      UpdateFallingDrawsOnly(rng, slots);
    return;
  }
  for (int i = 0; i < slots; ++i) {
    SeasonParticle& p = particles[i];
    if (!p.active) continue;
    switch (mode) {
      case SEASON_SUMMER:
        p.moveClock = static_cast<int16_t>(p.moveClock + 5);
        p.stepAcc = static_cast<int16_t>(p.stepAcc + 25);
        if (p.moveClock <= p.stepAcc && p.stepAcc <= p.moveClock + 10)
          p.y = static_cast<int16_t>(p.y + (p.dir ? 1 : -1));
        if (p.moveClock == 25) {
          p.moveClock = 0;
          p.vy = 1;
          p.updown = rng.Range(2) != 0;
        }
        StepX(p);
        p.y = static_cast<int16_t>(p.y + (p.updown ? p.vy : -p.vy));
        if (p.stepAcc >= 50) {
          p.stepAcc = 0;
          p.animClock = static_cast<int16_t>(p.animClock + 170);
          if (p.animClock >= 1000) {
            p.animClock = 0;
            if (rng.Range(30) > 10 && p.dir) {
              if (p.side)
                p.sprite = rng.Range(2) == 1 ? SPRITE_BUTTERFLY1 : SPRITE_BUTTERFLY3;
              else
                p.sprite = rng.Range(2) == 1 ? SPRITE_BUTTERFLY2 : SPRITE_BUTTERFLY4;
            }
          }
        }
        break;
      default:  // evening
        p.stepAcc = static_cast<int16_t>(p.stepAcc + 25);
        p.moveClock = static_cast<int16_t>(p.moveClock + rng.Range(5) + 5);
        StepX(p);
        if (p.moveClock < 20) p.y = static_cast<int16_t>(p.y + (p.updown ? p.vy : -p.vy));
        if (p.moveClock >= 30) {
          p.moveClock = 0;
          p.vy = static_cast<int16_t>(rng.Range(2) + 1);
          if (rng.Range(100) >= 98) p.dir = rng.Range(2) != 0;
          if (rng.Range(100) > 80) p.updown = rng.Range(2) != 0;
        }
        if (p.stepAcc >= 350) {
          p.stepAcc = 0;
          p.animClock = static_cast<int16_t>(p.animClock + (p.vy + 10) * 10);
          if (p.animClock >= 1000) {
            p.updown = !p.updown;
            p.animClock = 0;
          }
        }
        break;
    }
    if (HasLeft(p, mode)) {
      p.active = false;
      if (count > 0) --count;
      if (!cycleDone) Restart(i, rng);
    }
  }
}

void CellBreakup::Spawn(int x, int y, bool isDouble, Rng& rng) {
  for (BreakupSlot& s : slots) {
    if (s.active) continue;
    s.x1 = x;
    s.y1 = y;
    s.x2 = x + 12;
    s.y2 = y;
    s.x3 = x + 28;
    s.y3 = y;
    s.x4 = x;
    s.y4 = y + 20;
    s.x5 = x - 3;
    s.y5 = y;
    s.mirror = rng.Range(2) != 0;
    int h = rng.Range(6);
    s.hspeed = static_cast<int8_t>(h > 4 ? h : 4);
    int v = rng.Range(10);
    s.vspeed = static_cast<int8_t>(-(v > 7 ? v : 7));
    int v2 = rng.Range(10);
    s.vspeed2 = static_cast<int8_t>(-(v2 > 7 ? v2 : 7));
    s.pieceClock = static_cast<int16_t>(-rng.Range(50));
    s.fireClock = 0;
    s.isDouble = isDouble;
    s.active = true;
    ++active;
    return;
  }
}

void CellBreakup::Update() {
  if (active == 0) return;
  for (BreakupSlot& s : slots) {
    if (!s.active) continue;
    if (s.hspeed > 1) --s.hspeed;
    if (s.vspeed < 8) ++s.vspeed;
    if (s.vspeed2 < 8) ++s.vspeed2;
    int a = s.hspeed, b = s.vspeed, c = s.vspeed2;
    s.x1 -= a;
    s.y1 += b;
    s.x2 += a;
    s.y2 += b;
    if (s.mirror) {
      s.x3 -= a;
      s.x4 += a;
      s.y3 += c;
      s.y4 += b;
    } else {
      s.x3 += a;
      s.x4 -= a;
      s.y3 += b;
      s.y4 += c;
    }
    s.pieceClock = static_cast<int16_t>(s.pieceClock + 25);
    s.fireClock = static_cast<int16_t>(s.fireClock + 50 > 1000 ? 1000 : s.fireClock + 50);
    if (s.pieceClock >= 1000) {
      s.active = false;
      --active;
    }
  }
}

void CellBreakup::Deactivate() {
  for (BreakupSlot& s : slots) s.active = false;
  active = 0;
}

void LockBreak::Spawn(int x, int y, bool isDouble) {
  for (LockBreakSlot& s : slots) {
    if (s.active) continue;
    s.x = static_cast<int16_t>(x);
    s.y = static_cast<int16_t>(y);
    s.isDouble = isDouble;
    s.clock = 0;
    s.active = true;
    ++active;
    return;
  }
}

void LockBreak::Update() {
  if (active == 0) return;
  for (LockBreakSlot& s : slots) {
    if (!s.active) continue;
    s.clock = static_cast<int16_t>(s.clock + 50);
    if (s.clock >= 1000) {
      s.active = false;
      --active;
    }
  }
}

void LockBreak::Deactivate() {
  for (LockBreakSlot& s : slots) s.active = false;
  active = 0;
}

void Sparkles::Spawn(int x, int y, Rng& rng) {
  for (SparkleSlot& s : slots) {
    if (s.active) continue;
    s.x = static_cast<int16_t>(x + rng.Range(24));
    s.y = static_cast<int16_t>(y + rng.Range(24));
    s.clock = 0;
    s.speed = 25;
    s.sprite = rng.Range(2) == 1 ? 1 : 2;
    s.active = true;
    ++active;
    return;
  }
}

void Sparkles::Update() {
  if (active == 0) return;
  // Without branches: which slots are in flight is a coin toss for the predictor. A free
  // slot's clock stays as it is.
  for (SparkleSlot& s : slots) {
    const bool on = s.active;
    // A product, not a choice: a choice becomes a branch again.
    const int16_t clock = static_cast<int16_t>(s.clock + s.speed * static_cast<int>(on));
    const bool ends = on && clock >= 1000;
    s.clock = clock;
    s.active = on && !ends;
    active -= ends ? 1 : 0;
  }
}

void Sparkles::Deactivate() {
  for (SparkleSlot& s : slots) s.active = false;
  active = 0;
}
