// The sound synthesiser of the asset compiler, on a small art folder of its own.
#include "tools/assetc/sound/synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "snd/sound_file.h"
#include "tests/snd/fixtures.h"
#include "tools/assetc/sound/analysis.h"
#include "tools/assetc/sound/build_sounds.h"

namespace fs = std::filesystem;

namespace {

// Sections without a level line are expected to peak at -3 dB, so only quiet sets its own. In ring
// the note is struck at 0.2 s of a 0.25 s loop, which leaves most of its tail past the end.
const char* kEffects =
    "# test effects\n"
    "[pluck_a4]\n"
    "layer = pluck freq=A4 decay=0.4 bright=0.5\n"
    "[quiet]\n"
    "level = -9\n"
    "layer = chime freq=F#5 decay=0.2\n"
    "[ring]  # the tail rings past the end and wraps to the start\n"
    "loop = 1\n"
    "length = 0.25\n"
    "layer = wood freq=E5 start=0.2 decay=0.05\n"
    "[padded]  # played once: the second of silence it asks for is cut\n"
    "length = 1.2\n"
    "layer = wood freq=A5 decay=0.02\n";

// At 120 beats a minute a beat lasts 0.5 s, so 2 bars of 4 beats make a 4 s track.
const char* kScore =
    "tempo = 120\nbeats = 4\nbars = 2\nroot = D4\nscale = 0 2 4 7 9\nchords = 0 5\n"
    "patterns = x.x.x.x.\nmelody = pluck decay=0.5 gain=0.5\nbass = pluck decay=0.8 gain=0.4\n"
    "pad = pad gain=0.1\nchime = chime gain=0.1 every=1\nseed = 3\nlevel = -10\n";

class Synth : public ::testing::Test {
 protected:
  // Runs before each test body, so a test that needs other sources overwrites these files with
  // Write before it builds.
  void SetUp() override {
    fs::create_directories(art_.Path() / "sounds");
    Write("effects.txt", kEffects);
    Write("tiny.score", kScore);
  }
  // Replaces a file of the same name. The temporary stream closes at the end of the statement, so
  // the text is on disk before a build reads it.
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(art_.Path() / "sounds" / name) << text;
  }
  static std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Returns 16-bit samples, half as many as dataSize counts bytes. The open is checked with EXPECT
  // because ASSERT only works in functions returning void.
  static std::vector<int16_t> Samples(const fs::path& p) {
    CFileWAV wav;
    EXPECT_EQ(wav.Open(p.c_str()), 0) << p;
    std::vector<int16_t> v(wav.dataSize / 2);
    wav.Read(v.data(), wav.dataSize, false);
    return v;
  }
  sndtest::TempDir art_, out_;
};

TEST_F(Synth, BuildsEveryOutputTheSameWayEachTime) {
  sndtest::TempDir other;
  ASSERT_EQ(BuildSounds(art_.Path(), out_.Path(), false), 0);
  // The second build needs an empty folder: in out_ it would find outputs newer than their
  // sources, keep them, and the files would be compared with themselves.
  ASSERT_EQ(BuildSounds(art_.Path(), other.Path(), false), 0);
  for (const char* f : {"pluck_a4.wav", "quiet.wav", "ring.wav", "tiny.ogg"}) {
    fs::path a = out_.Path() / "sounds" / f, b = other.Path() / "sounds" / f;
    ASSERT_TRUE(fs::exists(a)) << f;
    EXPECT_EQ(Bytes(a), Bytes(b)) << f << " differs between two builds";
  }
  CFileOGG ogg;
  ASSERT_EQ(ogg.Open((out_.Path() / "sounds/tiny.ogg").c_str()), 0);
  // 4 s of 44100 frames, each 2 channels of 2 bytes, which is 176400 bytes a second.
  EXPECT_EQ(ogg.dataSize, 4u * 176400u) << "two bars of four beats at 120";
}

TEST_F(Synth, KeepsOutputsNewerThanTheirSourcesUnlessForced) {
  ASSERT_EQ(BuildSounds(art_.Path(), out_.Path(), false), 0);
  fs::path wav = out_.Path() / "sounds/quiet.wav", ogg = out_.Path() / "sounds/tiny.ogg";
  std::string original = Bytes(wav);
  // Overwriting the outputs keeps them newer than the sources, and the marker text shows
  // afterwards whether a build wrote them again.
  std::ofstream(wav, std::ios::binary) << "stale";
  std::ofstream(ogg, std::ios::binary) << "stale";
  ASSERT_EQ(BuildSounds(art_.Path(), out_.Path(), false), 0);
  EXPECT_EQ(Bytes(wav), "stale") << "newer than effects.txt: left alone";
  EXPECT_EQ(Bytes(ogg), "stale");
  // A source edited after the outputs were made brings them back.
  fs::last_write_time(art_.Path() / "sounds/effects.txt",
                      fs::last_write_time(wav) + std::chrono::seconds(5));
  // Only effects.txt has been moved ahead of its outputs, so the wav must come back while the ogg
  // keeps its marker. The 5 s margin does not depend on how finely the file system stamps times.
  ASSERT_EQ(BuildSounds(art_.Path(), out_.Path(), false), 0);
  EXPECT_EQ(Bytes(wav), original);
  EXPECT_EQ(Bytes(ogg), "stale") << "the score did not change";
  ASSERT_EQ(BuildSounds(art_.Path(), out_.Path(), true), 0);
  EXPECT_NE(Bytes(ogg), "stale") << "force rebuilds everything";
}

