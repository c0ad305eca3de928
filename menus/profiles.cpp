/*
 * Holds one player record in memory and moves it between profiles.ini and the running game.
 * SetCurrentProfile picks the section, and the accessors then read or write "prefix_name" keys in
 * it, so a profile has to be selected before they have an effect. LoadUserInfo fills the settings
 * and the progress table, then copies the table entry for the loaded game type and difficulty into
 * the flat fields such as totalScore and currentLevel. SaveUserInfo writes the table but not those
 * flat fields, so progress must be put back into Record() before saving. The apply functions push
 * the record to sound, cursor and display.
 */
#include "menus/profiles.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "content/resources.h"
#include "gfx/display.h"
#include "menus/menu_hooks.h"
#include "platform/platform.h"
#include "res/ini.h"
#include "res/name.h"
#include "snd/sound.h"

namespace {

ProfileState g_profiles;
MenuHooks g_menuHooks;

constexpr int kSectionListBytes = 16384;
// Indexed by gameType. The same words are the stored GAMETYPE value and the prefix of the progress
// keys, so renaming one would orphan the progress already saved under it.
constexpr const char* kTypeNames[2] = {"ARCADE", "PUZZLE"};
// The stored progress keys say MEDIUM where the difficulty itself is written NORMAL.
constexpr const char* kRecordDifficulty[3] = {"EASY", "MEDIUM", "HARD"};
constexpr const char* kDifficultyNames[3] = {"EASY", "NORMAL", "HARD"};

// Null text counts as empty, and longer text is cut to size - 1 characters: a size of 10 keeps 9
// and the terminator. memmove is used because text may overlap out.
void CopyBounded(char* out, size_t size, const char* text) {
  if (!out || size == 0) return;
  const size_t n = text ? std::min(std::strlen(text), size - 1) : 0;
  if (n) std::memmove(out, text, n);
  out[n] = '\0';
}

bool HaveProfile() {
  return g_profiles.currentProfile[0] != '\0';
}

// The key prefix_name, or false when it does not fit the 256-byte key buffer.
bool BuildKey(const char* prefix, const char* name, char (&key)[256]) {
  const int n = std::snprintf(key, sizeof key, "%s_%s", prefix ? prefix : "", name ? name : "");
  // snprintf returns the length it wanted to write, so 256 or more means the key was cut. Refusing
  // it keeps two long names from sharing one cut key.
  return n >= 0 && n < int(sizeof key);
}

// An empty result can mean no profile, a key that is too long, or nothing stored; callers cannot
// tell these apart.
std::string Value(const char* prefix, const char* name) {
  char key[256];
  if (!HaveProfile() || !BuildKey(prefix, name, key)) return {};
  return IniGetStdString(kProfilesFile, g_profiles.currentProfile, key);
}

// The file is saved only when the stored value differs: selecting a profile or saving an
// unchanged record then costs no disk write, and a hand-edited file is left as it is. (An
// empty value is always written: a missing line reads empty too.)
void SetValue(const char* prefix, const char* name, const char* value) {
  char key[256];
  if (!HaveProfile() || !BuildKey(prefix, name, key)) return;
  const char* section = g_profiles.currentProfile;
  if (*value && IniGetStdString(kProfilesFile, section, key) == value) return;
  IniSetString(kProfilesFile, section, key, value);
}

}  // namespace

ProfileState& Profiles() {
  return g_profiles;
}
UserInfo& User() {
  return g_profiles.user;
}
void ProfilesReset() {
  g_profiles = ProfileState{};
}

MenuHooks& GetMenuHooks() {
  return g_menuHooks;
}
void ResetMenuHooks() {
  g_menuHooks = MenuHooks{};
}

int UserInfo::RecordType() const {
  return std::clamp(gameType, 0, 1);
}
int UserInfo::RecordDifficulty() const {
  return std::clamp(difficulty, 0, 2);
}

// ---- Accessors ------------------------------------------------------------------------------

