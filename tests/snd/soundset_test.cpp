// The game's own sound set: every name the game asks for must resolve to a sound that plays.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "res/ini.h"
#include "snd/mixer.h"
#include "snd/sound.h"
#include "snd/sound_device.h"
#include "snd/sound_file.h"
#include "tests/snd/fixtures.h"
#include "tools/assetc/sound/analysis.h"
#include "tools/assetc/sound/build_sounds.h"
#include "tools/assetc/sound/scene.h"

namespace fs = std::filesystem;

namespace {

const char* kGameSounds[] = {
    "defeat",
    "victory",
    "menu_toggle",
    "elem_exchange",
    "cursor_move",
    "elem_select",
    "elem_cantselect",
    "elem_explode",
    "broom_add",
    "elem_down",
    "roll_out",
    "elem_broom_erase",
    "broom_selected",
    "unlock",
    "trash_show",
    "no_time1",
    "no_time2",
    "wow",
    "x2",
    "x3",
    "bomb",
    "multicolor",
    "random",
    "quake",
    "time_move",
    "ButtonPress",
    "button_over",
    "button_press",
};

// Runs in a directory holding data/sounds: the build's data tree when it has been built,
// else one made here from the sources, exactly as the asset compiler makes it.
class GameSoundSet : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_NE(getcwd(cwd_, sizeof cwd_), nullptr);
    fs::path built = fs::path(TEAHOUSE_BINARY_DIR);
    if (!fs::exists(built / "data/sounds/menu.ogg")) {
      dir_ = new sndtest::TempDir();
      built = dir_->Path();
      ASSERT_EQ(BuildSounds(fs::path(TEAHOUSE_SOURCE_DIR) / "art", built / "data", false), 0);
    }
    // The sound set itself is always the one in the sources.
    // Tests run as parallel processes in one data tree: each uses a copy of its own.
    set_ = "data/sounds/snd-under-test-" + std::to_string(getpid()) + ".ini";
    fs::copy_file(fs::path(TEAHOUSE_SOURCE_DIR) / "data/sounds/snd.ini", built / set_,
                  fs::copy_options::overwrite_existing);
    ASSERT_EQ(chdir(built.c_str()), 0);
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    fs::remove(set_, ec);
    EXPECT_EQ(chdir(cwd_), 0);
    delete dir_;
    dir_ = nullptr;
  }
  void SetUp() override {
    SoundDeviceOptions o;
    o.openOutput = false;
    o.serviceThread = false;
    o.deviceWithoutOutput = true;
    ASSERT_TRUE(sndInitWith(o));
    LoadSoundSet(Set());
  }
  void TearDown() override {
    SoundShutdown();
    IniFlushCache();
  }
  static bool Playable(CSound* s) {
    auto* dx = dynamic_cast<CSoundDX*>(s);
    return dx && dx->buffer && dx->buffer->Size() > 0;
  }
  static const char* Set() { return set_.c_str(); }
  static inline std::string set_;
  static inline char cwd_[4096];
  static inline sndtest::TempDir* dir_ = nullptr;
};

TEST_F(GameSoundSet, EveryNameTheGamePlaysResolvesToAPlayableSound) {
  for (const char* name : kGameSounds) {
    CSound* s = FindSound(name);
    ASSERT_NE(s, nullptr) << name << " is missing from the sound set";
    EXPECT_EQ(std::string(s->name), name) << "names compare exactly as written";
    CSoundDX* instance = GetSound(name, SNDTYPE_SOUND);
    EXPECT_TRUE(Playable(instance)) << name;
    SoundPlay(instance, 0);
    EXPECT_TRUE(SoundIsPlaying(instance)) << name;
  }
}

TEST_F(GameSoundSet, EverySectionAndEveryVariantIsPlayable) {
  for (const std::string& section : IniListSections(Set())) {
    if (section == "main") continue;
    CSound* s = FindSound(section.c_str());
    ASSERT_NE(s, nullptr) << section;
    if (auto* ev = dynamic_cast<CSoundEvent*>(s)) {
      EXPECT_GE(ev->variantCount, 2u) << section << ": an event is there for variety";
      for (int i = 0; i < static_cast<int>(ev->variantCount); ++i)
        EXPECT_TRUE(Playable(ev->variants[i])) << section << " variant " << i;
    } else {
      EXPECT_TRUE(Playable(s)) << section;
    }
  }
}

