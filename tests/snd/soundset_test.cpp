// The game's own sound set: every name the game asks for must resolve to a sound that plays.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "res/ini.h"
#include "snd/mixer.h"
#include "snd/sound.h"
#include "snd/sound_device.h"
#include "snd/sound_file.h"
#include "tests/snd/fixtures.h"
#include "tools/assetc/sound/build_sounds.h"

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

}  // namespace