void ProfileGetInt(const char* prefix, const char* name, int& out, int min, int max, int def) {
  char key[256];
  if (!HaveProfile() || !BuildKey(prefix, name, key)) return;
  // A missing value gives def here, while ProfileGetFloat leaves out unchanged. With no profile
  // selected both leave out alone.
  if (IniGetStdString(kProfilesFile, g_profiles.currentProfile, key).empty()) {
    out = def;
    return;
  }
  const int v = IniGetInt(kProfilesFile, g_profiles.currentProfile, key);
  // The limits are inclusive, and a value outside them is replaced rather than clamped: with a
  // maximum of 1048575 and def 1, a stored 2000000 reads as 1.
  out = (v >= min && v <= max) ? v : def;
}

void ProfileGetFloat(const char* prefix, const char* name, float& out, float min, float max,
                     float def) {
  char key[256];
  if (!HaveProfile() || !BuildKey(prefix, name, key)) return;
  if (IniGetStdString(kProfilesFile, g_profiles.currentProfile, key).empty()) return;
  const float v = IniGetFloat(kProfilesFile, g_profiles.currentProfile, key);
  out = (v < min || v > max) ? def : v;
}

void ProfileGetString(const char* prefix, const char* name, char* buffer, size_t size) {
  // With no profile the buffer keeps its old content instead of becoming empty, so callers clear
  // it beforehand.
  if (!HaveProfile() || !buffer || size == 0) return;
  CopyBounded(buffer, size, Value(prefix, name).c_str());
}

void ProfileSetInt(const char* prefix, const char* name, int value) {
  // The longest 32-bit value, "-2147483648", takes 11 characters and the terminator.
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  SetValue(prefix, name, text);
}

void ProfileSetFloat(const char* prefix, const char* name, float value) {
  char text[64];
  // %f writes six decimals, so 0.7 is stored as "0.700000". Equal values give equal text, which
  // the comparison in SetValue depends on.
  std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
  SetValue(prefix, name, text);
}

void ProfileSetString(const char* prefix, const char* name, const char* value) {
  // SetValue reads the first character of value, so null has to become an empty string here.
  SetValue(prefix, name, value ? value : "");
}

bool SetCurrentProfile(const char* name) {
  if (!name || !*name) return false;
  CopyBounded(g_profiles.currentProfile, sizeof g_profiles.currentProfile, name);
  // Must follow the copy, because the write goes to the section named by currentProfile. Selecting
  // a name that has no section therefore creates one, even when the caller only means to load.
  ProfileSetString("main", "name", g_profiles.currentProfile);
  return true;
}

namespace {

std::vector<std::string> SectionNames() {
  std::vector<char> list(kSectionListBytes);
  IniListSections(kProfilesFile, list.data(), kSectionListBytes);
  std::vector<std::string> names;
  // The names lie one after another, each with its own NUL, and an empty name ends the list:
  // "MAIN\0ANN\0\0" gives MAIN and ANN. The zero-filled buffer reads as an empty list if nothing
  // is written to it.
  for (const char* p = list.data(); *p; p += std::strlen(p) + 1) names.emplace_back(p);
  return names;
}

}  // namespace

int ProfileCount() {
  std::vector<char> list(kSectionListBytes);
  return IniListSections(kProfilesFile, list.data(), kSectionListBytes);
}

void ProfileName(int index, char* out, size_t size) {
  // The list is read again on each call, so an index is good only until a section is added or
  // removed.
  const std::vector<std::string> names = SectionNames();
  if (index < 0 || index >= int(names.size())) return;
  CopyBounded(out, size, names[size_t(index)].c_str());
}

void DeleteProfile(const char* name) {
  if (!name || !*name) return;
  IniDeleteSection(kProfilesFile, name);
  // Without this the next write through an accessor would bring the deleted section back.
  if (NameEquals(g_profiles.currentProfile, name)) g_profiles.currentProfile[0] = '\0';
}

bool IsValidPlayerName(const char* name) {
  if (!name) return false;
  for (const char* p = name; *p; ++p)
    if (*p != ' ' && *p != '\t' && *p != '\n') return true;
  return false;
}

bool IsStorablePlayerName(const char* name) {
  if (!IsValidPlayerName(name)) return false;
  if (std::strlen(name) > size_t(kPlayerNameMax)) return false;
  if (name[0] == ' ' || name[0] == '\t') return false;
  return std::strpbrk(name, "[]=\r\n") == nullptr;
}

