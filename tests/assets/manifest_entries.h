// The manifest's entries for the tests of the generated data tree, which run in the build
// folder (where the tree is) and read the manifest from the source tree.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tools/assetc/image.h"
#include "tools/assetc/manifest.h"

inline void ReadManifestEntries(std::vector<assetc::Entry>& entries) {
  ASSERT_TRUE(std::filesystem::is_directory("data")) << "the data tree has not been built";
  std::string text, error;
  ASSERT_TRUE(assetc::ReadFile(
      std::filesystem::path(TEAHOUSE_SOURCE_DIR) / "tools/assetc/manifest.txt", text));
  ASSERT_TRUE(assetc::ParseManifest(text, entries, &error)) << error;
}
