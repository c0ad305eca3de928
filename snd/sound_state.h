// The sound layer's process-wide state, shared by the library and the device code.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "snd/sound.h"

constexpr size_t kSoundLibInitialCapacity = 200;
constexpr uint32_t kSoundSeedStart = 125423;

struct SoundSystem {
  // Serialises the streaming pass with every library operation; recursive because the pass
  // stops sounds and runs fade-done functions that play and fade through the library.
  std::recursive_mutex lock;
  std::vector<std::unique_ptr<CSound>> lib;
  float channelVolume[2] = {1.0f, 1.0f};
  uint32_t seed = kSoundSeedStart;
  CSoundDX* currentMusic = nullptr;
  CSoundDX* nextMusic = nullptr;

  // Files already reported as unreadable: a misspelt name played on every click is logged
  // once per run, not once per click.
  std::set<std::string> warnedFiles;
  // The sound set last loaded, named in warnings about sounds it lacks; and the one being
  // loaded, while it is: one damaged set logs each kind of fault once, with a count.
  std::string soundSet;
  std::string loadingSet;

  bool devicePresent = false;
  bool outputOpen = false;
  uint64_t renderCarry = 0;

  std::thread service;
  std::mutex waitMutex;
  std::condition_variable wake;
  bool stopService = false;
};

SoundSystem& Snd();
// Back to the state of a fresh start (the lock and the thread objects are left alone).
void SoundResetLibraryState();
