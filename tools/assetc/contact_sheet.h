// The contact sheet: every generated picture (animations as frame strips) on a neutral ground
// and again on a level background, in one PNG for reviewing the art set.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tools/assetc/manifest.h"

namespace assetc {

bool WriteContactSheet(const std::vector<Entry>& entries, const std::filesystem::path& outRoot,
                       const std::filesystem::path& png, std::string* error, double zoom = 1.0,
                       const std::string& only = "");

}  // namespace assetc
