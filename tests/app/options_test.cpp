/*
 * Checks which command lines are accepted and what they set. Each case goes through a small helper
 * to ParseCommandLine, which either fills a ShellOptions or returns false with a message.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shell.h"

namespace {

// Puts a program name in front, as main's argv has it, so the cases list only real arguments. The
// vector is taken by value, so the caller's list is unchanged.
bool Parse(std::vector<const char*> args, ShellOptions& out, std::string& error) {
  args.insert(args.begin(), "teahouse");
  return ParseCommandLine(static_cast<int>(args.size()), args.data(), out, error);
}

// The same ShellOptions is reused throughout, which also proves that each parse starts from the
// defaults: after the empty command line the backend is Sdl again, vsync is back on and fullScreen
// is -1, meaning neither screen option was given.
TEST(CommandLine, ReadsEveryOption) {
  ShellOptions o;
  std::string error;
  ASSERT_TRUE(Parse(
      {"--headless", "--script", "s.txt", "--scale", "3", "--no-vsync", "--fps", "--fullscreen"}, o,
      error))
      << error;
  EXPECT_EQ(o.platform.backend, plat::Backend::Headless);
  EXPECT_EQ(o.platform.script, "s.txt");
  EXPECT_EQ(o.platform.scale, 3);
  EXPECT_FALSE(o.platform.vsync);
  EXPECT_TRUE(o.fps);
  EXPECT_EQ(o.fullScreen, 1);
  EXPECT_EQ(o.platform.fullscreenOverride, 1);
  ASSERT_TRUE(Parse({"--fullscreen", "--window"}, o, error));
  EXPECT_EQ(o.fullScreen, 0);  // the last one counts
  ASSERT_TRUE(Parse({}, o, error));
  EXPECT_EQ(o.platform.backend, plat::Backend::Sdl);
  EXPECT_EQ(o.fullScreen, -1);
  EXPECT_TRUE(o.platform.vsync);
  ASSERT_TRUE(Parse({"--help"}, o, error));
  EXPECT_TRUE(o.help);
  EXPECT_TRUE(o.dataFolder.empty());
  ASSERT_TRUE(Parse({"--data", TEAHOUSE_SOURCE_DIR}, o, error)) << error;
  EXPECT_EQ(o.dataFolder, TEAHOUSE_SOURCE_DIR);
}

// Covers a missing value, an empty one, a scale just outside or not wholly a number, an unknown
// option, a stray word, and a data folder that does not exist or is a plain file.
TEST(CommandLine, RefusesWhatItDoesNotKnow) {
  const std::vector<std::vector<const char*>> bad = {
      {"--scale"},
      {"--scale", "0"},
      {"--scale", "9"},
      {"--scale", "2x"},
      {"--scale", ""},
      {"--script"},
      {"--fly"},
      {"file.txt"},
      {"--data"},
      {"--data", ""},
      {"--data", TEAHOUSE_SOURCE_DIR "/no-such-folder"},
      {"--data", TEAHOUSE_SOURCE_DIR "/README.md"},
  };
  for (const auto& args : bad) {
    // The trace shows only the first argument, so every list needs at least one entry.
    SCOPED_TRACE(args[0]);
    ShellOptions o;
    std::string error;
    EXPECT_FALSE(Parse(args, o, error));
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
