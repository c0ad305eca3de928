/*
 * Steps the visual effects and two board rules with seeded generators, and checks how long things
 * live, what they change and how many random numbers they draw. One update stands for 25 ms, so
 * the step counts below are durations: 40 steps are one second and 2400 are a minute. The draw
 * count and seed are checked as strictly as the visible result, because callers share one
 * generator and a single extra draw would shift everything drawn after it. For the falling seasons
 * the real update is run beside a plain reference, and beside a copy with its pictures off, each
 * with an equally seeded generator of its own.
 */
#include "game/effects.h"

#include <gtest/gtest.h>

#include "tests/game/fixture.h"

TEST(CellBreakup, LivesFortyToFortyTwoStepsAndDropsThe65th) {
  CellBreakup fx;
  Rng rng;
  rng.Seed(1);
  for (int i = 0; i < kBreakupSlots; ++i) fx.Spawn(10, 20, false, rng);
  // Five draws per spawn. The count must stand still for the spawn that follows, which finds every
  // slot taken.
  EXPECT_EQ(rng.draws, 5u * kBreakupSlots);
  fx.Spawn(10, 20, false, rng);
  EXPECT_EQ(rng.draws, 5u * kBreakupSlots) << "no free slot: nothing drawn";
  const BreakupSlot& s = fx.slots[0];
  EXPECT_GE(s.hspeed, 4);
  EXPECT_LE(s.vspeed, -7);
  EXPECT_LE(s.pieceClock, 0);
  EXPECT_GE(s.pieceClock, -49);
  EXPECT_EQ(s.x5, 7);
  for (int i = 0; i < kBreakupSlots; ++i) {
    const int start = fx.slots[i].pieceClock;
    CellBreakup one;
    // Each slot is timed alone in a fresh effect. The active count is set by hand because copying
    // a slot does not go through Spawn.
    one.slots[0] = fx.slots[i];
    one.active = 1;
    int steps = 0, fire = 0;
    while (one.slots[0].active) {
      one.Update();
      ++steps;
      // Looked at after the update, so the step that brings fireClock to 1000 is not counted: 20
      // burning steps give 19 here.
      if (one.slots[0].fireClock != 1000) ++fire;
    }
    // This is (1000 - start) / 25 rounded up. A start of 0 gives 40 steps, and -49 gives 1049 /
    // 25, rounded up to 42.
    EXPECT_EQ(steps, (1000 - start + 24) / 25) << start;
    EXPECT_EQ(fire, 19) << "the fire burns for the first 20 steps";
  }
}

TEST(Sparkles, TheEleventhIsDroppedAndEachLastsOneSecond) {
  Sparkles fx;
  Rng rng;
  rng.Seed(2);
  for (int i = 0; i < 11; ++i) fx.Spawn(100, 50, rng);
  // Ten spawns at three draws each; the eleventh finds no slot and must draw nothing.
  EXPECT_EQ(rng.draws, 30u);
  EXPECT_GE(fx.slots[0].x, 100);
  EXPECT_LT(fx.slots[0].x, 124);
  int steps = 0;
  while (fx.slots[0].active) {
    fx.Update();
    ++steps;
  }
  EXPECT_EQ(steps, 40);
}

TEST(LockBreak, HalfASecond) {
  LockBreak fx;
  fx.Spawn(3, 4, true);
  int steps = 0;
  while (fx.slots[0].active) {
    fx.Update();
    ++steps;
  }
  EXPECT_EQ(steps, 20);
  EXPECT_EQ(fx.active, 0);
}

TEST(SeasonEffect, WinterStartsAllSnowflakesAboveTheScreen) {
  SeasonEffect fx;
  Rng rng;
  rng.Seed(3);
  fx.SetSeason(SEASON_WINTER, rng);
  EXPECT_EQ(fx.count, 256);
  for (const SeasonParticle& p : fx.particles) {
    EXPECT_TRUE(p.active);
    EXPECT_LE(p.y, 0);
    // The flakes are spread over four screen heights of 480, so they drift in over time instead of
    // arriving together.
    EXPECT_GT(p.y, -1920);
    EXPECT_EQ(p.sprite, SPRITE_SNOWFLAKE);
  }
  const uint32_t before = rng.seed;
  fx.SetSeason(SEASON_WINTER, rng);
  EXPECT_NE(rng.seed, before) << "the same mode restarts all the same";
}

