// Shared start-up of the resource fuzz targets: every file they write (the INI setters' saves,
// the log) goes to a scratch directory of their own, never into the source tree, and the
// platform's notices (message boxes for refused files, expected for most inputs) are
// dropped, so that libFuzzer's output shows only real findings.
#pragma once

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <string>

#include "platform/platform.h"

namespace fuzz_setup {

// A deque: its strings never move, so argv may point into them.
inline std::deque<std::string>& Kept() {
  static std::deque<std::string> kept;
  return kept;
}

inline std::string& ScratchDir() {
  static std::string dir;
  return dir;
}

inline void RemoveScratchDir() {
  std::error_code ignored;
  if (!ScratchDir().empty()) std::filesystem::remove_all(ScratchDir(), ignored);
}

// libFuzzer reads its corpus and writes its findings by the paths it was given, after this
// runs; relative ones are made absolute before the working directory changes.
inline void EnterScratchDir(int* argc, char*** argv) {
  char cwd[PATH_MAX];
  if (!getcwd(cwd, sizeof cwd)) return;
  auto& kept = Kept();
  static const char* const kPathFlags[] = {
      "-artifact_prefix=", "-exact_artifact_path=", "-dict=", "-seed_inputs="};
  for (int i = 1; i < *argc; ++i) {
    std::string arg = (*argv)[i];
    size_t at = std::string::npos;
    if (arg[0] != '-') {
      at = 0;
    } else {
      for (const char* flag : kPathFlags)
        if (arg.rfind(flag, 0) == 0) at = std::strlen(flag);
    }
    if (at == std::string::npos || at >= arg.size() || arg[at] == '/') continue;
    arg.insert(at, std::string(cwd) + "/");
    kept.push_back(arg);
    (*argv)[i] = kept.back().data();
  }
  std::string dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  dir += "/teahouse_fuzz_XXXXXX";
  plat::SetLogSink([](const char*) {});
  if (!mkdtemp(dir.data()) || chdir(dir.c_str()) != 0) return;
  ScratchDir() = dir;
  std::atexit(RemoveScratchDir);
}

}  // namespace fuzz_setup

#define TEAHOUSE_FUZZ_SCRATCH_DIR                                \
  extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) { \
    fuzz_setup::EnterScratchDir(argc, argv);                     \
    return 0;                                                    \
  }
