// The sound library: every effect and music track of the game is a sound object in SoundLib,
// described by data/sounds/snd.ini. Plain sounds play a WAV or Ogg file; sound events pick
// one of up to eight plain sounds at random each time an instance is made.
//
// All functions may be called from the main thread at any time; they serialise themselves
// with the streaming thread (see sound_device.h). Null sounds are accepted everywhere.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

class CFileSND;
class SndBuffer;
class CSoundDX;

enum SoundMode : uint32_t { SNDTYPE_SOUND = 0, SNDTYPE_MUSIC = 1 };
enum SoundFadeMode : uint32_t { SND_FADE_NONE = 0, SND_FADE_IN = 1, SND_FADE_OUT = 2 };

constexpr int kSoundNameMax = 63;  // characters of a sound or file name
constexpr int kSoundVariantMax = 8;

// Called on the streaming thread when a fade of `sound` has ended.
using SoundFadeDone = void (*)(CSoundDX* sound);

class CSound {
 public:
  virtual ~CSound();

  // The flags word.
  uint32_t playing : 1 = 0;
  uint32_t loop : 1 = 0;
  uint32_t sndMode : 2 = SNDTYPE_SOUND;
  uint32_t bQuant : 1 = 0;  // the streaming thread looks after it (streaming or fading)
  uint32_t bAuto : 1 = 0;   // released once it has finished playing
  uint32_t fadeMode : 2 = SND_FADE_NONE;
  uint32_t variantCount : 4 = 0;
  uint32_t pausedByFocus : 1 = 0;

  float volume = 1.0f;
  int rSquared = 0;
  char name[kSoundNameMax + 1] = {};

  virtual bool IsEvent() const { return false; }
};

class CSoundDX : public CSound {
 public:
  CSoundDX();
  ~CSoundDX() override;

  char fileName[kSoundNameMax + 1] = {};
  int fadeLeft = 0;
  float minVolume = 0, maxVolume = 1, minFrequency = 0, maxFrequency = 1, pan = 0;
  SoundFadeDone fadeDone = nullptr;
  std::unique_ptr<SndBuffer> buffer;
  std::unique_ptr<CFileSND> reader;  // open while the sound streams
  uint32_t bytesStreamed = 0;
};

class CSoundEvent : public CSound {
 public:
  bool IsEvent() const override { return true; }
  CSound* variants[kSoundVariantMax] = {};
};

// ---- Building and finding sounds --------------------------------------------------------
void LoadSoundSet(const char* iniFile);
CSoundDX* LoadSoundSection(const char* iniFile, const char* section);
CSoundDX* LoadSoundFile(const char* fileName, uint32_t mode);
// A new instance of the sound of that name (first match, ignoring case), or of the file.
CSoundDX* GetSound(const char* name, uint32_t mode);
CSoundDX* Instantiate(CSound* sound);
// Plays a fresh instance once on `channel` (0 effects, 1 music) and releases it when done.
CSoundDX* SoundPlayOnce(const char* name, int channel);
void SoundRelease(CSound* sound);
void UnloadSoundSet(const char* iniFile);
// The first sound in SoundLib with that name, ignoring case (no new instance).
CSound* FindSound(const char* name);

// An owned sound instance: released (SoundRelease) when the handle goes or is reset; moving
// hands it over. Instances have no reference count, so a handle is not copied.
class SoundRef {
 public:
  SoundRef() = default;
  SoundRef(std::nullptr_t) {}
  // Takes over an instance the caller owns (as GetSound and Instantiate return).
  static SoundRef Adopt(CSoundDX* sound) {
    SoundRef r;
    r.p_ = sound;
    return r;
  }
  SoundRef(SoundRef&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  SoundRef& operator=(SoundRef&& other) noexcept {
    SoundRef(std::move(other)).swap(*this);
    return *this;
  }
  ~SoundRef() { SoundRelease(p_); }

  CSoundDX* get() const { return p_; }
  CSoundDX* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  void reset() { SoundRef().swap(*this); }
  [[nodiscard]] CSoundDX* release() { return std::exchange(p_, nullptr); }
  void swap(SoundRef& other) noexcept { std::swap(p_, other.p_); }

  friend bool operator==(const SoundRef& a, const CSoundDX* b) { return a.p_ == b; }
  friend bool operator==(const SoundRef& a, std::nullptr_t) { return a.p_ == nullptr; }

 private:
  CSoundDX* p_ = nullptr;
};

// GetSound as an owned instance.
inline SoundRef NewSound(const char* name, uint32_t mode) {
  return SoundRef::Adopt(GetSound(name, mode));
}

// ---- Playback -------------------------------------------------------------------------
// loop -1 keeps the sound's own loop setting, 0 or 1 sets it.
void SoundPlay(CSound* sound, int loop);
void SoundStop(CSound* sound);
void SoundPause(CSound* sound);
bool SoundIsPlaying(CSound* sound);
void SoundSetVolume(CSound* sound, float volume);
void SoundSetPan(CSound* sound, float factor);
void SoundFade(CSound* sound, uint32_t mode, SoundFadeDone done);
// channel 0 effects, 1 music.
void SetChannelVolume(float volume, int channel);
void PauseAllSounds(bool pause = true);
void ResumeAllSounds();

// ---- Music ----------------------------------------------------------------------------
// Switches to the music file `name` with a one-second fade out and in; null or "" resumes
// the current music.
void PlayMusic(const char* name);
void StopMusic();
void OnMusicFaded(CSoundDX* sound);
CSoundDX* CurrentMusic();
CSoundDX* NextMusic();

// ---- Helpers --------------------------------------------------------------------------
// Volume 0..1 to an attenuation in hundredths of a decibel, -10000..0.
int VolumeToAttenuation(float volume);
bool SoundAvailable();
// Writes the contents of SoundLib to the log.
void sndDBGOut();
// For the window tree's transition sounds: plays the named sound once on the effects channel.
void PlayTransitionSoundByName(const char* name);

// ---- Inspection (tests, debug) ----------------------------------------------------------
int SoundLibSlotCount();   // slots in use or empty
int SoundLibSoundCount();  // sounds held
CSound* SoundLibAt(int slot);
uint32_t SoundGeneratorSeed();  // the variant generator's current seed