bool PlayerExists(const char* name) {
  if (!name) return false;
  // MAIN is compared like any player's section, so once it exists a player cannot be called
  // "main".
  for (const std::string& section : SectionNames())
    if (NameEquals(section.c_str(), name)) return true;
  return false;
}

// ---- Settings -------------------------------------------------------------------------------

void ResetUserInfo() {
  // Resets every field except currentPlayer, so the name survives. Nothing is written to the file
  // until SaveUserInfo runs.
  UserInfo& u = g_profiles.user;
  u.musicVolume = 0.7f;
  u.soundVolume = 1.0f;
  u.bubbles = 2;
  u.bestScore = 0;
  u.screenMode = 1;
  u.gameType = GAME_ARCADE;
  u.difficulty = DIFFICULTY_NORMAL;
  for (auto& type : u.progress)
    for (Progress& p : type) p = Progress{};
  u.totalScore = 0;
  u.brooms = 0;
  u.currentLevel = 1;
  u.highestLevel = 1;
}

namespace {

// The 24 progress keys, in the order they are saved: puzzle first, then arcade; easy,
// medium, hard; map, top map, scores, brooms.
template <class Visit>
void ForEachProgressKey(UserInfo& u, Visit visit) {
  char key[32];
  for (int type = 1; type >= 0; --type) {
    for (int d = 0; d < 3; ++d) {
      Progress& p = u.progress[type][d];
      const struct {
        const char* field;
        int& value;
      } fields[] = {
          {"MAP", p.map}, {"TOPMAP", p.topMap}, {"SCORES", p.scores}, {"BROOMCOUNT", p.broomCount}};
      for (const auto& f : fields) {
        std::snprintf(key, sizeof key, "%s%s", kRecordDifficulty[d], f.field);
        // The last argument marks level numbers, which start at 1 when missing; scores and brooms
        // start at 0.
        visit(kTypeNames[type], key, f.value,
              f.field == std::string_view("MAP") || f.field == std::string_view("TOPMAP"));
      }
    }
  }
}

int IndexOfName(const char* value, const char* const* names, int count, int otherwise) {
  for (int i = 0; i < count; ++i)
    if (NameEquals(value, names[i])) return i;
  return otherwise;
}

}  // namespace

void LoadUserInfo(const char* name) {
  char player[kPlayerFieldSize] = {};
  if (!name || !*name) {
    // The last player's name is kept in MAIN, so that section is selected first to read it.
    SetCurrentProfile(kMainSection);
    ProfileGetString("MAIN", "PLAYER", player, sizeof player);
    // SetCurrentProfile refuses an empty name, so with no last player the record is reset and MAIN
    // stays selected.
    if (!SetCurrentProfile(player)) {
      ResetUserInfo();
      return;
    }
  } else {
    // The name may be the record's own field, which is rewritten below.
    CopyBounded(player, sizeof player, name);
    if (!SetCurrentProfile(name)) return;
  }
  UserInfo& u = g_profiles.user;
  CopyBounded(u.currentPlayer, sizeof u.currentPlayer, player);

  const int lo = -kProfileRangeMax, hi = kProfileRangeMax;
  // A section without a stored style loads as 1, unlike the 2 of a fresh record.
  ProfileGetInt("MAIN", "BUBBLES", u.bubbles, lo, hi, 1);
  ProfileGetInt("MAIN", "BESTSCORE", u.bestScore, lo, hi, 0);
  ProfileGetInt("MAIN", "SCREENMODE", u.screenMode, lo, hi, 1);
  ProfileGetFloat("MAIN", "MUSICVOLUME", u.musicVolume, float(lo), float(hi), 0.7f);
  ProfileGetFloat("MAIN", "SOUNDVOLUME", u.soundVolume, float(lo), float(hi), 1.0f);
  char text[kPlayerFieldSize] = {};
  ProfileGetString("MAIN", "GAMETYPE", text, sizeof text);
  // An unknown or missing type keeps the one in memory, whereas an unknown difficulty below
  // becomes NORMAL.
  u.gameType = IndexOfName(text, kTypeNames, 2, u.gameType);
  text[0] = '\0';
  ProfileGetString("MAIN", "DIFFICULTY", text, sizeof text);
  u.difficulty = IndexOfName(text, kDifficultyNames, 3, DIFFICULTY_NORMAL);
  ForEachProgressKey(u, [&](const char* prefix, const char* key, int& value, bool isLevel) {
    ProfileGetInt(prefix, key, value, lo, hi, isLevel ? 1 : 0);
  });

  // Has to come after the type, difficulty and table are read, since Record() picks its entry by
  // them: PUZZLE with NORMAL gives progress[1][1].
  const Progress& p = u.Record();
  u.currentLevel = p.map;
  u.highestLevel = p.topMap;
  u.brooms = p.broomCount;
  u.totalScore = p.scores;
}