TEST(SeasonEffect, ParticlesAreReplacedOnlyDuringTheFirstMinute) {
  SeasonEffect fx;
  Rng rng;
  rng.Seed(4);
  fx.SetSeason(SEASON_SPRING, rng);
  EXPECT_EQ(fx.count, 50);
  for (int i = 0; i < 2400; ++i) fx.Update(rng);  // 60 seconds
  EXPECT_TRUE(fx.cycleDone);
  EXPECT_EQ(fx.count, 50) << "every one that left was replaced";
  int steps = 0;
  // The step limits here and in the next wait make a wave that never ends fail the test instead of
  // hanging it. The count of steps carries on from one loop to the next.
  while (fx.count > 0 && steps < 20000) {
    fx.Update(rng);
    ++steps;
  }
  EXPECT_EQ(fx.count, 0) << "then they leave without replacement";
  while (fx.count == 0 && steps < 40000) {
    fx.Update(rng);
    ++steps;
  }
  EXPECT_EQ(fx.count, 50) << "and a new wave starts after a quiet minute";
}

TEST(SeasonEffect, ButterfliesAndFirefliesCrossTheScreen) {
  for (uint8_t mode : {SEASON_SUMMER, SEASON_EVENING}) {
    SeasonEffect fx;
    Rng rng;
    rng.Seed(5);
    fx.SetSeason(mode, rng);
    const int n = SeasonEffect::ParticlesFor(mode);
    // Holds the particles of the two crossing modes; ParticlesFor must not exceed 25 for either of
    // them.
    SeasonParticle first[25];
    for (int i = 0; i < n; ++i) first[i] = fx.particles[i];
    fx.Update(rng);
    for (int i = 0; i < n; ++i) {
      EXPECT_TRUE(fx.particles[i].active);
      // Still the same particle, one step further (not restarted somewhere else).
      EXPECT_EQ(fx.particles[i].x, first[i].x + (first[i].dir ? 1 : -1)) << int(mode) << i;
    }
    bool seen = false;
    for (int step = 0; step < 4000 && !seen; ++step) {
      fx.Update(rng);
      for (int i = 0; i < n; ++i)
        seen = seen || (fx.particles[i].x >= 0 && fx.particles[i].x < 640);
    }
    EXPECT_TRUE(seen) << "mode " << int(mode) << ": some particle reaches the screen";
  }
}

TEST(RandomBonus, ChangesOnePieceEveryThreeSeconds) {
  GameState g;
  StartPlay(g, {"ABCDE", "BCDEA"});
  g.rng.Seed(6);
  g.levelHasRandom = true;
  g.board.CellAt(2, 1).bonus = BONUS_RANDOM;
  g.board.CellAt(2, 1).piece = PIECE_FISH;
  // 119 steps of 25 ms bring the clock to 2975, one step short of the 3000 at which the change
  // fires.
  for (int i = 0; i < 119; ++i) StepRandomChange(g, 25);
  EXPECT_EQ(g.rng.draws, 0u);
  StepRandomChange(g, 25);
  EXPECT_EQ(g.randomClock, 0);
  EXPECT_NE(g.board.CellAt(2, 1).piece, PIECE_FISH);
  EXPECT_EQ(g.board.CellAt(2, 1).bonus, BONUS_RANDOM);
  const int now = g.board.CellAt(2, 1).piece;
  g.hasSelection = true;
  // The clock starts from 0 again, so these 120 steps contain exactly one firing, and the
  // selection has to hold it back.
  for (int i = 0; i < 120; ++i) StepRandomChange(g, 25);
  EXPECT_EQ(g.board.CellAt(2, 1).piece, now) << "not while a piece is selected";
}

