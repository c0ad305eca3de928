#include "res/ini.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "base/file_roots.h"
#include "base/log.h"
#include "res/file.h"
#include "res/name.h"
#include "res/state.h"

using res_detail::IniEntry;
using res_detail::State;

namespace {

constexpr size_t npos = std::string::npos;

bool IsWhite(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
bool IsLineEnd(char c) {
  return c == '\r' || c == '\n';
}

size_t SkipWhite(std::string_view b, size_t pos) {
  while (pos < b.size() && IsWhite(b[pos])) ++pos;
  return pos;
}

size_t LineEnd(std::string_view b, size_t pos) {
  while (pos < b.size() && !IsLineEnd(b[pos])) ++pos;
  return pos;
}

// To the first non-blank byte of the next non-blank line (blank lines and indentation are
// skipped alike).
size_t NextLine(std::string_view b, size_t pos) {
  return SkipWhite(b, LineEnd(b, pos));
}

// A '[' with a ']' later on its line. A '[' line without one is an ordinary line: it neither
// names a section nor ends one, so a stray bracket cannot hide the keys below it.
bool IsHeaderAt(std::string_view b, size_t pos) {
  if (pos >= b.size() || b[pos] != '[') return false;
  for (size_t i = pos + 1; i < b.size() && !IsLineEnd(b[i]); ++i)
    if (b[i] == ']') return true;
  return false;
}

// Case-insensitive match of `name` at `pos`; the number of bytes that matched.
size_t MatchName(std::string_view b, size_t pos, std::string_view name) {
  size_t i = 0;
  while (i < name.size() && pos + i < b.size() &&
         NameFold(static_cast<unsigned char>(b[pos + i])) ==
             NameFold(static_cast<unsigned char>(name[i])))
    ++i;
  return i;
}

// The position just after the section's ']', or npos.
size_t FindSection(std::string_view b, std::string_view section) {
  for (size_t pos = SkipWhite(b, 0); pos < b.size(); pos = NextLine(b, pos)) {
    if (b[pos] != '[') continue;
    const size_t at = pos + 1;
    if (MatchName(b, at, section) == section.size() && at + section.size() < b.size() &&
        b[at + section.size()] == ']')
      return at + section.size() + 1;
  }
  return npos;
}

// The position of the value's first byte, or npos. Searches from `pos` (a section position,
// or 0 for the lines before the first header) up to the next header.
size_t FindKey(std::string_view b, size_t pos, std::string_view key) {
  for (pos = SkipWhite(b, pos); pos < b.size() && !IsHeaderAt(b, pos); pos = NextLine(b, pos)) {
    if (MatchName(b, pos, key) != key.size()) continue;
    size_t p = pos + key.size();
    while (p < b.size() && (b[p] == ' ' || b[p] == '\t' || b[p] == '\0')) ++p;
    if (p >= b.size() || b[p] != '=') continue;
    while (p < b.size() && (b[p] == '=' || b[p] == ' ' || b[p] == '\t' || b[p] == '\0')) ++p;
    return p;
  }
  return npos;
}

std::string_view ValueAt(std::string_view b, size_t pos) {
  if (pos == npos) return {};
  return b.substr(pos, LineEnd(b, pos) - pos);
}

bool NameFits(const char* file) {
  return file && *file && std::strlen(file) <= static_cast<size_t>(kIniNameMax);
}

IniEntry* Cached(const char* file) {
  for (IniEntry& e : State().iniCache)
    if (e.used && NameEquals(e.fileName, file)) return &e;
  return nullptr;
}

bool PlainFileHasBytes(const char* name) {
  struct stat st {};
  return stat(ResolveFileName(name).c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

void ReadInto(IniEntry& e) {
  e.ForgetSections();
  FileData data = FileLoad(e.fileName);
  e.bytes.assign(reinterpret_cast<const char*>(data.data()), data.size());
  e.unreadable = data.empty() && PlainFileHasBytes(e.fileName);
}

// The cache entry of `file`, loading it into the newest slot (dropping the oldest) when it is
// not cached. Null only for a name the cache cannot keep.
IniEntry* Obtain(const char* file) {
  if (!NameFits(file)) {
    if (file && *file)
      LogRepeated(file, "INI file name too long", "WARNING: INI file name too long: %.64s...\n",
                  file);
    return nullptr;
  }
  if (IniEntry* e = Cached(file)) return e;
  auto& cache = State().iniCache;
  std::rotate(cache.begin(), cache.begin() + 1, cache.end());
  IniEntry& e = cache.back();
  e = IniEntry{};
  e.used = true;
  std::memcpy(e.fileName, file, std::strlen(file) + 1);
  ReadInto(e);
  return &e;
}

// FindSection, remembering the sections found (a section not there is looked for again).
size_t FoundSection(IniEntry& e, std::string_view section) {
  for (const IniEntry::FoundSection& f : e.found)
    if (!f.name.empty() && f.name == section) return f.at;
  const size_t s = FindSection(e.bytes, section);
  if (s != npos && !section.empty()) {
    IniEntry::FoundSection& f = e.found[static_cast<size_t>(e.nextFound)];
    f.name.assign(section);
    f.at = s;
    e.nextFound = (e.nextFound + 1) % static_cast<int>(e.found.size());
  }
  return s;
}

std::string_view Lookup(const char* file, const char* section, const char* key) {
  if (!section || !key) return {};
  IniEntry* e = Obtain(file);
  if (!e) return {};
  const std::string_view b = e->bytes;
  const size_t s = FoundSection(*e, section);
  if (s == npos) return {};
  return ValueAt(b, FindKey(b, s, key));
}

// Values longer than the result buffers are cut: the shared buffers hold 255 characters.
std::string_view Bounded(std::string_view v) {
  return v.substr(0, kIniValueMax);
}

const uint16_t* Widen(std::string_view v) {
  uint16_t* out = State().iniText;
  v = Bounded(v);
  for (size_t i = 0; i < v.size(); ++i) out[i] = static_cast<unsigned char>(v[i]);
  out[v.size()] = 0;
  return out;
}

bool SaveEntry(const IniEntry& e) {
  if (e.unreadable) {
    // Every setting a player changes tries a save: one line for the file, with a count.
    LogRepeated(e.fileName, "could not be read, so it is not written over",
                "WARNING: %s could not be read, so it is not written over\n", e.fileName);
    return false;
  }
  return res_detail::SaveWhole(e.fileName, e.bytes.data(), e.bytes.size());
}

bool HasLineBreak(const char* s) {
  return std::strpbrk(s, "\r\n") != nullptr;
}

}  // namespace

const char* IniGetString(const char* file, const char* section, const char* key) {
  const std::string_view v = Bounded(Lookup(file, section, key));
  char* out = State().iniString;
  if (!v.empty()) std::memcpy(out, v.data(), v.size());
  out[v.size()] = '\0';
  return out;
}

std::string IniGetStdString(const char* file, const char* section, const char* key) {
  // The same text IniGetString gives (up to a NUL byte), without touching its shared buffer.
  const std::string_view v = Bounded(Lookup(file, section, key));
  return std::string(v.substr(0, v.find('\0')));
}

int IniGetInt(const char* file, const char* section, const char* key) {
  const char* s = IniGetString(file, section, key);
  while (*s == ' ' || *s == '\t') ++s;
  bool negative = false;
  if (*s == '+' || *s == '-') negative = *s++ == '-';
  long long v = 0;
  for (; *s >= '0' && *s <= '9'; ++s) v = std::min<long long>(v * 10 + (*s - '0'), 1LL << 32);
  if (negative) v = -v;
  return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

float IniGetFloat(const char* file, const char* section, const char* key) {
  const char* s = IniGetString(file, section, key);
  while (*s == ' ' || *s == '\t') ++s;
  bool negative = false;
  if (*s == '+' || *s == '-') negative = *s++ == '-';
  // Plain decimal only: no hexadecimal, "inf" or "nan" forms.
  if (!((*s >= '0' && *s <= '9') || (*s == '.' && s[1] >= '0' && s[1] <= '9'))) return 0.0f;
  float v = 0.0f;
  const auto r = std::from_chars(s, s + std::strlen(s), v, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) return 0.0f;
  return negative ? -v : v;
}

const uint16_t* Translate(const char* file, const char* key) {
  if (!key) return Widen({});
  IniEntry* e = Obtain(file);
  if (!e) return Widen({});
  const std::string_view b = e->bytes;
  return Widen(ValueAt(b, FindKey(b, 0, key)));
}

const uint16_t* IniGetText(const char* file, const char* section, const char* key) {
  const std::string value(Bounded(Lookup(file, section, key)));
  if (!value.empty() && value[0] == '#') return Translate(kTranslationFile, value.c_str());
  return Widen(value);
}

bool IniSetString(const char* file, const char* section, const char* key, const char* value) {
  if (!section || !key) return false;
  // A key starting with a blank or '[' would be written on a line that is read as a key
  // without its blanks, or as a header.
  const bool badKey = HasLineBreak(key) || key[0] == ' ' || key[0] == '\t' || key[0] == '[';
  if (HasLineBreak(section) || std::strchr(section, ']') || badKey) {
    LogPrint("WARNING: INI section or key that would not read back, not written: [%.64s] %.64s\n",
             section, key);
    return false;
  }
  if (!value) value = "";
  // A value ends at its first line break: the rest would become lines of its own.
  const std::string_view v(value, std::strcspn(value, "\r\n"));
  const size_t keyLine = std::strlen(key) + 1 + v.size() + 2;
  if (keyLine > static_cast<size_t>(kIniLineMax) ||
      std::strlen(section) + 4 > static_cast<size_t>(kIniLineMax)) {
    LogPrint("WARNING: INI line too long, not written: [%.64s] %.64s\n", section, key);
    return false;
  }
  IniEntry* e = Obtain(file);
  if (!e) return false;
  std::string& b = e->bytes;
  e->ForgetSections();

  size_t s = FindSection(b, section);
  if (s == npos) {
    // A last line without a line break must not swallow the new header.
    if (!b.empty() && !IsLineEnd(b.back())) b += "\r\n";
    b += '[';
    b += section;
    b += "]\r\n";
    s = FindSection(b, section);
    if (s == npos) return false;
  }
  const size_t k = FindKey(b, s, key);
  if (k == npos) {
    size_t at = SkipWhite(b, s);
    std::string line;
    if (at == b.size() && !b.empty() && !IsLineEnd(b.back())) line = "\r\n";
    line += key;
    line += '=';
    line += v;
    line += "\r\n";
    b.insert(at, line);
  } else {
    // The old value, its line break and any blank lines below give way to one line.
    const size_t end = SkipWhite(b, LineEnd(b, k));
    std::string line(v);
    line += "\r\n";
    b.replace(k, end - k, line);
  }
  return SaveEntry(*e);
}

bool IniSetInt(const char* file, const char* section, const char* key, int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  return IniSetString(file, section, key, text);
}

bool IniSetFloat(const char* file, const char* section, const char* key, float value) {
  char text[64];
  std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
  return IniSetString(file, section, key, text);
}

int IniListSections(const char* file, char* buffer, int size) {
  IniEntry* e = Cached(file);
  if (e)
    ReadInto(*e);  // always fresh from disk: the lists are read to find what is there now
  else
    e = Obtain(file);
  if (!buffer || size < 1) return 0;
  size_t used = 0;
  const size_t room = static_cast<size_t>(size);
  int count = 0;
  if (e) {
    const std::string_view b = e->bytes;
    for (size_t pos = SkipWhite(b, 0); pos < b.size(); pos = NextLine(b, pos)) {
      if (!IsHeaderAt(b, pos)) continue;
      const size_t close = b.find(']', pos + 1);
      const std::string_view name = b.substr(pos + 1, close - pos - 1);
      // An empty name (or one holding a NUL) would read as the end of the list.
      if (name.empty() || name.find('\0') != npos) continue;
      // Room for the name, its NUL and the list's final NUL; else the list stops here.
      if (used + name.size() + 2 > room) break;
      std::memcpy(buffer + used, name.data(), name.size());
      used += name.size();
      buffer[used++] = '\0';
      ++count;
    }
  }
  buffer[used] = '\0';
  return count;
}

std::vector<std::string> IniListSections(const char* file) {
  std::vector<char> buffer(32768);
  IniListSections(file, buffer.data(), static_cast<int>(buffer.size()));
  std::vector<std::string> names;
  for (const char* p = buffer.data(); *p; p += std::strlen(p) + 1) names.emplace_back(p);
  return names;
}

bool IniDeleteSection(const char* file, const char* section) {
  if (!section) return false;
  IniEntry* e = Obtain(file);
  if (!e) return false;
  std::string& b = e->bytes;
  e->ForgetSections();
  const size_t s = FindSection(b, section);
  if (s == npos) return false;
  const size_t start = s - std::strlen(section) - 2;  // the header's '['
  size_t end = s;
  do {
    end = NextLine(b, end);
  } while (end < b.size() && !IsHeaderAt(b, end));
  b.erase(start, end - start);
  return SaveEntry(*e);
}

bool IniSave(const char* file) {
  if (!NameFits(file)) return false;
  IniEntry* e = Cached(file);
  return e && SaveEntry(*e);
}

void IniFlushCache() {
  for (IniEntry& e : State().iniCache) e = IniEntry{};
}
