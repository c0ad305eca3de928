#include "snd/sound.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/log.h"
#include "res/ini.h"
#include "res/name.h"
#include "snd/mixer.h"
#include "snd/sound_device.h"
#include "snd/sound_file.h"
#include "snd/sound_state.h"

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

// Events may name events; a chain longer than this is a loop in the sound set.
constexpr int kMaxEventDepth = 16;

void CopyName(char (&dst)[kSoundNameMax + 1], const char* src) {
  std::snprintf(dst, sizeof dst, "%s", src ? src : "");
}

CSoundDX* AsDX(CSound* s) {
  return (s && !s->IsEvent()) ? static_cast<CSoundDX*>(s) : nullptr;
}

int ChannelIndex(uint32_t mode) {
  return mode == SNDTYPE_MUSIC ? 1 : 0;
}

// Float to int with the fraction cut off, safe for any value a file may hold.
int Truncate(float v) {
  if (!(v == v)) return 0;
  return static_cast<int>(std::clamp(v, -2147483520.0f, 2147483520.0f));
}

CSound* AddToLib(std::unique_ptr<CSound> sound) {
  auto& lib = Snd().lib;
  for (auto& slot : lib) {
    if (!slot) {
      slot = std::move(sound);
      return slot.get();
    }
  }
  if (lib.size() == lib.capacity())
    lib.reserve(std::max(kSoundLibInitialCapacity, lib.capacity() + lib.capacity() / 2));
  lib.push_back(std::move(sound));
  return lib.back().get();
}

int SlotOf(const CSound* sound) {
  auto& lib = Snd().lib;
  for (size_t i = 0; i < lib.size(); ++i)
    if (sound && lib[i].get() == sound) return static_cast<int>(i);
  return -1;
}

// The library's own generator: the game's rule with a seed of its own.
int Draw(int n) {
  uint32_t& seed = Snd().seed;
  seed = seed * 214013u + 2531011u;
  uint32_t value = (seed >> 16) & 0x7FFF;
  return static_cast<int>(static_cast<uint32_t>(n) * value / 32768u);
}

// A released sound must not stay reachable: events that share a variant and the music
// references would otherwise point at freed memory.
void ForgetReferences(const CSound* gone) {
  SoundSystem& s = Snd();
  if (s.currentMusic == gone) s.currentMusic = nullptr;
  if (s.nextMusic == gone) s.nextMusic = nullptr;
  for (auto& slot : s.lib) {
    if (!slot || !slot->IsEvent()) continue;
    auto* ev = static_cast<CSoundEvent*>(slot.get());
    int kept = 0;
    for (int i = 0; i < static_cast<int>(ev->variantCount); ++i)
      if (ev->variants[i] != gone) ev->variants[kept++] = ev->variants[i];
    for (int i = kept; i < kSoundVariantMax; ++i) ev->variants[i] = nullptr;
    ev->variantCount = static_cast<uint32_t>(kept);
  }
}

bool IsPlaying(CSound* sound, int depth) {
  if (!sound || depth > kMaxEventDepth) return false;
  if (sound->IsEvent()) {
    auto* ev = static_cast<CSoundEvent*>(sound);
    for (int i = 0; i < static_cast<int>(ev->variantCount); ++i)
      if (IsPlaying(ev->variants[i], depth + 1)) return true;
    return false;
  }
  auto* dx = static_cast<CSoundDX*>(sound);
  if (!dx->playing) return false;
  dx->playing = dx->buffer && (dx->buffer->GetStatus() & kBufferPlaying) ? 1 : 0;
  return dx->playing;
}

// A numeric key of a sound section, from section "main" when missing or empty there.
float SectionNumber(const char* iniFile, const char* section, const char* key) {
  if (!IniGetStdString(iniFile, section, key).empty()) return IniGetFloat(iniFile, section, key);
  return IniGetFloat(iniFile, "main", key);
}

int SquaredR(float r) {
  int v = std::clamp(Truncate(r), -46340, 46340);
  return v * v;
}