TEST(BonusLevel, InjectionWritesTheFirstFreeSpawnCellOfEachRow) {
  GameState g;
  // Spawn cells stand in rows 0 and 2 only. Row 0 has its first one occupied below, so its bonus
  // must go to column 1, while row 2 takes column 0.
  StartPlay(g, {"SSS", "ABC", "SS."});
  g.bonusLevel = true;
  for (int& t : g.config.scoresFor) t = 0;
  g.board.levelBonuses[0] = BONUS_X3;
  g.board.CellAt(0, 0).bonus = BONUS_X2;
  int injected = 0;
  // Looks for a seed whose first draw makes the injection happen. The board is not reset between
  // tries, so a miss that wrote a bonus would fill column 1 and push the real one on to column 2,
  // which is expected to stay empty.
  for (uint32_t seed = 1; seed < 200 && injected == 0; ++seed) {
    g.rng.Seed(seed * 2654435761u);
    // A second generator with the same seed foretells the first draw without advancing the game's
    // own.
    Rng probe;
    probe.Seed(seed * 2654435761u);
    const int v = probe.Range(10);
    InjectBonusLevelBonus(g);
    if (v >= 5 && v <= 7) injected = 1;
  }
  ASSERT_EQ(injected, 1);
  EXPECT_EQ(g.board.CellAt(0, 0).bonus, BONUS_X2) << "a spawn cell with a bonus is skipped";
  EXPECT_EQ(g.board.CellAt(1, 0).bonus, BONUS_X3);
  EXPECT_EQ(g.board.CellAt(2, 0).bonus, 0);
  EXPECT_EQ(g.board.CellAt(0, 2).bonus, BONUS_X3);
  EXPECT_EQ(g.board.CellAt(0, 2).piece, 0) << "the piece is not changed";
}

namespace {

// The falling seasons as written out plainly, step by step, to hold the fast loop to.
void ReferenceUpdate(SeasonEffect& fx, Rng& rng) {
  if (!fx.cycleDone) {
    fx.cycleTimer += 25;
    // Set before the particles move, so one that leaves on the very step that reaches 60000 is
    // already not replaced.
    if (fx.cycleTimer >= 60000) fx.cycleDone = true;
  } else if (fx.count == 0) {
    // Runs back down only while no particle is left, so the quiet time is a full 2400 steps
    // however long the last ones took to leave.
    fx.cycleTimer -= 25;
    if (fx.cycleTimer <= 0) fx.Restart(-1, rng);
  }
  // Slots must be walked in ascending order: they share one generator, and a restart in mid-loop
  // draws before the later slots do.
  for (int i = 0; i < kSeasonParticles; ++i) {
    SeasonParticle& p = fx.particles[i];
    if (!p.active) continue;
    auto stepX = [&] { p.x = static_cast<int16_t>(p.x + (p.dir ? 1 : -1)); };
    // The remainder is dropped on reaching the threshold. Adding 80 against 100 gives 80, then
    // 160, so the picture clock advances every second step; winter's 50 against 300 advances it
    // every sixth.
    auto anim = [&](int threshold) {
      if (p.stepAcc >= threshold) {
        p.stepAcc = 0;
        p.animClock = static_cast<int16_t>(p.animClock + 50);
        if (p.animClock >= 1000) p.animClock = 0;
      }
    };
    if (fx.mode == SEASON_SPRING) {
      p.stepAcc = static_cast<int16_t>(p.stepAcc + 80);
      p.moveClock = static_cast<int16_t>(p.moveClock + rng.Range(100));
      p.y = static_cast<int16_t>(p.y + p.vy);
      // Up to 800 the particle drifts sideways, from 801 to 999 it falls straight, and at 1000 it
      // picks a direction anew. That pick is a second draw, so the number of draws per step
      // depends on the clock.
      if (p.moveClock <= 800) stepX();
      if (p.moveClock >= 1000) {
        p.moveClock = 0;
        p.dir = rng.Range(2) != 0;
      }
      anim(100);
    } else if (fx.mode == SEASON_AUTUMN) {
      p.stepAcc = static_cast<int16_t>(p.stepAcc + 80);
      p.y = static_cast<int16_t>(p.y + p.vy);
      p.moveClock = static_cast<int16_t>(p.moveClock + rng.Range(100));
      // No straight fall in autumn: the particle moves sideways on every step except the one where
      // it picks a direction.
      if (p.moveClock >= 1000) {
        p.moveClock = 0;
        p.dir = rng.Range(2) != 0;
      } else {
        stepX();
      }
      anim(100);
    } else {
      p.moveClock = static_cast<int16_t>(p.moveClock + rng.Range(100));
      p.stepAcc = static_cast<int16_t>(p.stepAcc + 50);
      p.y = static_cast<int16_t>(p.y + p.vy);
      if (p.moveClock <= 800) stepX();
      if (p.moveClock >= 1000) {
        p.moveClock = 0;
        p.dir = rng.Range(2) != 0;
      }
      anim(300);
    }
    if (p.y > 480) {
      p.active = false;
      --fx.count;
      // The slot is refilled at once, which keeps the count level during the first minute.
      if (!fx.cycleDone) fx.Restart(i, rng);
    }
  }
}

}  // namespace

