/*
 * Exercises the sound library from set loading and named lookup to playback, fades, music switches
 * and release, mostly by comparing buffer attenuations and sound counts with exact numbers. The
 * fixture opens no output and starts no service thread, so a test moves time itself: rendering
 * advances the play cursors, and a service pass then advances the fades by what was heard. Music
 * passes from the next track to the current one once the old track has faded to zero. The log
 * tests run in a temporary working directory, where the log file is created. The last two tests
 * switch on the real service thread, and the final one adds a thread that pulls audio during
 * shutdown.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "base/log.h"
#include "res/ini.h"
#include "snd/mixer.h"
#include "snd/sound.h"
#include "snd/sound_device.h"
#include "tests/snd/fixtures.h"

using namespace sndtest;

namespace {

// Inputs outside 0 to 1 count as the nearer end: -3 gives the -10000 of 0, and 7 gives the 0 of 1.
// The curve between is not linear: going from 1 to 0.5 costs 512, and from 0.5 to 0.25 another
// 581.
TEST(VolumeToAttenuation, MatchesTheCurve) {
  struct Case {
    float v;
    int want;
  } cases[] = {{0, -10000},  {0.01f, -4881}, {0.1f, -1973}, {0.25f, -1093}, {0.5f, -512},
               {0.7f, -260}, {0.9f, -73},    {1, 0},        {-3, -10000},   {7, 0}};
  for (const Case& c : cases) EXPECT_EQ(VolumeToAttenuation(c.v), c.want) << c.v;
}

// Each test gets its own directory and a freshly started device. Sound counts, slot numbers and
// generator seeds therefore do not depend on which tests ran before.
class SoundLibrary : public ::testing::Test {
 protected:
  // A sound device without output or thread: played and serviced by hand.
  static bool StartDevice() {
    SoundDeviceOptions o;
    o.openOutput = false;
    // With no service thread, fades and streams move only when a test calls SoundServicePass,
    // which is what makes the volume after each tick exactly predictable.
    o.serviceThread = false;
    o.deviceWithoutOutput = true;
    return sndInitWith(o);
  }
  void SetUp() override {
    ASSERT_TRUE(StartDevice());
    // 8000 bytes are 4000 samples, or 2000 stereo frames: about 45 ms, less than one 50 ms tick.
    // An effect that must last several ticks has to be played looped.
    for (const char* n : {"a", "b", "c", "d"}) ASSERT_TRUE(WritePatternWav(Path(n, "wav"), 8000));
    // Music long enough to stream for a while.
    ASSERT_TRUE(WritePatternWav(Path("m1", "wav"), 400000));
    ASSERT_TRUE(WritePatternWav(Path("m2", "wav"), 400000));
    ASSERT_TRUE(WritePatternWav(Path("m3", "wav"), 400000));
  }
  // Runs before dir_ is destroyed, so the sounds are gone before their files are removed.
  void TearDown() override {
    SoundShutdown();
    IniFlushCache();
  }
  std::string Path(const char* stem, const char* ext) const {
    return dir_.File(std::string(stem) + "." + ext);
  }
  // Writes a sound set; "@" in the text stands for the fixture directory.
  std::string SoundSet(const std::string& text) {
    // The file is snd.ini for every call, so a later set in the same test replaces the earlier one
    // on disk; the ini cache must be flushed before the new text is loaded.
    std::string out;
    for (char ch : text) out += ch == '@' ? dir_.Path().string() : std::string(1, ch);
    std::string file = dir_.File("snd.ini");
    std::ofstream(file) << out;
    return file;
  }
  // One tick is 50 ms of sound followed by one service pass. Rendering must come first, because a
  // pass steps a fade only if the play cursor has moved. A full fade counts 1000 down by 50 a
  // tick, so it takes 20 ticks.
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) {
      SoundDeviceRender(50, nullptr);
      SoundServicePass();
    }
  }
  TempDir dir_;
};

// Each section covers one case: a overrides the defaults of main, b leaves them out, and c gives
// an empty value and a zero frequency. The section late comes before the d it refers to, noname0
// has a gap at the very start, and selfish refers to itself.
const char* kSet =
    "[main]\nmaxvolume = 0.5\nloop = 1\n"
    "[a]\nname = @/a.wav\nmaxvolume = 1\npan = -0.5\nloop = 0.9\nr = 3.7\n"
    "[b]\nname = @/b.wav\n"
    "[c]\nname = @/c.wav\nloop = \nmaxfrq = 0\nminfrq = 5\n"
    "[ev]\nname0 = a\nname1 = b\nname2 = c\nr = 2\n"
    "[noname0]\nname1 = a\nname2 = b\n"
    "[selfish]\nname0 = selfish\n"
    "[late]\nname0 = d\n"
    "[d]\nname = @/d.wav\n";

TEST_F(SoundLibrary, SectionsReadTheirKeysWithDefaultsFromMain) {
  LoadSoundSet(SoundSet(kSet).c_str());
  auto* a = static_cast<CSoundDX*>(FindSound("a"));
  // The section is written [b], so this lookup also checks that letter case does not matter.
  auto* b = static_cast<CSoundDX*>(FindSound("B"));
  auto* c = static_cast<CSoundDX*>(FindSound("c"));
  ASSERT_TRUE(a && b && c);
  EXPECT_FALSE(a->loop) << "0.9 truncates to 0";
  EXPECT_EQ(a->volume, 1.0f);
  EXPECT_EQ(a->buffer->GetVolume(), 0);
  EXPECT_TRUE(b->loop) << "missing: from main";
  EXPECT_EQ(b->volume, 0.5f);
  // The buffer gets the attenuation of the inherited volume: 0.5 becomes -512 on the curve.
  EXPECT_EQ(b->buffer->GetVolume(), -512);
  EXPECT_TRUE(c->loop) << "empty: from main";
  EXPECT_EQ(c->maxFrequency, 1.0f) << "maxfrq 0 makes both frequencies 1";
  EXPECT_EQ(c->minFrequency, 1.0f);
  // A sound plays at its own pan: -0.5 keeps the left side and lowers the right one.
  EXPECT_EQ(a->pan, -0.5f);
  // The pan lowers the right side to half, and half has the same attenuation as a volume of 0.5.
  EXPECT_EQ(a->buffer->GetPan(), -512);
  // "r" of the event (2) overrides that of its variants.
  EXPECT_EQ(a->rSquared, 4);
  EXPECT_EQ(FindSound("ev")->rSquared, 4);
  // Neither d, nor late which uses it, nor main gives an "r", so the value stays 0.
  EXPECT_EQ(FindSound("d")->rSquared, 0);
}

TEST_F(SoundLibrary, EventsCollectTheirVariantsUntilTheFirstGap) {
  LoadSoundSet(SoundSet(kSet).c_str());
  // The cast to CSoundEvent is valid only because this section has no sound of its own; IsEvent
  // confirms it before variants are read.
  auto* ev = static_cast<CSoundEvent*>(FindSound("ev"));
  ASSERT_TRUE(ev && ev->IsEvent());
  ASSERT_EQ(ev->variantCount, 3u);
  EXPECT_EQ(ev->variants[0], FindSound("a"));
  EXPECT_EQ(ev->variants[2], FindSound("c"));
  auto* none = static_cast<CSoundEvent*>(FindSound("noname0"));
  ASSERT_TRUE(none && none->IsEvent());
  EXPECT_EQ(none->variantCount, 0u) << "no name0: no variants, whatever follows";
  auto* late = static_cast<CSoundEvent*>(FindSound("late"));
  ASSERT_EQ(late->variantCount, 1u);
  EXPECT_NE(static_cast<CSoundDX*>(late->variants[0])->buffer, nullptr)
      << "a variant defined further down is loaded from its section";
}

TEST_F(SoundLibrary, InstancesOfAnEventFollowTheLibrarysGenerator) {
  LoadSoundSet(SoundSet(kSet).c_str());
  // The starting seed is written out rather than read back, so the test also pins the library's
  // initial seed and the fact that loading a set draws nothing.
  uint32_t seed = 125423;
  const char* names[] = {"a", "b", "c"};
  for (int i = 0; i < 12; ++i) {
    seed = seed * 214013u + 2531011u;
    // Bits 16 to 30 of the seed are scaled to 0..2. The first step gives the seed 1074879734,
    // whose bits are 16401; 3 * 16401 / 32768 is 1, so the first instance is b.
    int pick = static_cast<int>(3u * ((seed >> 16) & 0x7FFF) / 32768u);
    CSoundDX* s = GetSound(i % 2 ? "EV" : "ev", SNDTYPE_SOUND);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->name, names[pick]) << "draw " << i;
    EXPECT_NE(s->buffer, nullptr);
    EXPECT_NE(s, FindSound(names[pick])) << "a new instance, not the template";
  }
}

TEST_F(SoundLibrary, AnEventWithoutVariantsGivesSilenceAndDrawsNothing) {
  LoadSoundSet(SoundSet(kSet).c_str());
  // Taken after loading, so that the comparison below covers GetSound alone: an event with nothing
  // to choose from must not shift the sequence of later draws.
  uint32_t seed = SoundGeneratorSeed();
  CSoundDX* s = GetSound("noname0", SNDTYPE_SOUND);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->buffer, nullptr);
  EXPECT_EQ(SoundGeneratorSeed(), seed);
  SoundPlay(s, 0);
  EXPECT_FALSE(SoundIsPlaying(s));
}

// Both picking an instance and asking whether the event plays go through its variants, so each
// must come to an end when a variant leads back to the event itself.
TEST_F(SoundLibrary, AnEventNamingItselfDoesNotHang) {
  LoadSoundSet(SoundSet(kSet).c_str());
  CSoundDX* s = GetSound("selfish", SNDTYPE_SOUND);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->buffer, nullptr);
  EXPECT_FALSE(SoundIsPlaying(FindSound("selfish")));
}

TEST_F(SoundLibrary, GetSoundByNameOrFile) {
  LoadSoundSet(SoundSet(kSet).c_str());
  // An empty or null name yields no object at all, whereas an unknown name, tested at the end,
  // yields a silent sound that callers can use without a check.
  EXPECT_EQ(GetSound("", SNDTYPE_SOUND), nullptr);
  EXPECT_EQ(GetSound(nullptr, SNDTYPE_SOUND), nullptr);
  // No section has this name, so it is taken as a path and loaded directly, with the requested
  // type deciding that it streams.
  CSoundDX* file = GetSound(Path("d", "wav").c_str(), SNDTYPE_MUSIC);
  ASSERT_NE(file, nullptr);
  EXPECT_STREQ(file->name, Path("d", "wav").c_str());
  EXPECT_EQ(file->sndMode, SNDTYPE_MUSIC);
  EXPECT_NE(file->reader, nullptr) << "music streams";
  CSoundDX* nothing = GetSound("no_such_sound", SNDTYPE_SOUND);
  ASSERT_NE(nothing, nullptr);
  EXPECT_EQ(nothing->buffer, nullptr);
}

TEST_F(SoundLibrary, PlayOnceFollowsTheChannelVolumeAndReleasesFinishedSounds) {
  LoadSoundSet(SoundSet(kSet).c_str());
  int base = SoundLibSoundCount();
  SetChannelVolume(0, 0);
  EXPECT_EQ(SoundPlayOnce("a", 0), nullptr);
  // Brackets the cutoff: 0.009 is refused and 0.01 below is accepted. A refusal happens before an
  // instance is created, which the count confirms.
  SetChannelVolume(0.009f, 0);
  EXPECT_EQ(SoundPlayOnce("a", 0), nullptr);
  EXPECT_EQ(SoundLibSoundCount(), base) << "nothing was made";
  SetChannelVolume(0.01f, 0);
  CSoundDX* s = SoundPlayOnce("b", 0);
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->bAuto);
  EXPECT_FALSE(s->loop) << "played once even though b loops";
  EXPECT_TRUE(SoundIsPlaying(s));
  EXPECT_EQ(SoundPlayOnce("a", 7), nullptr) << "no such channel";
  SoundDeviceRender(100, nullptr);  // b (2000 frames) has finished
  // The finished sound is still counted, because playing to the end does not release it.
  EXPECT_EQ(SoundLibSoundCount(), base + 1);
  // The empty name starts nothing, but the call still sweeps out finished one-shot sounds, and so
  // the count falls back to base.
  SoundPlayOnce("", 0);
  EXPECT_EQ(SoundLibSoundCount(), base);
}

// Channel 1 governs music and channel 0 effects. The buffer gets the sound's own volume times that
// of its channel: 1.0 * 0.5 gives -512 for the music and leaves the effect at 0.
TEST_F(SoundLibrary, ChannelVolumeIsReappliedToEverySound) {
  CSoundDX* music = LoadSoundFile(Path("m1", "wav").c_str(), SNDTYPE_MUSIC);
  CSoundDX* effect = LoadSoundFile(Path("a", "wav").c_str(), SNDTYPE_SOUND);
  SetChannelVolume(0.5f, 1);
  EXPECT_EQ(music->buffer->GetVolume(), -512);
  EXPECT_EQ(effect->buffer->GetVolume(), 0);
  EXPECT_EQ(music->volume, 1.0f) << "the sound's own volume is kept";
  SetChannelVolume(0.25f, 0);
  EXPECT_EQ(effect->buffer->GetVolume(), -1093);
  SetChannelVolume(1, 1);
  EXPECT_EQ(music->buffer->GetVolume(), 0);
}

TEST_F(SoundLibrary, PlayMusicOfTheSameTrackDoesNothing) {
  std::string m1 = Path("m1", "wav");
  PlayMusic(m1.c_str());
  CSoundDX* cur = CurrentMusic();
  ASSERT_NE(cur, nullptr);
  // 25 ticks outlast the 20 of the fade in, so the repeated request meets a track at full volume
  // with no fade running.
  Ticks(25);
  int count = SoundLibSoundCount();
  PlayMusic(m1.c_str());
  EXPECT_EQ(CurrentMusic(), cur);
  EXPECT_EQ(NextMusic(), nullptr);
  EXPECT_EQ(cur->fadeMode, SND_FADE_NONE);
  EXPECT_EQ(SoundLibSoundCount(), count);
  EXPECT_EQ(cur->buffer->GetVolume(), 0);
}

TEST_F(SoundLibrary, PlayMusicOfAnotherTrackFadesOutThenIn) {
  std::string m1 = Path("m1", "wav"), m2 = Path("m2", "wav");
  PlayMusic(m1.c_str());
  CSoundDX* first = CurrentMusic();
  EXPECT_EQ(first->buffer->GetVolume(), -10000) << "a fade in starts silent";
  Ticks(20);
  EXPECT_EQ(first->buffer->GetVolume(), 0);
  EXPECT_EQ(first->fadeMode, SND_FADE_NONE);

  PlayMusic(m2.c_str());
  CSoundDX* second = NextMusic();
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(SoundIsPlaying(second));
  // Stops one tick short of the end. At t = 6 the level is 1000 - 300 = 700, so the buffer should
  // be at -260; at t = 19 it is 50 and the first track is still current.
  for (int t = 1; t < 20; ++t) {
    Ticks(1);
    ASSERT_EQ(CurrentMusic(), first) << t;
    EXPECT_TRUE(SoundIsPlaying(first));
    EXPECT_EQ(first->buffer->GetVolume(), VolumeToAttenuation((1000 - 50 * t) / 1000.0f)) << t;
  }
  Ticks(1);  // one second: the first track has stopped and the second begins
  EXPECT_EQ(CurrentMusic(), second);
  EXPECT_EQ(NextMusic(), nullptr);
  // No set is loaded here, so the first track was the first sound made and sat in slot 0.
  EXPECT_EQ(SoundLibAt(0), nullptr) << "the replaced track is released";
  EXPECT_TRUE(SoundIsPlaying(second));
  // The new track starts silent in the same pass that stops the old one; its first fade step
  // belongs to the next tick.
  EXPECT_EQ(second->buffer->GetVolume(), -10000);
  for (int t = 1; t <= 20; ++t) {
    Ticks(1);
    EXPECT_EQ(second->buffer->GetVolume(), VolumeToAttenuation(50 * t / 1000.0f)) << t;
  }
  EXPECT_EQ(second->fadeMode, SND_FADE_NONE);
  EXPECT_TRUE(second->bQuant) << "a stream stays with the streaming thread";
}

TEST_F(SoundLibrary, MusicSwitchesDoNotPileUpSounds) {
  const std::string tracks[] = {Path("m1", "wav"), Path("m2", "wav"), Path("m3", "wav")};
  PlayMusic(tracks[0].c_str());
  Ticks(20);
  for (int i = 1; i <= 12; ++i) {
    PlayMusic(tracks[i % 3].c_str());
    // A complete switch needs 40 ticks, 20 out and 20 in. At i = 4 m2 is requested, but after only
    // 5 ticks i = 5 asks for m3, so the waiting m2 must be dropped and released.
    Ticks(i % 4 == 0 ? 5 : 41);  // some switches are overtaken by the next one
  }
  Ticks(41);
  EXPECT_LE(SoundLibSoundCount(), 2);
  ASSERT_NE(CurrentMusic(), nullptr);
  // The last request, i = 12, is for track 12 % 3 = 0.
  EXPECT_STREQ(CurrentMusic()->name, tracks[0].c_str());
  EXPECT_TRUE(SoundIsPlaying(CurrentMusic()));
}

TEST_F(SoundLibrary, StopMusicCallsOffASwitchInProgress) {
  PlayMusic(Path("m1", "wav").c_str());
  Ticks(20);
  PlayMusic(Path("m2", "wav").c_str());
  Ticks(5);
  StopMusic();
  EXPECT_EQ(NextMusic(), nullptr);
  // StopMusic drops the waiting track but keeps the stopped one as current, which is what lets a
  // later call without a name resume it.
  EXPECT_FALSE(SoundIsPlaying(CurrentMusic()));
  PlayMusic(Path("m3", "wav").c_str());
  Ticks(60);
  EXPECT_STREQ(CurrentMusic()->name, Path("m3", "wav").c_str());
  PlayMusic(nullptr);  // no name: the current track goes on
  EXPECT_STREQ(CurrentMusic()->name, Path("m3", "wav").c_str());
  StopMusic();
  PlayMusic("");
  EXPECT_TRUE(SoundIsPlaying(CurrentMusic())) << "no name resumes a stopped track";
}

// A track stopped while it fades out for a switch must not carry the dead fade along: played
// again, it plays at its volume instead of fading out into silence.
TEST_F(SoundLibrary, AStoppedSwitchLeavesTheTrackPlayableAtItsVolume) {
  std::string m1 = Path("m1", "wav");
  // The second round begins with m1 stopped but still current, so it also covers starting again
  // from that state.
  for (const char* again : {"same name", "no name"}) {
    PlayMusic(m1.c_str());
    Ticks(20);
    PlayMusic(Path("m2", "wav").c_str());
    Ticks(5);
    StopMusic();
    PlayMusic(std::string(again) == "no name" ? nullptr : m1.c_str());
    Ticks(40);
    CSoundDX* cur = CurrentMusic();
    ASSERT_NE(cur, nullptr) << again;
    EXPECT_STREQ(cur->name, m1.c_str()) << again;
    EXPECT_TRUE(SoundIsPlaying(cur)) << again;
    EXPECT_EQ(cur->fadeMode, SND_FADE_NONE) << again;
    EXPECT_EQ(cur->buffer->GetVolume(), 0) << again;
    StopMusic();
  }
}

// Asked for again while it fades out towards another track, the current track stays: the
// switch is called off and the track comes back up from where its fade had got to.
TEST_F(SoundLibrary, PlayMusicOfTheCurrentTrackCallsOffASwitch) {
  std::string m1 = Path("m1", "wav");
  PlayMusic(m1.c_str());
  Ticks(20);
  CSoundDX* first = CurrentMusic();
  PlayMusic(Path("m2", "wav").c_str());
  Ticks(6);  // level 700
  ASSERT_EQ(first->buffer->GetVolume(), VolumeToAttenuation(0.7f));
  // Counts both the current track and the one waiting; calling off the switch must bring this down
  // by exactly one.
  int before = SoundLibSoundCount();
  PlayMusic(m1.c_str());
  EXPECT_EQ(NextMusic(), nullptr);
  EXPECT_EQ(SoundLibSoundCount(), before - 1) << "the track that would have followed is released";
  // The fade in resumes at 700 instead of 0, so it needs only 6 ticks: 750 after the first, 1000
  // after the sixth.
  for (int t = 1; t <= 6; ++t) {
    Ticks(1);
    EXPECT_EQ(first->buffer->GetVolume(), VolumeToAttenuation((700 + 50 * t) / 1000.0f)) << t;
  }
  Ticks(40);
  EXPECT_EQ(CurrentMusic(), first);
  EXPECT_TRUE(SoundIsPlaying(first));
  EXPECT_EQ(first->fadeMode, SND_FADE_NONE);
  EXPECT_EQ(first->buffer->GetVolume(), 0);

  // Called off before its fade out took a single step: the track never leaves full volume.
  PlayMusic(Path("m3", "wav").c_str());
  // No tick lies between the two requests, so the level is still 1000 and there is nothing to fade
  // back in.
  PlayMusic(m1.c_str());
  EXPECT_EQ(NextMusic(), nullptr);
  for (int t = 1; t <= 3; ++t) {
    Ticks(1);
    EXPECT_EQ(first->buffer->GetVolume(), 0) << t;
  }
  EXPECT_EQ(first->fadeMode, SND_FADE_NONE);
  EXPECT_EQ(CurrentMusic(), first);
}

// A switch that begins while the current track is still fading in fades it out from the
// level it has reached, never jumping up to full volume first.
TEST_F(SoundLibrary, AFadeOutStartsFromTheLevelReached) {
  PlayMusic(Path("m1", "wav").c_str());
  Ticks(6);  // fading in: level 300
  CSoundDX* first = CurrentMusic();
  ASSERT_EQ(first->buffer->GetVolume(), VolumeToAttenuation(0.3f));
  PlayMusic(Path("m2", "wav").c_str());
  CSoundDX* second = NextMusic();
  ASSERT_NE(second, nullptr);
  // From level 300 the fade out lasts 6 ticks instead of 20. The loop covers the first five, down
  // to level 50, and the tick after it reaches 0.
  for (int t = 1; t <= 5; ++t) {
    Ticks(1);
    EXPECT_EQ(first->buffer->GetVolume(), VolumeToAttenuation((300 - 50 * t) / 1000.0f)) << t;
    EXPECT_EQ(CurrentMusic(), first) << t;
  }
  Ticks(1);  // level 0: the switch completes
  EXPECT_EQ(CurrentMusic(), second);
  EXPECT_TRUE(SoundIsPlaying(second));
  EXPECT_EQ(second->buffer->GetVolume(), -10000);
  Ticks(20);
  EXPECT_EQ(second->buffer->GetVolume(), 0);
}

// Losing focus in the middle of a switch holds the fade where it is; regaining it finishes
// the switch.
TEST_F(SoundLibrary, AFocusPauseHoldsAMusicSwitchAndResumeFinishesIt) {
  PlayMusic(Path("m1", "wav").c_str());
  Ticks(20);
  CSoundDX* first = CurrentMusic();
  PlayMusic(Path("m2", "wav").c_str());
  CSoundDX* second = NextMusic();
  Ticks(5);
  PauseAllSounds();
  // 30 ticks are more than the whole fade, so a fade that ran on during the pause would have
  // finished the switch by now.
  Ticks(30);
  EXPECT_EQ(CurrentMusic(), first);
  // Five ticks used 250 of the 1000, and the paused ticks used none.
  EXPECT_EQ(first->fadeLeft, 750);
  EXPECT_FALSE(SoundIsPlaying(first));
  ResumeAllSounds();
  // The remaining 750 take exactly 15 ticks, after which the second track starts its own fade in.
  Ticks(15);
  EXPECT_EQ(CurrentMusic(), second);
  EXPECT_TRUE(SoundIsPlaying(second));
  Ticks(20);
  EXPECT_EQ(second->buffer->GetVolume(), 0);
}

// A stream whose play cursor has not moved gets no fade step either: the fade follows what
// was heard, not the passes of the thread.
TEST_F(SoundLibrary, AStreamThatDidNotPlayGetsNoFadeStep) {
  PlayMusic(Path("m1", "wav").c_str());
  CSoundDX* m = CurrentMusic();
  // Service passes without rendering: the cursor stays put, so fadeLeft must stay at 1000 until
  // the tick below plays 50 ms.
  for (int i = 0; i < 3; ++i) SoundServicePass();
  EXPECT_EQ(m->fadeLeft, 1000);
  EXPECT_EQ(m->buffer->GetVolume(), -10000);
  Ticks(1);
  EXPECT_EQ(m->fadeLeft, 950);
  EXPECT_EQ(m->buffer->GetVolume(), VolumeToAttenuation(0.05f));
}

// SoundFade takes a plain function, which cannot capture a local counter. An ordinary int is
// enough, since the passes that call it run on the test's own thread.
int g_fadesDone = 0;
void CountFadeDone(CSoundDX*) {
  ++g_fadesDone;
}

// A static effect fades over twenty ticks like music; at the end the thread lets it go
// (bQuant clears), a fade out stops it, and the done function runs once.
TEST_F(SoundLibrary, AStaticSoundFadesAndIsLetGoAtTheEnd) {
  for (uint32_t mode : {SND_FADE_IN, SND_FADE_OUT}) {
    CSoundDX* s = LoadSoundFile(Path("a", "wav").c_str(), SNDTYPE_SOUND);
    ASSERT_EQ(s->reader, nullptr);
    // Looped, since the file is shorter than one tick and would otherwise end before the fade
    // does.
    SoundPlay(s, 1);
    g_fadesDone = 0;
    SoundFade(s, mode, CountFadeDone);
    EXPECT_TRUE(s->bQuant);
    for (int t = 1; t < 20; ++t) {
      Ticks(1);
      int level = mode == SND_FADE_IN ? 50 * t : 1000 - 50 * t;
      EXPECT_EQ(s->buffer->GetVolume(), VolumeToAttenuation(level / 1000.0f)) << mode << " " << t;
    }
    EXPECT_EQ(g_fadesDone, 0);
    // The twentieth tick brings the fade to its end, so the callback, the clearing of bQuant and,
    // for a fade out, the stop are all due in this pass.
    Ticks(1);
    EXPECT_EQ(g_fadesDone, 1) << mode;
    EXPECT_FALSE(s->bQuant) << mode;
    EXPECT_EQ(s->fadeMode, SND_FADE_NONE) << mode;
    EXPECT_EQ(SoundIsPlaying(s), mode == SND_FADE_IN) << mode;
    Ticks(5);
    EXPECT_EQ(g_fadesDone, 1) << "called once";
    SoundRelease(s);
  }
}

// An event may name another event: each level draws once from the library's generator.
TEST_F(SoundLibrary, AnEventOfEventsDrawsOncePerLevel) {
  LoadSoundSet(SoundSet(std::string(kSet) + "[outer]\nname0 = ev\nname1 = d\n").c_str());
  uint32_t seed = SoundGeneratorSeed();
  // Mirrors one draw of the library on the local seed and returns an index below n. For example,
  // bits of 16401 with n = 2 give 32802 / 32768, which is 1.
  auto draw = [&](uint32_t n) {
    seed = seed * 214013u + 2531011u;
    return n * ((seed >> 16) & 0x7FFF) / 32768u;
  };
  const char* inner[] = {"a", "b", "c"};
  for (int i = 0; i < 10; ++i) {
    // The second draw happens only if the first picks ev. Picking d costs a single draw, so the
    // order of evaluation here must match the library's.
    std::string want = draw(2) == 0 ? inner[draw(3)] : "d";
    CSoundDX* s = GetSound("outer", SNDTYPE_SOUND);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(std::string(s->name), want) << i;
    // Comparing the seeds catches an extra or missing draw even when the chosen name happens to be
    // right.
    EXPECT_EQ(SoundGeneratorSeed(), seed) << i;
  }
}

TEST_F(SoundLibrary, PauseAndResumeAllFollowFocus) {
  CSoundDX* fx = LoadSoundFile(Path("a", "wav").c_str(), SNDTYPE_SOUND);
  CSoundDX* idle = LoadSoundFile(Path("b", "wav").c_str(), SNDTYPE_SOUND);
  CSoundDX* music = LoadSoundFile(Path("m1", "wav").c_str(), SNDTYPE_MUSIC);
  SoundPlay(fx, 1);
  SoundPlay(music, 1);
  PauseAllSounds();
  EXPECT_FALSE(SoundIsPlaying(fx));
  EXPECT_FALSE(SoundIsPlaying(music));
  // The flag records which sounds the pause itself stopped. Resume relies on it, so a sound that
  // was idle beforehand is not started.
  EXPECT_TRUE(fx->pausedByFocus);
  EXPECT_FALSE(idle->pausedByFocus);
  uint32_t pos = fx->buffer->GetCurrentPosition();
  ResumeAllSounds();
  EXPECT_TRUE(SoundIsPlaying(fx));
  EXPECT_TRUE(SoundIsPlaying(music));
  EXPECT_FALSE(SoundIsPlaying(idle));
  EXPECT_FALSE(fx->pausedByFocus);
  EXPECT_EQ(fx->buffer->GetCurrentPosition(), pos) << "a pause does not rewind";
}

TEST_F(SoundLibrary, OperationsOnEventsDoNothingButTheyReportTheirVariants) {
  LoadSoundSet(SoundSet(kSet).c_str());
  CSound* ev = FindSound("ev");
  SoundPlay(ev, 1);
  SoundSetVolume(ev, 0.1f);
  SoundFade(ev, SND_FADE_OUT, nullptr);
  EXPECT_FALSE(SoundIsPlaying(ev));
  EXPECT_FALSE(ev->bQuant);
  // Plays the template of variant b directly; the event has no playback of its own and reports
  // whether one of its variants is playing.
  SoundPlay(FindSound("b"), 1);
  EXPECT_TRUE(SoundIsPlaying(ev));
}

TEST_F(SoundLibrary, ReleasingASharedVariantLeavesNoDanglingReference) {
  std::string set = SoundSet(
      "[main]\nmaxvolume = 1\n[a]\nname = @/a.wav\n[b]\nname = @/b.wav\n"
      "[e1]\nname0 = a\nname1 = b\n[e2]\nname0 = b\n");
  LoadSoundSet(set.c_str());
  // Event e2 shares b, so its reference must be removed along with the sound; its variant list
  // becomes empty instead of pointing at a freed object.
  SoundRelease(FindSound("e1"));  // takes a and b with it
  EXPECT_EQ(FindSound("a"), nullptr);
  auto* e2 = static_cast<CSoundEvent*>(FindSound("e2"));
  ASSERT_NE(e2, nullptr);
  EXPECT_EQ(e2->variantCount, 0u);
  CSoundDX* s = GetSound("e2", SNDTYPE_SOUND);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->buffer, nullptr);
  SoundRelease(s);
  SoundRelease(s);  // a second release of the same sound does nothing
  UnloadSoundSet(set.c_str());
  EXPECT_EQ(SoundLibSoundCount(), 0);
}

TEST_F(SoundLibrary, SoundHandlesReleaseTheirInstanceOnce) {
  std::string set = SoundSet(kSet);
  LoadSoundSet(set.c_str());
  // The templates of the set are already counted here, so the differences below are instances
  // alone.
  const int before = SoundLibSoundCount();
  {
    SoundRef a = NewSound("a", SNDTYPE_SOUND);
    ASSERT_TRUE(a);
    EXPECT_STREQ(a->name, "a");
    EXPECT_EQ(SoundLibSoundCount(), before + 1);
    SoundRef b = std::move(a);
    EXPECT_FALSE(a);
    EXPECT_EQ(SoundLibSoundCount(), before + 1) << "a move makes no instance";
    SoundRef c = NewSound("b", SNDTYPE_SOUND);
    EXPECT_EQ(SoundLibSoundCount(), before + 2);
    // Move assignment releases the instance of b that c held and takes over the one of a, so the
    // count drops by one.
    c = std::move(b);  // c's own instance goes
    EXPECT_EQ(SoundLibSoundCount(), before + 1);
    EXPECT_STREQ(c->name, "a");
    CSoundDX* kept = c.release();
    EXPECT_FALSE(c);
    EXPECT_EQ(SoundLibSoundCount(), before + 1) << "release hands the instance back";
    // Adopt takes ownership of an existing pointer without making a new instance. Without it, kept
    // would have no owner left to release it.
    c = SoundRef::Adopt(kept);
    // The temporary is destroyed at the end of this statement, so its instance is already gone
    // when the next line counts.
    EXPECT_TRUE(NewSound("no such sound", SNDTYPE_SOUND)) << "a silent instance";
    EXPECT_EQ(SoundLibSoundCount(), before + 1) << "a temporary handle lets it go at once";
  }
  EXPECT_EQ(SoundLibSoundCount(), before) << "every handle let its instance go";
  UnloadSoundSet(set.c_str());
  EXPECT_EQ(SoundLibSoundCount(), 0);
}

TEST_F(SoundLibrary, SlotsAreReusedAndTheLibraryGrows) {
  std::vector<CSoundDX*> made;
  // An empty file name still makes a silent sound that occupies a slot, so many slots can be
  // filled without reading files.
  for (int i = 0; i < 450; ++i) made.push_back(LoadSoundFile("", SNDTYPE_SOUND));
  EXPECT_EQ(SoundLibSlotCount(), 450);
  SoundRelease(made[3]);
  SoundRelease(made[7]);
  EXPECT_EQ(SoundLibAt(3), nullptr);
  CSoundDX* again = LoadSoundFile("", SNDTYPE_SOUND);
  EXPECT_EQ(SoundLibAt(3), again) << "the first empty slot is taken";
  // Slots count holes as well as sounds: slot 7 is still empty, and filling slot 3 adds no slot.
  EXPECT_EQ(SoundLibSlotCount(), 450);
}

TEST_F(SoundLibrary, LongNamesAreCutAndLongFileNamesStaySilent) {
  std::string longName(100, 'x');
  CSoundDX* s = LoadSoundFile((longName + ".wav").c_str(), SNDTYPE_SOUND);
  // A name keeps at most 63 characters. Tests that compare a name with a full path depend on the
  // temporary directory's path being short enough.
  EXPECT_EQ(std::strlen(s->name), 63u);
  EXPECT_EQ(s->fileName[0], 0);
  EXPECT_EQ(s->buffer, nullptr);
}

// Everything the sound layer writes to the log goes to the working directory, so this test
// works in a directory of its own.
TEST_F(SoundLibrary, StartingAndPlayingWritesNothingToTheLogButTheDumpDoes) {
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  TempDir logDir;
  ASSERT_EQ(chdir(logDir.Path().c_str()), 0);
  LogReset();
  // The device from SetUp started before the directory change, so it is restarted here to bring
  // startup under the check as well.
  SoundShutdown();
  ASSERT_TRUE(StartDevice());
  LoadSoundSet(SoundSet(kSet).c_str());
  SoundPlayOnce("ev", 0);
  PlayMusic(Path("m1", "wav").c_str());
  Ticks(10);
  // Sampled before the dump, which is expected to create the file; the result is checked only
  // after the working directory has been restored.
  bool logged = std::filesystem::exists("gerr.log");
  sndDBGOut();
  LogReset();
  std::ifstream in("gerr.log");
  std::stringstream text;
  text << in.rdbuf();
  // Must come before logDir goes out of scope, since its destructor removes the directory the
  // process is standing in.
  ASSERT_EQ(chdir(cwd), 0);
  EXPECT_FALSE(logged);
  std::string log = text.str();
  EXPECT_NE(log.find("--------------- sndDBGOut() - START -------------\n"), std::string::npos);
  // Slot 0 holds a because it is the first sound section of the set after main.
  EXPECT_NE(log.find("SoundLib[0]\nname=a\nsndMode=SNDTYPE_SOUND\nbQuant=0\nbAuto=0\nIsPlay=0\n"),
            std::string::npos);
  EXPECT_NE(log.find("sndMode=SNDTYPE_MUSIC\nbQuant=1\nbAuto=0\nIsPlay=1\n"), std::string::npos);
  EXPECT_NE(log.find("--------------- sndDBGOut() - FINISH -------------\n"), std::string::npos);
}

// What `run` writes to the log (without its two header lines); the log is written in a
// directory of its own.
std::string LogOf(const std::function<void()>& run) {
  char cwd[4096];
  // Failures are returned as text because the fatal assertions of gtest work only in functions
  // returning void; the text then fails the caller's comparison.
  if (!getcwd(cwd, sizeof cwd)) return "getcwd failed";
  TempDir logDir;
  if (chdir(logDir.Path().c_str()) != 0) return "chdir failed";
  LogReset();
  run();
  // Comes before the file is read, so counts that are still held back must be written by the time
  // this returns.
  LogReset();
  std::ifstream in("gerr.log");
  std::string line, text;
  for (int n = 0; std::getline(in, line); ++n)
    if (n >= 2) text += line + "\n";
  if (chdir(cwd) != 0) return "chdir back failed";
  return text;
}

// A sound name that the content misspells is asked for on every hover or click: the log gets
// one warning for it, not one per try.
TEST_F(SoundLibrary, AnUnreadableSoundIsLoggedOnce) {
  std::string missing = Path("missing", "wav");
  const std::string text = LogOf([&] {
    for (int i = 0; i < 3; ++i) {
      SoundPlayOnce("buton_over", 0);
      SoundPlayOnce(missing.c_str(), 0);
    }
  });
  auto count = [&](const std::string& what) {
    size_t n = 0;
    // Counts occurrences, not lines, so a warning that mentioned the name twice would also fail
    // the test.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("buton_over"), 1u) << text;
  EXPECT_EQ(count(missing), 1u) << text;
}

// A damaged sound set: each kind of fault is one line and a count, however many sounds it
// touches, and the names the game asks for are never taken for files.
TEST_F(SoundLibrary, ADamagedSoundSetLogsEachKindOfFaultOnce) {
  const char* const names[] = {"defeat", "victory", "elem_select", "elem_explode", "wow"};
  std::string missingFiles, badEvents;
  // Six faults of each kind: the first gets a line of its own, and the other five appear as "5
  // more times". The five requested names likewise give one line and "4 more times".
  for (int i = 0; i < 6; ++i) {
    missingFiles += "[s" + std::to_string(i) + "]\nname = @/gone" + std::to_string(i) + ".wav\n";
    badEvents += "[e" + std::to_string(i) + "]\nname0 = nothing" + std::to_string(i) + "\n";
  }
  const struct {
    const char* label;
    std::string set;
    std::vector<std::string> lines;  // the log, with the set's name for "#"
  } cases[] = {
      {"an empty set, asked for five sounds",
       "",
       {"WARNING: sound set # is missing or holds no sounds",
        "WARNING: sound set # has no sound defeat",
        "WARNING: #: sounds the set does not have, 4 more times"}},
      {"a set whose files are all missing",
       missingFiles,
       {"WARNING: sound file @/gone0.wav cannot be read",
        "WARNING: #: sound files that cannot be read, 5 more times",
        "WARNING: sound set # has no sound defeat",
        "WARNING: #: sounds the set does not have, 4 more times"}},
      {"a set whose events name no sounds",
       badEvents,
       {"WARNING: sound set #: event e0 names nothing0, which is no sound of the set",
        "WARNING: #: event variants that are no sound of the set, 5 more times",
        "WARNING: sound set # has no sound defeat",
        "WARNING: #: sounds the set does not have, 4 more times"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    SoundShutdown();
    // All cases write their set to the same path, so without the flush the text cached for the
    // previous case could be loaded again.
    IniFlushCache();
    ASSERT_TRUE(StartDevice());
    const std::string set = SoundSet(c.set);
    std::vector<CSoundDX*> got;
    const std::string log = LogOf([&] {
      LoadSoundSet(set.c_str());
      for (const char* n : names) got.push_back(GetSound(n, SNDTYPE_SOUND));
    });
    std::string expected;
    for (std::string line : c.lines) {
      // Each round searches from the start of the line again, so the inserted path must not itself
      // contain the placeholder.
      for (size_t at; (at = line.find('#')) != std::string::npos;) line.replace(at, 1, set);
      for (size_t at; (at = line.find('@')) != std::string::npos;)
        line.replace(at, 1, dir_.Path().string());
      expected += line + "\n";
    }
    // Compares the whole log, so an additional line or a different order fails as well.
    EXPECT_EQ(log, expected);
    for (CSoundDX* s : got) {
      ASSERT_NE(s, nullptr);
      EXPECT_EQ(s->buffer, nullptr);  // silent
      EXPECT_EQ(s->fileName[0], 0) << s->name << " was taken for a file";
    }
  }
}

TEST(SoundServiceThread, AFullMusicSwitchDoesNotDeadlock) {
  TempDir dir;
  ASSERT_TRUE(WritePatternWav(dir.File("m1.wav"), 400000));
  ASSERT_TRUE(WritePatternWav(dir.File("m2.wav"), 400000));
  SoundDeviceOptions o;
  o.openOutput = false;
  o.serviceThread = true;
  o.deviceWithoutOutput = true;
  ASSERT_TRUE(sndInitWith(o));
  // The output is played by hand here while the real thread services the sounds.
  auto waitFor = [](auto done) {
    // The limit turns a switch that never completes into a failed check instead of an endless
    // loop.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      // Renders 10 ms per round and sleeps at least 5 ms, which leaves the service thread time to
      // run between the steps.
      SoundDeviceRender(10, nullptr);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
  };
  PlayMusic(dir.File("m1.wav").c_str());
  EXPECT_TRUE(waitFor([] { return CurrentMusic()->buffer->GetVolume() == 0; }));
  PlayMusic(dir.File("m2.wav").c_str());
  std::string m2 = dir.File("m2.wav");
  EXPECT_TRUE(waitFor([&] {
    CSoundDX* cur = CurrentMusic();
    // The name is checked as well as the volume, because right after the request m1 is still
    // current and may still be at full volume, which would end the wait too early.
    return cur && cur->name == m2 && cur->buffer->GetVolume() == 0;
  }));
  EXPECT_TRUE(SoundIsPlaying(CurrentMusic()));
  SoundShutdown();
}

}  // namespace

namespace {

// The game thread, the streaming thread and an audio thread all at once: nothing may be used
// after it was freed, and nothing may hang (run under the sanitizers this finds races on
// sound objects).
TEST(SoundThreads, GameStreamingAndAudioThreadsTogether) {
  TempDir dir;
  ASSERT_TRUE(WritePatternWav(dir.File("fx.wav"), 6000));
  ASSERT_TRUE(WritePatternWav(dir.File("big.wav"), 1100000));
  ASSERT_TRUE(WritePatternWav(dir.File("m1.wav"), 300000));
  ASSERT_TRUE(WritePatternWav(dir.File("m2.wav"), 300000));
  SoundDeviceOptions o;
  o.openOutput = false;
  o.serviceThread = true;
  o.deviceWithoutOutput = true;
  ASSERT_TRUE(sndInitWith(o));
  // Atomic because the main thread sets it while the audio thread reads it.
  std::atomic<bool> stop{false};
  std::thread audio([&] {
    // Room for 256 stereo frames, matching the frame count passed to MixerAudioFill.
    std::vector<int16_t> out(2 * 256);
    while (!stop) {
      MixerAudioFill(out.data(), 256, nullptr);  // the audio thread's form
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  const std::string fx = dir.File("fx.wav"), big = dir.File("big.wav");
  const std::string music[] = {dir.File("m1.wav"), dir.File("m2.wav")};
  for (int i = 0; i < 300; ++i) {
    SoundPlayOnce(i % 7 == 0 ? big.c_str() : fx.c_str(), 0);
    // Every 25th round asks for the other of the two tracks. With at least 0.5 ms a round,
    // requests can arrive long before a one-second fade ends, so switches keep interrupting each
    // other.
    if (i % 25 == 0) PlayMusic(music[(i / 25) % 2].c_str());
    if (i % 90 == 0) StopMusic();
    if (i % 40 == 0) SetChannelVolume(0.3f + 0.1f * static_cast<float>(i % 5), 1);
    if (i % 60 == 0) {
      PauseAllSounds();
      ResumeAllSounds();
    }
    CSoundDX* kept = GetSound(fx.c_str(), SNDTYPE_SOUND);
    SoundPlay(kept, 1);
    // Releases a sound that was just started and is looping, so the audio thread may be in the
    // middle of mixing it.
    SoundRelease(kept);
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  SoundShutdown();  // while the audio thread still pulls
  stop = true;
  // The thread must be joined before out of scope objects go: destroying a joinable std::thread
  // ends the program, and its lambda refers to the local stop flag.
  audio.join();
  EXPECT_EQ(SoundLibSoundCount(), 0);
}

}  // namespace
