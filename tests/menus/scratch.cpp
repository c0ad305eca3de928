/*
 * Gives each test an empty working directory named after it, so that relative paths such as
 * profiles.ini and data/ resolve there, and clears the state of the layers underneath. TearDown
 * resets them in the reverse order of SetUp before it returns to the old directory.
 */
#include "tests/menus/scratch.h"

#include "base/log.h"
#include "gfx/state.h"
#include "menus/menu_hooks.h"
#include "menus/profiles.h"
#include "res/file.h"
#include "res/ini.h"
#include "snd/sound_state.h"

namespace fs = std::filesystem;

namespace menus_test {

float ChannelVolume(int channel) {
  std::lock_guard<std::recursive_mutex> hold(Snd().lock);
  return Snd().channelVolume[channel];
}

void ScratchFolder::SetUp() {
  old_ = fs::current_path();
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  // A slash, as in parameterized test names, would split the folder name into nested folders.
  for (char& c : name)
    if (c == '/') c = '_';
  dir_ = fs::path(TEAHOUSE_BINARY_DIR) / "tests" / "menus" / "menus_scratch" / name;
  fs::remove_all(dir_);
  fs::create_directories(dir_);
  fs::create_symlink(fs::path(TEAHOUSE_BINARY_DIR) / "data", dir_ / "data");
  fs::current_path(dir_);
  LogReset();
  ResReset();
  grReset();
  ProfilesReset();
  ResetMenuHooks();
}

void ScratchFolder::TearDown() {
  ResetMenuHooks();
  ProfilesReset();
  grReset();
  ResReset();
  LogReset();
  fs::current_path(old_);
}

}  // namespace menus_test