void SaveUserInfo(const char* name) {
  char player[kPlayerFieldSize] = {};
  // The copy is taken first because selecting MAIN overwrites currentProfile, which name may point
  // to.
  CopyBounded(player, sizeof player, name);
  SetCurrentProfile(kMainSection);
  ProfileSetString("MAIN", "PLAYER", player);
  // An empty name has by now cleared the last player in MAIN, and no player's section is touched.
  if (!SetCurrentProfile(player)) return;

  UserInfo& u = g_profiles.user;
  ProfileSetInt("MAIN", "BUBBLES", u.bubbles);
  ProfileSetInt("MAIN", "BESTSCORE", u.bestScore);
  ProfileSetInt("MAIN", "SCREENMODE", u.screenMode);
  ProfileSetFloat("MAIN", "MUSICVOLUME", u.musicVolume);
  ProfileSetFloat("MAIN", "SOUNDVOLUME", u.soundVolume);
  // An index outside the table is not written, so the file keeps its earlier word.
  if (u.difficulty >= 0 && u.difficulty < 3)
    ProfileSetString("MAIN", "DIFFICULTY", kDifficultyNames[u.difficulty]);
  if (u.gameType >= 0 && u.gameType < 2)
    ProfileSetString("MAIN", "GAMETYPE", kTypeNames[u.gameType]);
  u.currentLevel = std::max(u.currentLevel, 1);
  u.highestLevel = std::max(u.highestLevel, 1);
  ForEachProgressKey(u, [](const char* prefix, const char* key, int& value, bool) {
    ProfileSetInt(prefix, key, value);
  });
}

namespace {

Sprite* CursorForStyle(int bubbles) {
  return Resources().mouseCursor[bubbles == 1 ? 0 : 1].get();
}

void ApplyExceptScreenMode() {
  // Channel 0 carries sounds and channel 1 music. The screen mode is left out because start-up
  // passes its own flags to grInit.
  const UserInfo& u = g_profiles.user;
  SelectPieceStyle(u.bubbles);
  SetChannelVolume(u.soundVolume, 0);
  SetChannelVolume(u.musicVolume, 1);
  if (g_menuHooks.setCursor) {
    if (Sprite* cursor = CursorForStyle(u.bubbles)) g_menuHooks.setCursor(cursor);
  }
}

int ModeFlags(int flags, bool full) {
  // A mode the command line chose holds for the whole run.
  if (plat::ActiveOptions().fullscreenOverride >= 0) return flags;
  // Only bit 0 changes: flags 6 become 7 for full screen, and 7 become 6 for a window.
  return full ? (flags | 1) : (flags & ~1);
}

}  // namespace

Sprite* PlayerCursorSprite() {
  return CursorForStyle(g_profiles.user.bubbles);
}

void ApplyUserInfo() {
  ApplyExceptScreenMode();
  ApplyScreenMode(g_profiles.user.screenMode != 0);
}

void ApplyUserInfoAtStart(int flags) {
  ApplyExceptScreenMode();
  grInit(640, 480, 16, ModeFlags(flags, g_profiles.user.screenMode != 0), nullptr);
}

void ApplyScreenMode(bool full) {
  grInit(640, 480, 16, ModeFlags(grGetFullScreen(), full), nullptr);
}
