/*
 * Gives the running test a fresh working folder with a link to the generated data, and on
 * destruction moves the process back and deletes the folder.
 */
#include "tests/support/data_dir.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace testsupport {

DataTreeFolder::DataTreeFolder(const std::string& prefix, const fs::path& buildDir) {
  old_ = fs::current_path();
  dir_ =
      fs::temp_directory_path() / (prefix + "-" + std::to_string(::getpid()) + "-" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::remove_all(dir_);
  fs::create_directories(dir_);
  fs::create_symlink(buildDir / "data", dir_ / "data");
  fs::current_path(dir_);
}

DataTreeFolder::~DataTreeFolder() {
  // Leave the folder before deleting it. remove_all removes the data link itself, not the tree it
  // points to.
  fs::current_path(old_);
  std::error_code ignored;
  fs::remove_all(dir_, ignored);
}

}  // namespace testsupport
