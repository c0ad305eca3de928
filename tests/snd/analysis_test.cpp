// The measurements that judge the game's sounds, on signals made here whose answers are
// known, and the rules they enforce, each broken on purpose.
#include "tools/assetc/sound/analysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using assetc::Pcm;
using assetc::SoundRole;

constexpr double kPi = 3.14159265358979323846;
constexpr int kRate = 44100;

// A piece of a made signal: `seconds` of a sine at `hz` and `amp` (0 amp: silence); `noise`
// makes it white noise of that amplitude instead.
struct Piece {
  double seconds;
  double hz;
  double amp;
  bool noise = false;
};

Pcm Make(std::initializer_list<Piece> pieces, int channels = 1) {
  Pcm p;
  p.channels = channels;
  p.rate = kRate;
  uint32_t state = 12345;
  double phase = 0;
  for (const Piece& piece : pieces) {
    const size_t n = static_cast<size_t>(std::lround(piece.seconds * kRate));
    for (size_t i = 0; i < n; ++i) {
      double v;
      if (piece.noise) {
        state = state * 1664525u + 1013904223u;
        v = piece.amp * (static_cast<double>(state) / 2147483648.0 - 1.0);
      } else {
        v = piece.amp * std::sin(phase);
        phase += 2 * kPi * piece.hz / kRate;
      }
      for (int c = 0; c < channels; ++c) p.samples.push_back(static_cast<float>(v));
    }
  }
  return p;
}

TEST(SoundMeasures, SilenceAtTheEndsAndInsideALoop) {
  struct Case {
    const char* what;
    Pcm pcm;
    double trailing, leading, longestOnce, longestLooped, audible;
  } cases[] = {
      {"tone then silence", Make({{0.2, 440, 0.5}, {0.3, 0, 0}}), 0.3, 0, 0.3, 0.3, 0.2},
      {"silence both sides", Make({{0.06, 0, 0}, {0.2, 440, 0.5}, {0.06, 0, 0}}), 0.06, 0.06, 0.06,
       0.12, 0.26},
      {"a whisper below the line", Make({{0.1, 440, 0.5}, {0.2, 440, 0.0005}}), 0.2, 0, 0.2, 0.2,
       0.1},
      {"quiet but heard", Make({{0.1, 440, 0.5}, {0.2, 440, 0.003}}), 0, 0, 0, 0, 0.3},
      {"stereo", Make({{0.15, 440, 0.5}, {0.05, 0, 0}}, 2), 0.05, 0, 0.05, 0.05, 0.15},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(assetc::TrailingSilence(c.pcm), c.trailing, 0.011) << c.what;
    EXPECT_NEAR(assetc::LeadingSilence(c.pcm), c.leading, 0.011) << c.what;
    EXPECT_NEAR(assetc::LongestSilence(c.pcm, false), c.longestOnce, 0.011) << c.what;
    EXPECT_NEAR(assetc::LongestSilence(c.pcm, true), c.longestLooped, 0.021) << c.what;
    EXPECT_NEAR(assetc::AudibleLength(c.pcm), c.audible, 0.011) << c.what;
  }
  EXPECT_NEAR(assetc::TrailingSilence(Make({{0.3, 0, 0}})), 0.3, 0.001) << "all silent";
}

TEST(SoundMeasures, LevelsInDecibels) {
  Pcm p = Make({{0.5, 1000, 0.5}, {0.5, 1000, 0.05}});
  EXPECT_NEAR(assetc::PeakDb(p), -6.02, 0.05);
  EXPECT_NEAR(assetc::LoudestDb(p), -9.03, 0.1) << "a sine's RMS is 3 dB under its peak";
  std::vector<double> w = assetc::WindowRmsDb(p);
  ASSERT_EQ(w.size(), 100u);
  EXPECT_NEAR(w.front(), -9.03, 0.2);
  EXPECT_NEAR(w.back(), -29.03, 0.2);
  EXPECT_LT(assetc::Db(0), -150);
}

TEST(SoundMeasures, SeamsOfLoops) {
  // 441 Hz has a whole number of cycles in 1 s: it joins like any other sample.
  assetc::Seam whole = assetc::MeasureSeam(Make({{1.0, 441, 0.5}}), 0.05);
  EXPECT_LE(whole.wrapStep, whole.ordinaryStep);
  EXPECT_NEAR(whole.levelStepDb, 0, 0.1);
  // Cut at a quarter cycle: the wave jumps from its crest back to zero.
  assetc::Seam cut = assetc::MeasureSeam(Make({{1.0 + 0.25 / 441, 441, 0.5}}), 0.05);
  EXPECT_GT(cut.wrapStep, 0.4);
  EXPECT_GT(cut.wrapStep, cut.ordinaryStep);
  // Loud at the start, quiet at the end: a step of 20 dB where the loop joins.
  assetc::Seam step = assetc::MeasureSeam(Make({{0.5, 441, 0.5}, {0.5, 441, 0.05}}), 0.05);
  EXPECT_NEAR(step.levelStepDb, 20, 0.5);
  EXPECT_NEAR(assetc::LevelStepQuantile(Make({{0.5, 441, 0.5}, {0.5, 441, 0.05}}), 0.05, 0.0), -20,
              0.5)
      << "the one step down inside the sound";
}