CSoundDX* NewSilent(const CSound* like) {
  auto s = std::make_unique<CSoundDX>();
  CopyName(s->name, like->name);
  s->sndMode = like->sndMode;
  return static_cast<CSoundDX*>(AddToLib(std::move(s)));
}

// A silent sound for a name that is neither a sound of the set nor a sound file. Each name
// is logged once per run; a run of them (a damaged set) once, with a count.
CSoundDX* MissingSound(const char* name, uint32_t mode) {
  SoundSystem& snd = Snd();
  auto s = std::make_unique<CSoundDX>();
  CopyName(s->name, name);
  s->sndMode = mode == SNDTYPE_MUSIC ? SNDTYPE_MUSIC : SNDTYPE_SOUND;
  if (snd.warnedFiles.insert(name).second) {
    const char* set = snd.soundSet.empty() ? "the sound set" : snd.soundSet.c_str();
    LogRepeated(set, "sounds the set does not have", "WARNING: sound set %s has no sound %s\n", set,
                name);
  }
  return static_cast<CSoundDX*>(AddToLib(std::move(s)));
}

void ReleaseFinishedAuto() {
  auto& lib = Snd().lib;
  for (size_t i = 0; i < lib.size(); ++i) {
    CSound* s = lib[i].get();
    if (s && s->bAuto && !IsPlaying(s, 0)) SoundRelease(s);
  }
}

// Starts a fade from the level the sound's current fade has reached (full volume when none
// runs), so a fade that overtakes another never jumps up before it goes down, or back.
void FadeFromCurrentLevel(CSoundDX* s, uint32_t mode, SoundFadeDone done) {
  if (!s) return;
  int level = 1000;
  if (s->fadeMode == SND_FADE_IN) level = 1000 - s->fadeLeft;
  if (s->fadeMode == SND_FADE_OUT) level = s->fadeLeft;
  level = std::clamp(level, 0, 1000);
  if (mode == SND_FADE_IN && level == 0) {
    SoundFade(s, mode, done);
    return;
  }
  s->fadeMode = mode & 3;
  s->bQuant = 1;
  s->fadeLeft = mode == SND_FADE_OUT ? level : 1000 - level;
  s->fadeDone = done;
}

void DropNextMusic() {
  SoundSystem& s = Snd();
  if (!s.nextMusic) return;
  CSoundDX* next = s.nextMusic;
  s.nextMusic = nullptr;
  SoundRelease(next);
}

}  // namespace

CSound::~CSound() = default;
CSoundDX::CSoundDX() = default;
CSoundDX::~CSoundDX() {
  if (buffer) buffer->Stop();
}

// Never destroyed: a run that ends without SoundShutdown must not tear the library down
// under a running streaming thread.
SoundSystem& Snd() {
  static SoundSystem* state = new SoundSystem;
  return *state;
}

void SoundResetLibraryState() {
  SoundSystem& s = Snd();
  s.lib.clear();
  s.lib.shrink_to_fit();
  s.lib.reserve(kSoundLibInitialCapacity);
  s.channelVolume[0] = s.channelVolume[1] = 1.0f;
  s.seed = kSoundSeedStart;
  s.currentMusic = s.nextMusic = nullptr;
  s.warnedFiles.clear();
  s.soundSet.clear();
  s.loadingSet.clear();
}

// ---- Volume ---------------------------------------------------------------------------