TEST_F(Synth, EffectsPeakAtTheirLevelAndLoopingTailsWrap) {
  ASSERT_EQ(BuildSounds(art_.Path(), out_.Path(), false), 0);
  struct Case {
    const char* file;
    // Decibels relative to full scale, 32767: -3 is a peak near 23197 and -9 one near 11626.
    double db;
  } cases[] = {{"pluck_a4.wav", -3}, {"quiet.wav", -9}, {"ring.wav", -3}};
  for (const Case& c : cases) {
    std::vector<int16_t> s = Samples(out_.Path() / "sounds" / c.file);
    int peak = 0;
    for (int16_t v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
    EXPECT_NEAR(20 * std::log10(peak / 32767.0), c.db, 0.1) << c.file;
  }
  std::vector<int16_t> ring = Samples(out_.Path() / "sounds/ring.wav");
  // 0.25 s at 44100 samples a second: the wrapped tail is mixed into the loop and does not
  // lengthen it.
  EXPECT_EQ(ring.size(), 11025u);
  int early = 0;
  // The first 400 samples are about 9 ms, long before the only note is struck, so sound here can
  // only be the wrapped tail.
  for (size_t i = 0; i < 400; ++i) early = std::max(early, std::abs(static_cast<int>(ring[i])));
  EXPECT_GT(early, 500) << "the note struck at 0.2 s still rings at the start of the loop";
}

TEST_F(Synth, SoundsPlayedOnceEndWhereTheyAreLastHeard) {
  ASSERT_EQ(BuildSounds(art_.Path(), out_.Path(), false), 0);
  // ring.wav is left out because it loops and has to keep its exact length.
  for (const char* f : {"padded.wav", "pluck_a4.wav", "quiet.wav"}) {
    assetc::Pcm pcm = assetc::PcmFrom16(Samples(out_.Path() / "sounds" / f), 1, 44100);
    EXPECT_LT(assetc::TrailingSilence(pcm), 0.03) << f;
    EXPECT_GT(assetc::AudibleLength(pcm), 0.05) << f << ": cut too soon";
    // 40 out of 32767 is about -58 dB, low enough for the sound to stop without a click.
    const int16_t last = Samples(out_.Path() / "sounds" / f).back();
    EXPECT_LT(std::abs(static_cast<int>(last)), 40) << f << ": the cut is faded out";
  }
  // Under 0.3 s, or 13230 samples, where the section asked for 1.2 s, or 52920.
  EXPECT_LT(Samples(out_.Path() / "sounds/padded.wav").size(), 44100u * 3 / 10);
}

TEST_F(Synth, MusicLoopsJoinWithoutALevelStep) {
  // Notes on every beat: a track starting on its first downbeat steps up where it loops.
  Write("tiny.score", std::string(kScore) + "patterns = x...x...x...x...\n");
  ASSERT_EQ(BuildSounds(art_.Path(), out_.Path(), false), 0);
  CFileOGG ogg;
  ASSERT_EQ(ogg.Open((out_.Path() / "sounds/tiny.ogg").c_str()), 0);
  std::vector<int16_t> pcm(ogg.dataSize / 2);
  ASSERT_EQ(ogg.Read(pcm.data(), ogg.dataSize, false), ogg.dataSize);
  assetc::Seam seam = assetc::MeasureSeam(assetc::PcmFrom16(pcm, 2, 44100), 0.05);
  EXPECT_LT(std::fabs(seam.levelStepDb), 3.0);
  // The jump from the last sample to the first is judged against the track's own usual step, so
  // the limit scales with how loud and bright the music is.
  EXPECT_LE(seam.wrapStep, 1.5 * seam.ordinaryStep);
}

// The two percussive instruments: a snap is a burst that is gone almost at once, a thump is
// low and falls in pitch.
TEST(SynthInstruments, SnapsBurstAndThumpsFall) {
  assetc::NoteParams snap;
  snap.decay = 0.01;
  snap.bright = 0.7;
  assetc::Pcm s{assetc::RenderSnap(snap, 44100), 1, 44100};
  EXPECT_LT(assetc::TimeToPeak(s), 0.003);
  // The threshold lies 60 dB under the snap's own peak, so the check measures its decay whatever
  // its loudness.
  EXPECT_LT(assetc::AudibleLength(s, assetc::PeakDb(s) - 60), 0.09);
  EXPECT_GT(assetc::ZeroCrossingRate(s, 0, 0.01), 3000) << "noise, not a tone";

  assetc::NoteParams thump;
  thump.freq = 150;
  thump.freqEnd = 60;
  thump.decay = 0.08;
  assetc::Pcm t{assetc::RenderThump(thump, 44100), 1, 44100};
  // A tone crosses zero twice a cycle, so half the crossing rate is its frequency in Hz. In the
  // 0.1 s used for the late part, one crossing more or less shifts the result by 5 Hz, which the
  // tolerance of 8 allows for.
  const double early = assetc::ZeroCrossingRate(t, 0, 0.02) / 2;
  const double late = assetc::ZeroCrossingRate(t, 0.2, 0.1) / 2;
  EXPECT_NEAR(late, 60, 8) << "ends on its low note";
  EXPECT_GT(early, late + 30) << "starts higher";
  EXPECT_GT(assetc::EnergyBelow(t, 0, 0.2, 200), 0.9);
}

TEST(SynthInstruments, PluckedStringsAreInTune) {
  for (double want : {220.0, 440.0, 659.26, 1174.66}) {
    assetc::NoteParams p;
    p.freq = want;
    p.decay = 1.0;
    std::vector<float> v = assetc::RenderPluck(p, 44100);
    // The period from the autocorrelation of a stretch after the attack.
    const size_t from = 4410, n = 8820;
    double period = 44100.0 / want;
    // The search stays within 0.8 to 1.25 periods so that it cannot settle on a multiple of the
    // period, which correlates just as well. For 440 Hz the period is 100.2 samples and the lags
    // run from 80 to 125.
    int lo = static_cast<int>(period * 0.8), hi = static_cast<int>(period * 1.25);
    auto corr = [&](int lag) {
      double s = 0;
      for (size_t i = from; i < from + n; ++i) s += v[i] * v[i + static_cast<size_t>(lag)];
      return s;
    };
    int best = lo;
    for (int lag = lo; lag <= hi; ++lag)
      if (corr(lag) > corr(best)) best = lag;
    // A parabola through the best lag and its two neighbours finds the peak between whole samples.
    // At 1174.66 Hz the period is only 37.5 samples, where one whole sample is about 46 cents, far
    // coarser than the 5 allowed.
    double a = corr(best - 1), b = corr(best), c = corr(best + 1);
    double lag = best + 0.5 * (a - c) / (a - 2 * b + c);
    double got = 44100.0 / lag;
    // In cents, 1200 to the octave, so the tolerance is equally strict for each pitch; 5 cents at
    // 440 Hz is about 1.3 Hz.
    EXPECT_NEAR(1200 * std::log2(got / want), 0.0, 5.0) << want << " Hz came out at " << got;
  }
}

TEST(SynthInstruments, NoteNames) {
  EXPECT_DOUBLE_EQ(assetc::NoteFrequency("A4"), 440.0);
  EXPECT_NEAR(assetc::NoteFrequency("C4"), 261.63, 0.01);
  // Equal temperament from A4: F#5 lies 9 semitones above, 440 x 2^(9/12) = 739.99.
  EXPECT_NEAR(assetc::NoteFrequency("F#5"), 739.99, 0.01);
  EXPECT_NEAR(assetc::NoteFrequency("Bb3"), 233.08, 0.01);
  EXPECT_DOUBLE_EQ(assetc::NoteFrequency("523.5"), 523.5);
  // Zero is the answer for a name that cannot be read: here a letter past G, then a note without
  // an octave.
  EXPECT_EQ(assetc::NoteFrequency("H2"), 0.0);
  EXPECT_EQ(assetc::NoteFrequency("A"), 0.0);
}

TEST_F(Synth, BadParameterFilesFail) {
  Write("effects.txt", "[x]\nlayer = kazoo freq=A4\n");
  // tiny.score from SetUp is still valid, so the failure has to come from effects.txt.
  EXPECT_NE(BuildSounds(art_.Path(), out_.Path(), false), 0);
  Write("effects.txt", "[x]\nthis line has no equals sign\n");
  EXPECT_NE(BuildSounds(art_.Path(), out_.Path(), false), 0);
  sndtest::TempDir empty;
  EXPECT_NE(BuildSounds(empty.Path(), out_.Path(), false), 0) << "no effects.txt";
}

}  // namespace