TEST(SoundMeasures, TheColourOfAnAttack) {
  Pcm sine = Make({{0.05, 1000, 0.5}});
  EXPECT_NEAR(assetc::SpectralCentroid(sine, 0, 0.03), 1000, 60);
  EXPECT_NEAR(assetc::ZeroCrossingRate(sine, 0, 0.03), 2000, 50);
  Pcm noise = Make({{0.05, 0, 0.5, true}});
  EXPECT_GT(assetc::SpectralCentroid(noise, 0, 0.03), 8000) << "white noise is bright";
  EXPECT_GT(assetc::ZeroCrossingRate(noise, 0, 0.03), 15000);
  Pcm low = Make({{0.1, 80, 0.5}});
  EXPECT_GT(assetc::EnergyBelow(low, 0, 0.1, 200), 0.95);
  EXPECT_LT(assetc::EnergyBelow(sine, 0, 0.05, 200), 0.05);
  EXPECT_NEAR(assetc::TimeToPeak(Make({{0.02, 0, 0}, {0.01, 0, 0.9, true}, {0.1, 440, 0.3}})),
              0.025, 0.006);
}

// Each rule broken by a signal made to break it, and a clean sound of each role that keeps
// them all: the test of the game's sounds can fail.
TEST(SoundRules, EachRuleCatchesTheFaultItIsFor) {
  struct Case {
    const char* what;
    Pcm pcm;
    SoundRole role;
    const char* fault;  // nullptr: no fault
  } cases[] = {
      {"clean effect", Make({{0.4, 440, 0.5}}), SoundRole::kEffect, nullptr},
      {"clean click", Make({{0.12, 880, 0.4}}), SoundRole::kClick, nullptr},
      {"clean loop", Make({{1.0, 441, 0.4}}), SoundRole::kLoopedEffect, nullptr},
      {"clean music", Make({{2.0, 441, 0.2}}), SoundRole::kMusic, nullptr},
      {"trailing silence", Make({{0.3, 440, 0.5}, {0.2, 0, 0}}), SoundRole::kEffect,
       "ms of silence"},
      {"late start", Make({{0.05, 0, 0}, {0.3, 440, 0.5}}), SoundRole::kEffect, "starts after"},
      {"long click", Make({{0.45, 880, 0.4}}), SoundRole::kClick, "long for a click"},
      {"clipping", Make({{0.3, 440, 1.0}}), SoundRole::kEffect, "clipping"},
      {"nearly silent", Make({{0.3, 440, 0.01}}), SoundRole::kEffect, "nearly silent"},
      {"a tick that falls silent", Make({{0.05, 441, 0.5}, {0.95, 0, 0}}), SoundRole::kLoopedEffect,
       "falls silent"},
      {"a loop cut mid-wave", Make({{1.0 + 0.25 / 441, 441, 0.4}}), SoundRole::kLoopedEffect,
       "jumps by"},
      {"music that swells at its seam", Make({{0.3, 441, 0.4}, {1.7, 441, 0.1}}), SoundRole::kMusic,
       "dB at the loop seam"},
      {"music ending in silence", Make({{1.0, 441, 0.4}, {0.3, 0, 0}}), SoundRole::kMusic,
       "falls silent"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> faults = assetc::SoundFaults(c.what, c.pcm, c.role);
    if (!c.fault) {
      EXPECT_TRUE(faults.empty()) << c.what << ": " << (faults.empty() ? "" : faults[0]);
      continue;
    }
    bool found = false;
    for (const std::string& f : faults) found = found || f.find(c.fault) != std::string::npos;
    EXPECT_TRUE(found) << c.what << ": no fault mentions \"" << c.fault << "\"";
  }
}

TEST(SoundRules, RolesFromTheSoundSet) {
  const std::set<std::string> clicks = {"button_press"};
  EXPECT_EQ(assetc::RoleOf("menu", "data/sounds/menu.ogg", true, clicks), SoundRole::kMusic);
  EXPECT_EQ(assetc::RoleOf("no_time1", "data/sounds/no_time1.wav", true, clicks),
            SoundRole::kLoopedEffect);
  EXPECT_EQ(assetc::RoleOf("button_press", "data/sounds/button_press.wav", false, clicks),
            SoundRole::kClick);
  EXPECT_EQ(assetc::RoleOf("wow", "data/sounds/wow.wav", false, clicks), SoundRole::kEffect);
}

}  // namespace
