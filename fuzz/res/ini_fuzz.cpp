// The INI reader and writer on any bytes: every getter, the lists, the setters and the
// section delete, with a check that what a setter wrote reads back.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/res/fuzz_setup.h"
#include "res/file.h"
#include "res/ini.h"

TEAHOUSE_FUZZ_SCRATCH_DIR

namespace {

// A name taken from the input: the bytes after the first '[' up to ']' (a section that is
// likely there), or after a line start up to '=' (a key).
std::string Between(const std::string& text, char open, char close, const char* fallback) {
  const size_t a = text.find(open);
  if (a == std::string::npos) return fallback;
  const size_t b = text.find(close, a + 1);
  if (b == std::string::npos || b - a > 40) return fallback;
  return text.substr(a + 1, b - a - 1);
}

void Check(bool ok) {
  if (!ok) std::abort();
}

std::string Contents(const char* name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResReset();
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::ofstream("f.ini", std::ios::binary | std::ios::trunc) << text;
  std::filesystem::create_directories("data");
  std::ofstream(kTranslationFile, std::ios::binary | std::ios::trunc) << text;

  const std::string section = Between(text, '[', ']', "main");
  const std::string key = Between(text, '\n', '=', "k");
  const std::string value = text.substr(0, std::min<size_t>(size, 300));
  for (const std::string& s : {section, std::string("main")}) {
    for (const std::string& k : {key, std::string("k")}) {
      IniGetString("f.ini", s.c_str(), k.c_str());
      IniGetInt("f.ini", s.c_str(), k.c_str());
      IniGetFloat("f.ini", s.c_str(), k.c_str());
      IniGetText("f.ini", s.c_str(), k.c_str());
      Translate("f.ini", k.c_str());
    }
  }
  char small[37];
  IniListSections("f.ini", small, sizeof small);
  Check(small[sizeof small - 1] == '\0' || std::memchr(small, '\0', sizeof small));
  IniListSections("f.ini");

  // A setter that reports failure leaves the file as it was, also when the file is a
  // compressed one whose bytes do not inflate.
  std::ofstream("f.iniz", std::ios::binary | std::ios::trunc) << text;
  if (!IniSetString("f.iniz", section.c_str(), key.c_str(), "v")) Check(Contents("f.iniz") == text);
  const std::string before = Contents("f.ini");
  if (!IniSetString("f.ini", section.c_str(), key.c_str(), value.c_str())) {
    Check(Contents("f.ini") == before);
  } else {
    // The value as it can be read back: up to its first line break, 255 characters. Values
    // starting with '=', blanks or NUL read without them, by the format's rule.
    std::string expect(value.c_str());
    expect = expect.substr(0, expect.find_first_of("\r\n")).substr(0, kIniValueMax);
    if (expect.empty() || (expect[0] != '=' && expect[0] != ' ' && expect[0] != '\t'))
      Check(IniGetStdString("f.ini", section.c_str(), key.c_str()) == expect);
  }
  if (IniSetInt("f.ini", section.c_str(), "count", static_cast<int>(size)))
    Check(IniGetInt("f.ini", section.c_str(), "count") == static_cast<int>(size));
  IniSetFloat("f.ini", "new section", "volume", 0.5f);
  IniDeleteSection("f.ini", section.c_str());
  IniSave("f.ini");
  IniListSections("f.ini", small, sizeof small);
  IniFlushCache();
  return 0;
}