TEST_F(GameSoundSet, TheTwoMusicTracksStreamForAMinuteAndLoopWithoutAClick) {
  for (const char* section : {"menu", "gameplay"}) {
    std::string file = IniGetStdString(Set(), section, "name");
    ASSERT_FALSE(file.empty()) << section;
    CSoundDX* music = GetSound(file.c_str(), SNDTYPE_MUSIC);
    ASSERT_NE(music->reader, nullptr) << section;
    EXPECT_GE(music->reader->dataSize, 60u * 176400u) << section;

    CFileOGG ogg;
    ASSERT_EQ(ogg.Open(file.c_str()), 0);
    ASSERT_EQ(ogg.format.channels, 2);
    std::vector<int16_t> pcm(ogg.dataSize / 2);
    ASSERT_EQ(ogg.Read(pcm.data(), ogg.dataSize, false), ogg.dataSize);
    size_t frames = pcm.size() / 2;
    for (int c = 0; c < 2; ++c) {
      std::vector<int> steps;
      int peak = 0;
      for (size_t i = 0; i + 1 < frames; ++i) {
        steps.push_back(std::abs(pcm[2 * (i + 1) + c] - pcm[2 * i + c]));
        peak = std::max(peak, std::abs(static_cast<int>(pcm[2 * i + c])));
      }
      std::sort(steps.begin(), steps.end());
      int wrap = std::abs(pcm[static_cast<size_t>(c)] - pcm[2 * (frames - 1) + c]);
      EXPECT_LE(wrap, steps[steps.size() * 99 / 100]) << section << " channel " << c;
      EXPECT_LT(peak, 32767 / 2) << section << ": music stays well below full scale";
    }
  }
}

TEST_F(GameSoundSet, EffectsDoNotClip) {
  for (const std::string& section : IniListSections(Set())) {
    std::string file = IniGetStdString(Set(), section.c_str(), "name");
    if (file.size() < 4 || file.substr(file.size() - 4) != ".wav") continue;
    CFileWAV wav;
    ASSERT_EQ(wav.Open(file.c_str()), 0) << file;
    std::vector<int16_t> pcm(wav.dataSize / 2);
    wav.Read(pcm.data(), wav.dataSize, false);
    int peak = 0;
    for (int16_t v : pcm) peak = std::max(peak, std::abs(static_cast<int>(v)));
    EXPECT_LT(peak, 32000) << file;
    EXPECT_GT(peak, 3000) << file << " is nearly silent";
  }
}

// Each sound of the set as the game reads it, with the role it plays and its level as played
// (its loudest 100 ms, less what the game's volume curve takes off for its "maxvolume").
struct SetSound {
  std::string section;
  assetc::Pcm pcm;
  assetc::SoundRole role;
  double playedDb;
};

std::vector<SetSound> ReadSet(const char* set) {
  const std::set<std::string> clicks =
      assetc::ClickSounds((fs::path(TEAHOUSE_SOURCE_DIR) / "data").string());
  std::vector<SetSound> out;
  for (const std::string& section : IniListSections(set)) {
    std::string file = IniGetStdString(set, section.c_str(), "name");
    if (file.empty()) continue;
    SetSound s{section, {}, assetc::SoundRole::kEffect, 0};
    std::string error;
    EXPECT_TRUE(assetc::ReadSoundFile(file, s.pcm, error)) << error;
    const bool looped = IniGetInt(set, section.c_str(), "loop") != 0;
    s.role = assetc::RoleOf(section, file, looped, clicks);
    const float volume = IniGetFloat(set, section.c_str(), "maxvolume");
    s.playedDb = assetc::LoudestDb(s.pcm) + VolumeToAttenuation(volume > 0 ? volume : 1.0f) / 100.0;
    out.push_back(std::move(s));
  }
  return out;
}

// Sounds played once end where they are last heard, clicks are short, the looping time
// warnings never fall silent, and the music joins its end to its start without a step in
// level or a jump in the wave. When this fails after a change of art/sounds, the message
// names the sound and the rule; `sound-report <build dir>` shows every measurement.
TEST_F(GameSoundSet, EverySoundKeepsTheRulesOfItsRole) {
  std::vector<SetSound> sounds = ReadSet(Set());
  ASSERT_FALSE(sounds.empty());
  for (const SetSound& s : sounds)
    for (const std::string& fault : assetc::SoundFaults(s.section, s.pcm, s.role))
      ADD_FAILURE() << fault;
}