TEST(SeasonEffect, FallingSeasonsMatchThePlainAlgorithm) {
  for (uint8_t mode : {SEASON_SPRING, SEASON_AUTUMN, SEASON_WINTER}) {
    SeasonEffect fast, plain;
    Rng a, b;
    a.Seed(77);
    b.Seed(77);
    // Both sides start through the same SetSeason and also share Restart, so the comparison is
    // about the update alone.
    fast.SetSeason(mode, a);
    plain.SetSeason(mode, b);
    for (int step = 0; step < 9000; ++step) {
      fast.Update(a);
      ReferenceUpdate(plain, b);
      // Compared before the particles, since one draw too many or too few shows here on the step
      // where it happens.
      ASSERT_EQ(a.seed, b.seed) << "mode " << int(mode) << " step " << step;
      ASSERT_EQ(fast.count, plain.count);
      for (int i = 0; i < kSeasonParticles; ++i) {
        const SeasonParticle &p = fast.particles[i], &q = plain.particles[i];
        ASSERT_TRUE(p.x == q.x && p.y == q.y && p.moveClock == q.moveClock &&
                    p.stepAcc == q.stepAcc && p.animClock == q.animClock && p.dir == q.dir &&
                    p.active == q.active)
            << "mode " << int(mode) << " step " << step << " particle " << i;
      }
    }
  }
}

// Unseen particles keep only what decides their draws; the sequence, and which particles
// are in flight, stay those of the full update through restarts and the empty minute. They
// are kept aside from `particles`: switching the pictures on, or restarting one particle
// from outside, must carry on from where they are, not from stale copies (those cases look
// at the particles only at the end, so that nothing but the switch brings them up to date).
TEST(SeasonEffect, UnseenFallingParticlesDrawTheSame) {
  enum Change { NONE, PICTURES_SWITCHED, RESTART_ONE, ALL_ABOUT_TO_TURN };
  struct Case {
    const char* name;
    Change change;
    uint32_t seed;
    int steps;
  };
  const Case cases[] = {
      {"plain run", NONE, 91, 12000},
      {"pictures switched on and off", PICTURES_SWITCHED, 5, 3000},
      {"a particle restarted from outside", RESTART_ONE, 5, 3000},
      // Many neighbours turning on the same step: three or more in one group of eight.
      {"every clock about to turn", ALL_ABOUT_TO_TURN, 4242, 3000},
  };
  // Every width of the draws' look-ahead the machine offers (the narrow one everywhere).
  const bool wideOffered = SeasonEffect::UseWideDraws(true);
  for (const bool wide : {false, true}) {
    if (wide && !wideOffered) continue;  // the machine has one width only
    // The width is a setting of the class, not of one effect, so it applies to both effects below
    // and has to be put back to wide at the end.
    SeasonEffect::UseWideDraws(wide);
    for (const Case& test : cases) {
      for (uint8_t mode : {SEASON_SPRING, SEASON_AUTUMN, SEASON_WINTER}) {
        SeasonEffect seen, unseen;
        unseen.pictures = false;
        Rng a, b;
        a.Seed(test.seed);
        b.Seed(test.seed);
        seen.SetSeason(mode, a);
        unseen.SetSeason(mode, b);
        if (test.change == ALL_ABOUT_TO_TURN) {
          for (int i = 0; i < kSeasonParticles; ++i) {
            // Spreads the clocks over 905 to 999: slots 0, 1, 2 and 3 get 905, 942, 979 and 921.
            // All are below 1000, so a turn still needs a draw, but many come on the first few
            // steps.
            const int16_t clock = static_cast<int16_t>(905 + (i * 37) % 95);
            seen.particles[i].moveClock = clock;
            unseen.particles[i].moveClock = clock;
          }
        }
        // A failed ASSERT leaves only this lambda, not the test, so the steps go on after a
        // mismatch.
        auto sameParticles = [&](int step) {
          unseen.StoreUnseen();
          for (int i = 0; i < kSeasonParticles; ++i) {
            const SeasonParticle &p = seen.particles[i], &q = unseen.particles[i];
            // x, stepAcc and animClock are left out because they decide no draw: moveClock brings
            // the turns, and y decides when a particle leaves and is replaced.
            ASSERT_TRUE(p.y == q.y && p.moveClock == q.moveClock && p.dir == q.dir &&
                        p.active == q.active)
                << test.name << ", mode " << int(mode) << (wide ? ", wide" : ", narrow") << " step "
                << step << " particle " << i;
          }
        };
        for (int step = 0; step < test.steps; ++step) {
          // Happens at steps 350, 1050, 1750 and 2450. The four switches end with the pictures
          // off, so the final comparison again reads state that was kept aside.
          if (step % 700 == 350 && test.change == PICTURES_SWITCHED)
            unseen.pictures = !unseen.pictures;
          if (step % 700 == 350 && test.change == RESTART_ONE) {
            // Both effects restart the same slot, each with its own generator, so the two
            // sequences stay in step.
            seen.Restart(step % 7, a);
            unseen.Restart(step % 7, b);
          }
          seen.Update(a);
          unseen.Update(b);
          ASSERT_EQ(a.seed, b.seed) << test.name << ", mode " << int(mode)
                                    << (wide ? ", wide" : ", narrow") << " step " << step;
          ASSERT_EQ(a.draws, b.draws);
          ASSERT_EQ(seen.count, unseen.count);
          ASSERT_EQ(seen.cycleTimer, unseen.cycleTimer);
          if (test.change == NONE) sameParticles(step);
        }
        sameParticles(test.steps);
      }
    }
  }
  SeasonEffect::UseWideDraws(true);
}

