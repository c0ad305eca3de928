/*
 * Drives the sound library with no audio hardware and no background thread, and compares the mixed
 * samples with the known pattern written to the WAV files. The fixture starts a device without
 * output, and Tick plays 50 ms and then runs the streaming pass by hand, so the tick in which
 * something happens is repeatable. Static sounds need only SoundDeviceRender, while streamed ones
 * also need the pass to refill their ring. The last two tests do without the fixture, as they need
 * a start that fails and a start on the headless platform output.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/headless.h"
#include "platform/platform.h"
#include "snd/mixer.h"
#include "snd/sound.h"
#include "snd/sound_device.h"
#include "snd/sound_file.h"
#include "tests/snd/fixtures.h"

using namespace sndtest;

namespace {

// 2205 frames of 4 bytes each.
constexpr uint32_t kTickBytes = 8820;  // 50 ms of 44.1 kHz stereo 16-bit

class SoundDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    // With no output and no service thread, time moves only when a test renders.
    // deviceWithoutOutput lets the start succeed all the same; with default options and no
    // platform output it fails, as SoundWithoutDevice expects.
    SoundDeviceOptions o;
    o.openOutput = false;
    o.serviceThread = false;
    o.deviceWithoutOutput = true;
    ASSERT_TRUE(sndInitWith(o));
  }
  void TearDown() override { SoundShutdown(); }

  // One service tick: the output plays 50 ms, then the streaming pass runs.
  std::vector<int16_t> Tick() {
    // The order matters to the stream tests: the pass sees the play cursor after the 50 ms have
    // been played, so a stream that passes its end is stopped in that same tick.
    std::vector<int16_t> out;
    SoundDeviceRender(50, &out);
    SoundServicePass();
    return out;
  }
  // Uses EXPECT_TRUE because gtest's ASSERT macros return without a value and so cannot stand in a
  // function that returns a string.
  std::string Wav(const char* name, size_t bytes, int channels = 2, int rate = 44100) {
    std::string path = dir_.File(name);
    EXPECT_TRUE(WritePatternWav(path, bytes, channels, rate));
    return path;
  }
  TempDir dir_;
};

// An effect of exactly 1 MiB is still held whole, and one stereo frame (4 bytes) more makes it
// stream. Music streams at any size tried here, even 4000 bytes.
TEST_F(SoundDevice, StaticOrStreamingByKindAndSize) {
  struct Case {
    const char* what;
    size_t bytes;
    uint32_t mode;
    bool streams;
  } cases[] = {
      {"700 KiB effect", 700 * 1024, SNDTYPE_SOUND, false},
      {"1 MiB effect", 1048576, SNDTYPE_SOUND, false},
      {"1 MiB + 4 effect", 1048580, SNDTYPE_SOUND, true},
      {"2 MiB effect", 2 * 1048576, SNDTYPE_SOUND, true},
      {"small music", 4000, SNDTYPE_MUSIC, true},
      {"2 MiB music", 2 * 1048576, SNDTYPE_MUSIC, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string path = Wav(("f" + std::to_string(n++) + ".wav").c_str(), c.bytes);
    CSoundDX* s = LoadSoundFile(path.c_str(), c.mode);
    ASSERT_NE(s->buffer, nullptr) << c.what;
    EXPECT_EQ(s->reader != nullptr, c.streams) << c.what;
    EXPECT_EQ(s->buffer->Streaming(), c.streams) << c.what;
    EXPECT_EQ(s->buffer->Size(), c.streams ? kStreamBufferBytes : c.bytes) << c.what;
    // Loading already fills a stream's whole ring, so the count is the ring size even for the
    // music file of 4000 bytes.
    EXPECT_EQ(s->bytesStreamed, c.streams ? kStreamBufferBytes : c.bytes) << c.what;
  }
}

// LoadSoundFile reports failure through a null buffer, not a null sound, so callers still get an
// object they can pass to SoundPlay, which then starts nothing. The empty file has a valid header
// but no samples, and the last two names are never written.
TEST_F(SoundDevice, UnreadableFilesGiveSoundsWithoutBuffer) {
  std::string bad = dir_.File("bad.wav");
  ASSERT_TRUE(WriteFile(bad, {'R', 'I', 'F', 'F', 1, 2}));
  std::string empty = dir_.File("empty.wav");
  ASSERT_TRUE(WriteFile(empty, WavImage({}, 2, 44100, 16)));
  for (const std::string& name : {bad, empty, dir_.File("missing.wav"), dir_.File("x.mp3")}) {
    CSoundDX* s = LoadSoundFile(name.c_str(), SNDTYPE_SOUND);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->buffer, nullptr) << name;
    EXPECT_EQ(s->reader, nullptr) << name;
    SoundPlay(s, 1);
    EXPECT_FALSE(SoundIsPlaying(s));
  }
}

TEST_F(SoundDevice, StreamedSoundPlaysItsDataExactlyAcrossRingWraps) {
  const size_t bytes = 2 * 1048576;
  CSoundDX* s = LoadSoundFile(Wav("long.wav", bytes).c_str(), SNDTYPE_SOUND);
  ASSERT_NE(s->reader, nullptr);
  SoundPlay(s, 0);
  std::vector<int16_t> out;
  for (int t = 0; t < 80; ++t) {  // 4 s: the ring goes round five times
    std::vector<int16_t> part = Tick();
    out.insert(out.end(), part.begin(), part.end());
  }
  ASSERT_EQ(out.size(), 80u * kTickBytes / 2);
  // The file is stereo at 44.1 kHz and played at full level, so no conversion is involved and
  // every sample must match exactly. The 80 ticks take 705600 bytes, well short of the 2 MiB in
  // the file.
  for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], PatternSample(i)) << "sample " << i;
}

TEST_F(SoundDevice, NonLoopingStreamStopsWithinOneTickOfItsEndAndRewinds) {
  // The extra 3000 bytes keep the end off a tick boundary. The file has 2100152 bytes, and 238
  // ticks use 2099160, so tick 239 plays the last 992 bytes (496 samples) and then silence.
  const uint32_t bytes = 2 * 1048576 + 3000;
  std::string path = Wav("end.wav", bytes);
  CSoundDX* s = SoundPlayOnce(path.c_str(), 0);
  ASSERT_NE(s, nullptr);
  ASSERT_NE(s->reader, nullptr);
  EXPECT_TRUE(s->bAuto);
  const uint32_t endTick = (bytes + kTickBytes - 1) / kTickBytes;  // first tick past the end
  std::vector<int16_t> last;
  for (uint32_t t = 1; t < endTick; ++t) {
    last = Tick();
    ASSERT_TRUE(SoundIsPlaying(s)) << "tick " << t;
  }
  // The tail of the data, then silence (the ring holds no stale data past the end).
  size_t tailStart = (endTick - 1) * kTickBytes / 2;
  std::vector<int16_t> final = Tick();
  for (size_t i = 0; i < final.size(); ++i) {
    size_t k = tailStart + i;
    ASSERT_EQ(final[i], k < bytes / 2 ? PatternSample(k) : 0) << "sample " << k;
  }
  EXPECT_FALSE(SoundIsPlaying(s)) << "stopped in the tick that passed the end";
  // Stopping also prepares the next play: the cursor is back at zero and the ring already holds
  // the start of the file again.
  EXPECT_EQ(s->buffer->GetCurrentPosition(), 0u);
  EXPECT_EQ(s->reader->position, kStreamBufferBytes) << "rewound and refilled from the start";
  EXPECT_EQ(s->bytesStreamed, kStreamBufferBytes);
  EXPECT_FALSE(s->bQuant);

  // A finished instance stays in the library until a later SoundPlayOnce call clears it out. That
  // call starts nothing here, so the count falls by one.
  int before = SoundLibSoundCount();
  EXPECT_EQ(SoundPlayOnce("", 0), nullptr);
  EXPECT_EQ(SoundLibSoundCount(), before - 1) << "the finished instance is released";
}

// The ring arithmetic in the buffer's own format: a mono 22050 Hz stream (two bytes a frame,
// half a source frame per output frame) ends in the tick whose play cursor passes its data.
TEST_F(SoundDevice, AResampledMonoStreamEndsInTheTickThatPassesItsData) {
  const uint32_t bytes = 200000;  // 100000 frames: 4.535 s at 22050 Hz
  // At 200000 bytes this would be a static sound if it were an effect; the second argument, 1,
  // makes it music and so a stream.
  CSoundDX* s = SoundPlayOnce(Wav("mono.wav", bytes, 1, 22050).c_str(), 1);
  ASSERT_NE(s, nullptr);
  ASSERT_NE(s->reader, nullptr) << "played on the music channel: it streams";
  // 1102.5 source frames a tick: tick 90 ends at frame 99225, tick 91 at 100327.
  for (int t = 1; t <= 90; ++t) {
    Tick();
    ASSERT_TRUE(SoundIsPlaying(s)) << "tick " << t;
  }
  // Tick 91 would need source frame 100327, but there are only 100000, so the end falls inside
  // this tick.
  Tick();
  EXPECT_FALSE(SoundIsPlaying(s));
  EXPECT_EQ(s->buffer->GetCurrentPosition(), 0u);
  EXPECT_EQ(s->bytesStreamed, kStreamBufferBytes);
  int before = SoundLibSoundCount();
  SoundPlayOnce("", 0);
  EXPECT_EQ(SoundLibSoundCount(), before - 1);
}

TEST_F(SoundDevice, StoppingAStreamAndPlayingAgainStartsFromTheBeginning) {
  CSoundDX* s = LoadSoundFile(Wav("music.wav", 600000).c_str(), SNDTYPE_MUSIC);
  SoundPlay(s, 1);
  // After 1.5 s the ring has gone round and its first bytes have been overwritten. Resetting the
  // play cursor alone would therefore play later data; the ring has to be refilled from the start
  // of the file too.
  for (int t = 0; t < 30; ++t) Tick();
  SoundStop(s);
  EXPECT_FALSE(SoundIsPlaying(s));
  SoundPlay(s, 1);
  std::vector<int16_t> out = Tick();
  for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], PatternSample(i)) << i;
}

TEST_F(SoundDevice, LoopingStreamedWavStartsOverAtItsEnd) {
  const size_t bytes = 300000;  // a WAV music file: streamed, shorter than a few rings
  CSoundDX* s = LoadSoundFile(Wav("loop.wav", bytes).c_str(), SNDTYPE_MUSIC);
  SoundPlay(s, 1);
  std::vector<int16_t> out;
  for (int t = 0; t < 80; ++t) {
    std::vector<int16_t> part = Tick();
    out.insert(out.end(), part.begin(), part.end());
  }
  EXPECT_TRUE(SoundIsPlaying(s));
  // The file holds 150000 samples and 352800 are rendered, so the end is passed twice. Sample
  // 150000 must be pattern sample 0 again, with no silence or repeated data at the join.
  for (size_t i = 0; i < out.size(); ++i)
    ASSERT_EQ(out[i], PatternSample(i % (bytes / 2))) << "sample " << i;
}

TEST_F(SoundDevice, VolumeAndPanGiveTheExpectedGains) {
  std::string path = Wav("fx.wav", 8000);
  // Levels are in hundredths of a decibel, hence the division by 2000: -512 is 5.12 dB down, a
  // factor of about 0.555. Half volume and half pan both lead to this same step.
  const float g512 = std::pow(10.0f, -512.0f / 2000.0f);
  struct Case {
    float volume, pan, left, right;
  } cases[] = {
      {1, 0, 1, 1},        {0.5f, 0, g512, g512}, {1, 0.5f, g512, 1},
      {1, -0.5f, 1, g512}, {1, 1, 0, 1},          {0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    CSoundDX* s = LoadSoundFile(path.c_str(), SNDTYPE_SOUND);
    s->pan = c.pan;
    // With 1.0f the pan stored in the field applies in full: 0.5 lowers the left side only, and 1
    // silences it.
    SoundSetPan(s, 1.0f);
    SoundSetVolume(s, c.volume);
    SoundPlay(s, 0);
    std::vector<int16_t> out;
    SoundDeviceRender(20, &out);
    for (size_t i = 0; i < out.size(); ++i) {
      float want = static_cast<float>(PatternSample(i)) * (i % 2 ? c.right : c.left);
      ASSERT_NEAR(out[i], want, 1.0) << "volume " << c.volume << " pan " << c.pan << " @" << i;
    }
    // The sound has played only 882 of its 2000 frames, so if it were kept it would be mixed into
    // the next case.
    SoundRelease(s);
  }
}

TEST_F(SoundDevice, MonoAtHalfRateIsConvertedWhenMixed) {
  CSoundDX* s = LoadSoundFile(Wav("mono.wav", 4000, 1, 22050).c_str(), SNDTYPE_SOUND);
  ASSERT_NE(s->buffer, nullptr);
  SoundPlay(s, 0);
  std::vector<int16_t> out;
  SoundDeviceRender(40, &out);  // 1764 frames from 882 source frames
  for (size_t f = 0; f + 2 < out.size() / 2; ++f) {
    float a = PatternSample(f / 2), b = PatternSample(f / 2 + 1);
    // Two output frames fall on each source frame. Frame 2 is source sample 1 itself, and frame 3
    // is the mean of samples 1 and 2.
    float want = f % 2 ? (a + b) / 2 : a;
    ASSERT_NEAR(out[2 * f], want, 1.0) << f;
    ASSERT_EQ(out[2 * f], out[2 * f + 1]) << "both sides of a mono sound";
  }
}

TEST_F(SoundDevice, EightBitSamplesAreCentredAndScaled) {
  std::string path = dir_.File("b8.wav");
  ASSERT_TRUE(WriteFile(path, WavImage({128, 192, 64, 255, 0}, 1, 44100, 8)));
  CSoundDX* s = LoadSoundFile(path.c_str(), SNDTYPE_SOUND);
  SoundPlay(s, 0);
  std::vector<int16_t> out;
  SoundDeviceRender(1, &out);
  // Eight-bit WAV samples are unsigned with 128 as the middle, so each becomes (value - 128) *
  // 256: 192 gives 64 * 256 = 16384, and 255 gives 127 * 256 = 32512.
  const int16_t want[] = {0, 16384, -16384, 32512, -32768};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(out[2 * i], want[i]);
    EXPECT_EQ(out[2 * i + 1], want[i]);
  }
  EXPECT_EQ(out[10], 0) << "then the buffer ended";
}

TEST_F(SoundDevice, StaticSoundEndsAtItsStartOrLoops) {
  std::string path = Wav("short.wav", 4000);  // 1000 frames
  for (int loop : {0, 1}) {
    CSoundDX* s = LoadSoundFile(path.c_str(), SNDTYPE_SOUND);
    SoundPlay(s, loop);
    std::vector<int16_t> out;
    SoundDeviceRender(50, &out);  // 2205 frames
    for (size_t i = 0; i < out.size(); ++i) {
      // The file has 2000 samples and 4410 are rendered, so the looped sound wraps twice, while
      // the other is silent from sample 2000 on.
      int16_t want = i < 2000 ? PatternSample(i) : loop ? PatternSample(i % 2000) : 0;
      ASSERT_EQ(out[i], want) << "loop " << loop << " @" << i;
    }
    // No service pass runs in this test: rendering alone ends a static sound.
    EXPECT_EQ(SoundIsPlaying(s), loop == 1);
    if (!loop) {
      EXPECT_EQ(s->buffer->GetCurrentPosition(), 0u) << "rests at the start";
      SoundPlay(s, 0);
      out.clear();
      SoundDeviceRender(1, &out);
      EXPECT_EQ(out[0], PatternSample(0)) << "and plays again from there";
    }
    SoundRelease(s);
  }
}

TEST_F(SoundDevice, InstancesShareDataButKeepTheirOwnCursors) {
  CSoundDX* base = LoadSoundFile(Wav("dup.wav", 40000).c_str(), SNDTYPE_SOUND);
  CSoundDX* a = Instantiate(base);
  CSoundDX* b = Instantiate(base);
  ASSERT_NE(a->buffer, nullptr);
  ASSERT_NE(b->buffer, nullptr);
  EXPECT_EQ(a->reader, nullptr);
  SoundSetVolume(a, 1);
  SoundPlay(a, 0);
  std::vector<int16_t> out;
  SoundDeviceRender(10, &out);  // 441 frames of a alone
  SoundPlay(b, 0);
  SoundRelease(base);  // the shared data outlives the sound it was loaded for
  out.clear();
  SoundDeviceRender(10, &out);
  for (size_t i = 0; i < out.size(); ++i) {
    // By now a has played 441 frames, or 882 samples, while b begins at 0. The voices are added
    // and the sum is limited to the 16-bit range instead of wrapping round.
    int want = PatternSample(i + 882) + PatternSample(i);
    ASSERT_EQ(out[i], std::clamp(want, -32768, 32767)) << i;
  }
}

TEST_F(SoundDevice, StaticEffectsDecodeNothingWhilePlaying) {
  CSoundDX* s = LoadSoundFile(Wav("fx.wav", 20000).c_str(), SNDTYPE_SOUND);
  EXPECT_EQ(s->reader, nullptr);
  SoundPlay(s, 0);
  EXPECT_FALSE(s->bQuant) << "the streaming thread leaves static sounds alone";
  CSoundDX* m = LoadSoundFile(Wav("m.wav", 20000).c_str(), SNDTYPE_MUSIC);
  SoundPlay(m, 1);
  // For a streamed sound bQuant follows play and pause, so a paused stream is not refilled.
  EXPECT_TRUE(m->bQuant);
  SoundPause(m);
  EXPECT_FALSE(m->bQuant);
}

// Uses no fixture, since SetUp there would start a device. Every call must accept a sound without
// a buffer, and the library must be empty after the shutdown.
TEST(SoundWithoutDevice, EverythingIsSilentAndNothingBreaks) {
  ASSERT_FALSE(sndInitWith(SoundDeviceOptions{}));  // no platform output has been opened
  EXPECT_FALSE(SoundAvailable());
  TempDir dir;
  ASSERT_TRUE(WritePatternWav(dir.File("a.wav"), 4000));
  CSoundDX* s = GetSound(dir.File("a.wav").c_str(), SNDTYPE_SOUND);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->buffer, nullptr);
  SoundPlay(s, 1);
  EXPECT_FALSE(SoundIsPlaying(s));
  SoundFade(s, SND_FADE_OUT, nullptr);
  SoundStop(s);
  PlayMusic(dir.File("a.wav").c_str());
  PlayMusic("other.ogg");
  StopMusic();
  SoundServicePass();
  SoundShutdown();
  EXPECT_EQ(SoundLibSoundCount(), 0);
}

TEST(SoundHeadlessOutput, AnEffectAppearsInThePulledSamplesWithItsGain) {
  plat::Options options;
  options.backend = plat::Backend::Headless;
  ASSERT_TRUE(plat::Init(options));
  SoundDeviceOptions o;
  o.serviceThread = false;
  ASSERT_TRUE(sndInitWith(o));
  EXPECT_TRUE(SoundAvailable());
  TempDir dir;
  ASSERT_TRUE(WritePatternWav(dir.File("a.wav"), 40000));
  CSoundDX* s = GetSound(dir.File("a.wav").c_str(), SNDTYPE_SOUND);
  SoundSetVolume(s, 0.25f);  // -1093
  SoundPlay(s, 0);
  plat::HeadlessAdvance(20);
  std::vector<int16_t> got = plat::HeadlessLastAudio();
  ASSERT_EQ(got.size(), 882u * 2);
  // A volume of 0.25 is 10.93 dB down, a factor of about 0.284.
  const float gain = std::pow(10.0f, -1093.0f / 2000.0f);
  for (size_t i = 0; i < got.size(); ++i) ASSERT_NEAR(got[i], PatternSample(i) * gain, 1.0) << i;
  // The sound device goes before the platform whose output it uses. Shutting the platform down as
  // well keeps SoundWithoutDevice valid if the tests run in another order, as it needs an output
  // that is not open.
  SoundShutdown();
  plat::Shutdown();
}

}  // namespace