int VolumeToAttenuation(float volume) {
  float v = (volume == volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
  float n = std::nearbyint(v * 255.0f);  // ties to even
  float d = 1.0f + (9.0f / 8.0f) * std::log2(n + 1.0f);
  return static_cast<int>(std::nearbyint(10000.0f * std::log10(d))) - 10000;
}

bool SoundAvailable() {
  Guard g(Snd().lock);
  return Snd().devicePresent;
}

// ---- Finding and building -------------------------------------------------------------

CSound* FindSound(const char* name) {
  if (!name || !*name) return nullptr;
  Guard g(Snd().lock);
  for (auto& slot : Snd().lib)
    if (slot && NameEquals(slot->name, name)) return slot.get();
  return nullptr;
}

CSoundDX* LoadSoundFile(const char* fileName, uint32_t mode) {
  Guard g(Snd().lock);
  auto s = std::make_unique<CSoundDX>();
  const char* file = fileName ? fileName : "";
  CopyName(s->name, file);
  // A cut file name would name another file: such a sound stays silent instead.
  if (std::strlen(file) <= static_cast<size_t>(kSoundNameMax)) {
    CopyName(s->fileName, file);
  } else {
    if (Snd().warnedFiles.insert(file).second)
      LogPrint("WARNING: sound file name too long: %s\n", file);
  }
  s->sndMode = mode == SNDTYPE_MUSIC ? SNDTYPE_MUSIC : SNDTYPE_SOUND;
  auto* dx = static_cast<CSoundDX*>(AddToLib(std::move(s)));
  CreateBuffer(dx);
  return dx;
}

CSoundDX* LoadSoundSection(const char* iniFile, const char* section) {
  Guard g(Snd().lock);
  std::string file = IniGetStdString(iniFile, section, "name");
  CSoundDX* s = LoadSoundFile(file.c_str(), SNDTYPE_SOUND);
  CopyName(s->name, section);
  s->loop = Truncate(SectionNumber(iniFile, section, "loop")) != 0;
  s->pan = SectionNumber(iniFile, section, "pan");
  s->maxVolume = SectionNumber(iniFile, section, "maxvolume");
  s->minVolume = SectionNumber(iniFile, section, "minvolume");
  s->maxFrequency = SectionNumber(iniFile, section, "maxfrq");
  s->minFrequency = SectionNumber(iniFile, section, "minfrq");
  if (s->maxFrequency == 0.0f) s->maxFrequency = s->minFrequency = 1.0f;
  s->rSquared = SquaredR(SectionNumber(iniFile, section, "r"));
  SoundSetVolume(s, s->maxVolume);
  // Each sound plays at its own pan (a factor of 1), so a left pan stays on the left.
  SoundSetPan(s, 1.0f);
  return s;
}

void LoadSoundSet(const char* iniFile) {
  Guard g(Snd().lock);
  const std::string set = iniFile ? iniFile : "";
  Snd().soundSet = set;
  Snd().loadingSet = set;
  const std::vector<std::string> sections = IniListSections(iniFile);
  if (sections.empty())
    LogPrint("WARNING: sound set %s is missing or holds no sounds\n", set.c_str());
  for (const std::string& section : sections) {
    if (NameEquals(section.c_str(), "main")) continue;
    const char* sec = section.c_str();
    if (!IniGetStdString(iniFile, sec, "name").empty()) {
      LoadSoundSection(iniFile, sec);
      continue;
    }
    auto owned = std::make_unique<CSoundEvent>();
    CopyName(owned->name, sec);
    auto* ev = static_cast<CSoundEvent*>(AddToLib(std::move(owned)));
    for (int i = 0; i < kSoundVariantMax; ++i) {
      char key[16];
      std::snprintf(key, sizeof key, "name%d", i);
      std::string variant = IniGetStdString(iniFile, sec, key);
      if (variant.empty()) break;
      CSound* v = FindSound(variant.c_str());
      if (!v) {
        if (IniGetStdString(iniFile, variant.c_str(), "name").empty())
          LogRepeated(set.c_str(), "event variants that are no sound of the set",
                      "WARNING: sound set %s: event %s names %s, which is no sound of the set\n",
                      set.c_str(), sec, variant.c_str());
        v = LoadSoundSection(iniFile, variant.c_str());
      }
      ev->variants[ev->variantCount] = v;
      ev->variantCount = ev->variantCount + 1;
    }
    ev->rSquared = SquaredR(SectionNumber(iniFile, sec, "r"));
    if (ev->rSquared != 0)
      for (int i = 0; i < static_cast<int>(ev->variantCount); ++i)
        ev->variants[i]->rSquared = ev->rSquared;
  }
  Snd().loadingSet.clear();
}

CSoundDX* Instantiate(CSound* sound) {
  if (!sound) return nullptr;
  Guard g(Snd().lock);
  CSound* pick = sound;
  for (int depth = 0; pick->IsEvent(); ++depth) {
    auto* ev = static_cast<CSoundEvent*>(pick);
    // No variants: a silent sound, and nothing is drawn from the generator.
    if (ev->variantCount == 0) return NewSilent(ev);
    if (depth >= kMaxEventDepth) {
      LogPrint("WARNING: sound event %s names itself\n", sound->name);
      return NewSilent(sound);
    }
    pick = ev->variants[Draw(static_cast<int>(ev->variantCount))];
    if (!pick) return NewSilent(ev);
  }
  auto* src = static_cast<CSoundDX*>(pick);
  auto owned = std::make_unique<CSoundDX>();
  CSoundDX* s = owned.get();
  std::memcpy(s->fileName, src->fileName, sizeof s->fileName);
  std::memcpy(s->name, src->name, sizeof s->name);
  s->sndMode = src->sndMode;
  s->volume = src->volume;
  s->loop = src->loop;
  s->pan = src->pan;
  s->minVolume = src->minVolume;
  s->maxVolume = src->maxVolume;
  s->minFrequency = src->minFrequency;
  s->maxFrequency = src->maxFrequency;
  s->rSquared = src->rSquared;
  AddToLib(std::move(owned));
  if (src->reader) {
    CreateBuffer(s);
  } else if (src->buffer) {
    s->buffer = src->buffer->Duplicate();
  }
  SoundSetVolume(s, s->volume);
  SoundSetPan(s, 1.0f);
  return s;
}

CSoundDX* GetSound(const char* name, uint32_t mode) {
  if (!name || !*name) return nullptr;
  Guard g(Snd().lock);
  if (CSound* s = FindSound(name)) return Instantiate(s);
  // A name the library lacks is tried as a file, but only when it names one: a sound name
  // ("defeat") is no file, and when a damaged set lacks them all, trying each as a file
  // would only fill the log. Such a name gives a silent sound, and one line for the set.
  if (!CreateReader(name)) return MissingSound(name, mode);
  return LoadSoundFile(name, mode);
}

CSoundDX* SoundPlayOnce(const char* name, int channel) {
  Guard g(Snd().lock);
  ReleaseFinishedAuto();
  if (!name || !*name || (channel != 0 && channel != 1)) return nullptr;
  if (Snd().channelVolume[channel] < 0.01f) return nullptr;
  CSoundDX* s = GetSound(name, static_cast<uint32_t>(channel));
  if (!s) return nullptr;
  s->bAuto = 1;
  SoundPlay(s, 0);
  return s;
}

void PlayTransitionSoundByName(const char* name) {
  SoundPlayOnce(name, 0);
}

void SoundRelease(CSound* sound) {
  Guard g(Snd().lock);
  int slot = SlotOf(sound);
  if (slot < 0) return;
  std::unique_ptr<CSound> owned = std::move(Snd().lib[static_cast<size_t>(slot)]);
  ForgetReferences(sound);
  if (sound->IsEvent()) {
    auto* ev = static_cast<CSoundEvent*>(sound);
    CSound* variants[kSoundVariantMax];
    int count = static_cast<int>(ev->variantCount);
    std::copy(ev->variants, ev->variants + count, variants);
    for (int i = 0; i < count; ++i) SoundRelease(variants[i]);
  }
  owned.reset();
}

void UnloadSoundSet(const char* iniFile) {
  Guard g(Snd().lock);
  for (const std::string& section : IniListSections(iniFile))
    SoundRelease(FindSound(section.c_str()));
}

// ---- Playback -------------------------------------------------------------------------

void SoundPlay(CSound* sound, int loop) {
  Guard g(Snd().lock);
  CSoundDX* s = AsDX(sound);
  if (!s) return;
  if (loop >= 0) s->loop = loop != 0;
  if (!s->buffer) return;
  bool streams = s->reader != nullptr;
  if (s->buffer->GetStatus() & kBufferLost) s->buffer->Restore();
  // A ring always plays round; the end of a stream that does not loop is found by the pass.
  s->buffer->Play(s->loop || streams);
  s->playing = 1;
  if (streams) s->bQuant = 1;
}

void SoundStop(CSound* sound) {
  Guard g(Snd().lock);
  CSoundDX* s = AsDX(sound);
  if (!s) return;
  s->bQuant = 0;
  if (s->buffer) {
    s->buffer->Stop();
    s->buffer->SetCurrentPosition(0);
    if (s->reader) {
      s->bytesStreamed = 0;
      s->reader->Rewind();
      FillStream(s, 0, kStreamBufferBytes);
    }
  }
  s->playing = 0;
}

void SoundPause(CSound* sound) {
  Guard g(Snd().lock);
  CSoundDX* s = AsDX(sound);
  if (!s) return;
  s->bQuant = 0;
  if (s->buffer) s->buffer->Stop();
  s->playing = 0;
}

bool SoundIsPlaying(CSound* sound) {
  Guard g(Snd().lock);
  return IsPlaying(sound, 0);
}

void SoundSetVolume(CSound* sound, float volume) {
  Guard g(Snd().lock);
  CSoundDX* s = AsDX(sound);
  if (!s) return;
  s->volume = volume;
  if (s->buffer)
    s->buffer->SetVolume(
        VolumeToAttenuation(volume * Snd().channelVolume[ChannelIndex(s->sndMode)]));
}

void SoundSetPan(CSound* sound, float factor) {
  Guard g(Snd().lock);
  CSoundDX* s = AsDX(sound);
  if (!s) return;
  float a = s->pan * factor;
  int pan = 0;
  if (a > 0) pan = -VolumeToAttenuation(1.0f - std::fabs(a));
  if (a < 0) pan = VolumeToAttenuation(1.0f - std::fabs(a));
  if (s->buffer) s->buffer->SetPan(pan);
}

void SoundFade(CSound* sound, uint32_t mode, SoundFadeDone done) {
  Guard g(Snd().lock);
  CSoundDX* s = AsDX(sound);
  if (!s) return;
  s->fadeMode = mode & 3;
  s->bQuant = 1;
  s->fadeLeft = 1000;
  s->fadeDone = done;
  if (mode == SND_FADE_IN && s->buffer) s->buffer->SetVolume(-10000);
}

void SetChannelVolume(float volume, int channel) {
  if (channel != 0 && channel != 1) return;
  Guard g(Snd().lock);
  Snd().channelVolume[channel] = volume;
  auto& lib = Snd().lib;
  for (size_t i = lib.size(); i-- > 0;)
    if (CSound* s = lib[i].get()) SoundSetVolume(s, s->volume);
}

void PauseAllSounds(bool pause) {
  Guard g(Snd().lock);
  auto& lib = Snd().lib;
  for (size_t i = lib.size(); i-- > 0;) {
    CSound* s = lib[i].get();
    if (!s) continue;
    if (pause) {
      if (!s->IsEvent() && IsPlaying(s, 0)) {
        s->pausedByFocus = 1;
        SoundPause(s);
      }
    } else if (s->pausedByFocus) {
      s->pausedByFocus = 0;
      SoundPlay(s, s->loop);
    }
  }
}

void ResumeAllSounds() {
  PauseAllSounds(false);
}

// ---- Music ----------------------------------------------------------------------------

void PlayMusic(const char* name) {
  Guard g(Snd().lock);
  SoundSystem& st = Snd();
  bool given = name && *name;
  CSoundDX* cur = st.currentMusic;
  if (!cur || (!IsPlaying(cur, 0) && given && !NameEquals(name, cur->name))) {
    // The old track is released rather than kept: a long session would pile them up.
    DropNextMusic();
    st.currentMusic = GetSound(name, SNDTYPE_MUSIC);
    if (cur && cur != st.currentMusic) SoundRelease(cur);
    SoundFade(st.currentMusic, SND_FADE_IN, OnMusicFaded);
    SoundPlay(st.currentMusic, 1);
  } else if (!IsPlaying(cur, 0)) {
    SoundPlay(cur, 1);
  } else if (given && !NameEquals(name, cur->name)) {
    if (st.nextMusic && NameEquals(name, st.nextMusic->name)) return;  // already on its way
    DropNextMusic();
    st.nextMusic = GetSound(name, SNDTYPE_MUSIC);
    SoundPlay(cur, 1);
    // A switch already fading out keeps its fade; only the track that follows changes.
    FadeFromCurrentLevel(cur, SND_FADE_OUT, OnMusicFaded);
  } else if (given && st.nextMusic) {
    // The current track is asked for again while it fades out for a switch: the switch is
    // called off and the track comes back up.
    DropNextMusic();
    FadeFromCurrentLevel(cur, SND_FADE_IN, OnMusicFaded);
  }
}

void OnMusicFaded(CSoundDX*) {
  Guard g(Snd().lock);
  SoundSystem& st = Snd();
  if (!st.nextMusic) return;
  CSoundDX* old = st.currentMusic;
  st.currentMusic = st.nextMusic;
  st.nextMusic = nullptr;
  SoundFade(st.currentMusic, SND_FADE_IN, nullptr);
  SoundPlay(st.currentMusic, 1);
  if (old && old != st.currentMusic && !IsPlaying(old, 0)) SoundRelease(old);
}

void StopMusic() {
  Guard g(Snd().lock);
  // A switch in progress is called off too, or its track would start after the next fade.
  DropNextMusic();
  CSoundDX* cur = Snd().currentMusic;
  // The fade out of that switch ends here as well: played again, the track must not fade
  // out into silence.
  if (cur && cur->fadeMode == SND_FADE_OUT) {
    cur->fadeMode = SND_FADE_NONE;
    cur->fadeLeft = 0;
    cur->fadeDone = nullptr;
    SoundSetVolume(cur, cur->volume);
  }
  SoundStop(cur);
}

CSoundDX* CurrentMusic() {
  Guard g(Snd().lock);
  return Snd().currentMusic;
}

CSoundDX* NextMusic() {
  Guard g(Snd().lock);
  return Snd().nextMusic;
}

// ---- Debug ----------------------------------------------------------------------------

void sndDBGOut() {
  Guard g(Snd().lock);
  LogPrint("--------------- sndDBGOut() - START -------------\n");
  auto& lib = Snd().lib;
  for (size_t i = 0; i < lib.size(); ++i) {
    CSound* s = lib[i].get();
    if (!s) continue;
    LogPrint("SoundLib[%d]\n", static_cast<int>(i));
    LogPrint("name=%s\n", s->name);
    LogPrint("%s\n",
             s->sndMode == SNDTYPE_MUSIC ? "sndMode=SNDTYPE_MUSIC" : "sndMode=SNDTYPE_SOUND");
    LogPrint("bQuant=%d\n", static_cast<int>(s->bQuant));
    LogPrint("bAuto=%d\n", static_cast<int>(s->bAuto));
    LogPrint("IsPlay=%d\n", IsPlaying(s, 0) ? 1 : 0);
  }
  LogPrint("--------------- sndDBGOut() - FINISH -------------\n");
}

int SoundLibSlotCount() {
  Guard g(Snd().lock);
  return static_cast<int>(Snd().lib.size());
}

int SoundLibSoundCount() {
  Guard g(Snd().lock);
  int n = 0;
  for (auto& slot : Snd().lib) n += slot ? 1 : 0;
  return n;
}

CSound* SoundLibAt(int slot) {
  Guard g(Snd().lock);
  auto& lib = Snd().lib;
  return (slot >= 0 && static_cast<size_t>(slot) < lib.size())
             ? lib[static_cast<size_t>(slot)].get()
             : nullptr;
}

uint32_t SoundGeneratorSeed() {
  Guard g(Snd().lock);
  return Snd().seed;
}