// What one firing of the RANDOM change draws: the pick is drawn whenever there is a RANDOM
// piece and nothing falls, even when the change is then refused; the new kind only when not.
TEST(RandomBonus, DrawsThePickEvenWhenTheChangeIsRefused) {
  enum Setup { FREE, FALLING, SELECTED, SWAPPING, LAST_SWAP, NONE, ONLY_IN_SPAWN };
  struct Case {
    const char* name;
    Setup setup;
    bool picks, changes;
  };
  const Case cases[] = {
      {"free", FREE, true, true},
      {"pieces falling", FALLING, false, false},
      {"a piece selected", SELECTED, true, false},
      {"a swap running", SWAPPING, true, false},
      {"a cell of the last swap", LAST_SWAP, true, false},
      {"no RANDOM piece", NONE, false, false},
      {"RANDOM only in a spawn cell", ONLY_IN_SPAWN, false, false},
  };
  for (const Case& c : cases) {
    GameState g;
    StartPlay(g, {"SSSSS", "ABCDE", "BCDEA"});
    g.rng.Seed(8);
    g.levelHasRandom = true;
    Cell& random = g.board.CellAt(2, 1);
    if (c.setup == ONLY_IN_SPAWN) {
      g.board.CellAt(2, 0).piece = PIECE_FISH;
      g.board.CellAt(2, 0).bonus = BONUS_RANDOM;
    } else if (c.setup != NONE) {
      random.piece = PIECE_FISH;  // not a kind of the level: any change shows
      random.bonus = BONUS_RANDOM;
    }
    g.falling = c.setup == FALLING;
    g.hasSelection = c.setup == SELECTED;
    g.board.swapping = c.setup == SWAPPING;
    // The swap itself is over, as swapping is false; being one of its two cells is enough to
    // refuse the change.
    if (c.setup == LAST_SWAP) g.board.swapFrom = {2, 1};
    // One step short of 3000, so the single call below fires.
    g.randomClock = 2975;
    StepRandomChange(g, 25);
    // The clock starts over even when the change is refused or there is nothing to pick, so the
    // next attempt comes three seconds later, not on the next step.
    EXPECT_EQ(g.randomClock, 0) << c.name;
    if (c.changes) {
      EXPECT_GE(g.rng.draws, 2u) << c.name << ": the pick, then the new kind";
      EXPECT_NE(random.piece, PIECE_FISH) << c.name;
      EXPECT_EQ(random.bonus, BONUS_RANDOM) << c.name;
    } else {
      EXPECT_EQ(g.rng.draws, c.picks ? 1u : 0u) << c.name;
      // In the two excluded setups this cell was never given the fish and still holds its piece
      // from the board text.
      if (c.setup != NONE && c.setup != ONLY_IN_SPAWN) {
        EXPECT_EQ(random.piece, PIECE_FISH) << c.name;
      }
    }
  }
}