TEST_F(GameSoundSet, TheClicksAreFoundInTheLayouts) {
  const std::set<std::string> clicks =
      assetc::ClickSounds((fs::path(TEAHOUSE_SOURCE_DIR) / "data").string());
  for (const char* name : {"button_over", "button_press", "ButtonPress"})
    EXPECT_TRUE(clicks.count(name)) << name << " is not held to the length of a click";
  for (const std::string& name : clicks)
    EXPECT_NE(FindSound(name.c_str()), nullptr) << name << ": a click the sound set lacks";
}

// A match breaking is a burst, not a pluck: the attack peaks at once, the crack (above
// 2 kHz) has died away by 40 ms, and a low thump gives it a body.
TEST_F(GameSoundSet, MatchesBreakWithACrackAndAThump) {
  for (const char* name :
       {"elem_explode_1", "elem_explode_2", "elem_explode_3", "elem_explode_4"}) {
    assetc::Pcm pcm;
    std::string error;
    ASSERT_TRUE(assetc::ReadSoundFile(IniGetStdString(Set(), name, "name"), pcm, error)) << error;
    EXPECT_LT(assetc::TimeToPeak(pcm), 0.008) << name << ": a soft attack";
    const double crack = assetc::BandLevelDb(pcm, 0, 0.01, 2000, 22050);
    const double after = assetc::BandLevelDb(pcm, 0.04, 0.01, 2000, 22050);
    EXPECT_GT(crack - after, 12.0) << name << ": the bright part rings on instead of cracking";
    EXPECT_GT(assetc::EnergyBelow(pcm, 0, 0.1, 200), 0.5) << name << ": no low body";
  }
}

// Loudness by role, as played: the clicks sit under the menu music they sound over and well
// under the rewards; the rewards stand above both pieces of music so that they are noticed;
// nothing is loud enough to startle.
TEST_F(GameSoundSet, LoudnessFollowsTheRoleOfEachSound) {
  const std::set<std::string> rewards = {"wow",    "x2",        "x3",        "bomb",   "multicolor",
                                         "random", "time_move", "broom_add", "victory"};
  std::vector<SetSound> sounds = ReadSet(Set());
  double loudestClick = -200, quietestReward = 0, loudestMusic = -200, menuMusic = 0;
  std::string click, reward;
  for (const SetSound& s : sounds) {
    EXPECT_LT(s.playedDb, -8.0) << s.section << " is loud enough to startle";
    if (s.role == assetc::SoundRole::kClick && s.playedDb > loudestClick)
      loudestClick = s.playedDb, click = s.section;
    if (rewards.count(s.section) && s.playedDb < quietestReward)
      quietestReward = s.playedDb, reward = s.section;
    if (s.role == assetc::SoundRole::kMusic) loudestMusic = std::max(loudestMusic, s.playedDb);
    if (s.section == "menu") menuMusic = s.playedDb;
  }
  EXPECT_LE(loudestClick, menuMusic) << click << " is louder than the menu music";
  EXPECT_LT(loudestClick, quietestReward - 6.0) << click << " against " << reward;
  EXPECT_LT(loudestMusic, quietestReward - 3.0) << reward << " is lost under the music";
}

// Sounds overlap in play: a scene of a level (a cascade over a bonus, the time bonus on the
// last seconds' warning ticks, the win) mixed by the game's own mixer must not reach full
// scale, at a new player's volumes nor with both turned fully up.
TEST_F(GameSoundSet, WhereSoundsOverlapNothingClips) {
  const std::string music = IniGetStdString(Set(), "gameplay", "name");
  struct Volumes {
    float effects, music;
  } cases[] = {{1.0f, 0.7f}, {1.0f, 1.0f}};
  for (const Volumes& v : cases) {
    double seconds = 0;
    std::vector<assetc::Cue> cues = assetc::LevelScene(&seconds);
    assetc::Pcm mix = assetc::RenderScene(music, cues, seconds, v.effects, v.music);
    ASSERT_GT(mix.Seconds(), seconds - 0.1);
    EXPECT_LT(assetc::PeakDb(mix), -0.5)
        << "effects " << v.effects << ", music " << v.music
        << ": the mix clips; sound-report <build dir> --mix scene.wav shows where";
    EXPECT_GT(assetc::LoudestDb(mix), -30.0) << "the scene is nearly silent";
  }
}

}  // namespace
