// Each menus test runs in a scratch folder of its own (under the build's test folder), with
// the build's data tree linked in and every layer's state fresh.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace menus_test {

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The volume the sound layer holds for a channel (0 effects, 1 music).
float ChannelVolume(int channel);

class ScratchFolder : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string ProfilesText() const { return ReadFile(dir_ / "profiles.ini"); }
  void SetProfilesText(const std::string& bytes) const { WriteFile(dir_ / "profiles.ini", bytes); }

  std::filesystem::path old_, dir_;
};

}  // namespace menus_test
