// Builds every sound of the game from the parameter and score files in <artDir>/sounds:
// effects.txt gives the effects (written as <outDataDir>/sounds/<name>.wav) and each
// <name>.score a looping music track (<outDataDir>/sounds/<name>.ogg). An output newer than
// its source is kept unless `force`. Returns 0 on success; failures are printed to stderr.
#pragma once

#include <filesystem>

int BuildSounds(const std::filesystem::path& artDir, const std::filesystem::path& outDataDir,
                bool force);
