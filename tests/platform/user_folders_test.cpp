/*
 * Checks which folder UserDataFolder returns for given values of XDG_DATA_HOME and HOME and, where
 * there is one, that it exists on disk. SetUp points HOME into a scratch tree, and each test sets
 * or unsets XDG_DATA_HOME before it makes the call. Both variables and the working folder belong
 * to the whole process, so they are saved first and put back in TearDown.
 */
#include "platform/user_folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace plat {
namespace {

namespace fs = std::filesystem;

// Each case runs with HOME in a fresh temporary folder and from another one, so that a
// folder made in the wrong place shows up (and is cleared) whatever the mistake.
class UserFolders : public testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/th-folders-XXXXXX";
    // mkdtemp replaces the X's in place, so the name must be a writable array.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    fs::create_directories(dir_ + "/home");
    fs::create_directories(dir_ + "/cwd");
    oldCwd_ = fs::current_path();
    fs::current_path(dir_ + "/cwd");
    Save("HOME", oldHome_, hadHome_);
    Save("XDG_DATA_HOME", oldXdg_, hadXdg_);
    setenv("HOME", (dir_ + "/home").c_str(), 1);
    // The process id keeps parallel runs apart and makes a clash with a real folder unlikely,
    // which matters because TearDown deletes this name at the root.
    app_ = "teahouse-folders-test-" + std::to_string(getpid());
  }
  void TearDown() override {
    fs::current_path(oldCwd_);
    Restore("HOME", oldHome_, hadHome_);
    Restore("XDG_DATA_HOME", oldXdg_, hadXdg_);
    std::error_code ignored;
    fs::remove_all("/" + app_, ignored);  // where an empty XDG_DATA_HOME would lead
    fs::remove_all(dir_, ignored);
  }
  static void Save(const char* name, std::string& value, bool& had) {
    // The value is copied because a later setenv may invalidate the pointer; the flag tells unset
    // from empty, which Restore has to reproduce differently.
    const char* old = std::getenv(name);
    had = old != nullptr;
    if (old) value = old;
  }
  static void Restore(const char* name, const std::string& value, bool had) {
    if (had)
      setenv(name, value.c_str(), 1);
    else
      unsetenv(name);
  }
  std::string dir_, app_, oldHome_, oldXdg_;
  fs::path oldCwd_;
  bool hadHome_ = false, hadXdg_ = false;
};

TEST_F(UserFolders, AnUnusableDataHomeFallsBackToTheHomeFolder) {
  struct Case {
    const char* what;
    const char* xdg;  // nullptr: unset
  };
  const Case cases[] = {
      {"unset", nullptr},
      {"set but empty", ""},
      {"a relative folder", "relative/share"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.xdg)
      setenv("XDG_DATA_HOME", c.xdg, 1);
    else
      unsetenv("XDG_DATA_HOME");
    const std::string want = dir_ + "/home/.local/share/" + app_ + "/";
    EXPECT_EQ(UserDataFolder(app_.c_str()), want);
    EXPECT_TRUE(fs::is_directory(want));
    EXPECT_FALSE(fs::exists("/" + app_)) << "made at the root of the file system";
    EXPECT_TRUE(fs::is_empty(dir_ + "/cwd")) << "made in the folder the game was started in";
    struct stat info {};
    ASSERT_EQ(stat(want.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u) << "the player's folder is the player's own";
    // Without this, the next case would find the folder already there and pass even if the call
    // made nothing.
    fs::remove_all(dir_ + "/home/.local");
  }
}

TEST_F(UserFolders, AnAbsoluteDataHomeIsTheOneUsed) {
  // Neither this folder nor its child exists yet, so the call has to create both levels.
  const std::string xdg = dir_ + "/xdg";
  setenv("XDG_DATA_HOME", xdg.c_str(), 1);
  EXPECT_EQ(UserDataFolder(app_.c_str()), xdg + "/" + app_ + "/");
  EXPECT_TRUE(fs::is_directory(xdg + "/" + app_));
  EXPECT_FALSE(fs::exists(dir_ + "/home/.local")) << "the home folder was written to";
}

TEST_F(UserFolders, NoHomeFolderMeansNoUserFolder) {
  setenv("XDG_DATA_HOME", "", 1);
  unsetenv("HOME");
  EXPECT_EQ(UserDataFolder(app_.c_str()), "");
}

}  // namespace
}  // namespace plat
