/*
 * Checks the INI reading, editing and caching functions against small files, comparing results
 * with values worked out by hand or, in one test, with a model map. A test writes a file, calls
 * the functions by file name, and for edits reads the bytes back as well. Two pieces of state run
 * through it all: a cache of file texts, filled by the first lookup of a name, and one result
 * buffer that string lookups share. So a file has to be written before its first lookup, or the
 * cache flushed, for new text to be seen. Some file names recur between tests, so each test must
 * start with an empty cache.
 */
#include "res/ini.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "test_util.h"

namespace {

using namespace std::string_view_literals;
using IniTest = ScratchDir;

// Copies up to the first zero unit, so the result can be compared with u"" literals and measured
// with size(). The pointer must not be null and the text must end in zero.
std::u16string Text(const uint16_t* t) {
  std::u16string s;
  while (*t) s += static_cast<char16_t>(*t++);
  return s;
}

struct GetCase {
  const char* label;
  std::string_view file;  // a null view: no file at all
  const char* section;
  const char* key;
  // An empty string stands for a missing key, section or file as well as for an empty value; the
  // lookup does not tell them apart.
  const char* expected;
};

// Every lookup reads a fresh file, so each row stands alone. The files are string_view
// literals so that rows may hold NUL bytes.
const GetCase kGetCases[] = {
    {"spaced", "[s]\r\nx = 5\r\n"sv, "s", "x", "5"},
    {"upper case key", "[s]\r\nX=5\r\n"sv, "s", "x", "5"},
    {"longer key is not the key", "[s]\r\nxs=7\r\n"sv, "s", "x", ""},
    {"two words are not the key", "[s]\r\nx y=5\r\n"sv, "s", "x", ""},
    {"double equals", "[s]\nk==v\n"sv, "s", "k", "v"},
    {"equals, blanks and NUL mixed", "[s]\nk= =\t\0v\n"sv, "s", "k", "v"},
    {"trailing spaces kept", "[s]\nk=  v  \n"sv, "s", "k", "v  "},
    {"tab before equals", "[s]\nk\t=v\n"sv, "s", "k", "v"},
    {"value to the end of file", "[s]\nk=last"sv, "s", "k", "last"},
    {"empty value", "[s]\nk=\nj=1\n"sv, "s", "k", ""},
    {"section compare ignores case", "[MaIn]\nk=v\n"sv, "main", "k", "v"},
    {"key in the other section", "[a]\nk=1\n[b]\nk=2\n"sv, "b", "k", "2"},
    {"key not in the asked section", "[a]\nk=1\n[b]\nj=2\n"sv, "b", "k", ""},
    {"first of two keys wins", "[a]\nk=1\nk=2\n"sv, "a", "k", "1"},
    {"first of two sections wins", "[a]\nk=1\n[a]\nk=2\nj=3\n"sv, "a", "j", ""},
    {"spaces in brackets", "[ a ]\nk=1\n"sv, "a", "k", ""},
    {"indented header", "  \t[a]\n  k=1\n"sv, "a", "k", "1"},
    {"blank lines and CR only", "\r\r[a]\r\r\rk=1\r"sv, "a", "k", "1"},
    {"semicolon line is just a line", "[a]\n;k=1\nk=2\n"sv, "a", "k", "2"},
    {"keys before any header are unreachable", "k=1\n[a]\n"sv, "a", "k", ""},
    {"a bracket line without ] does not end a section", "[a]\n[oops\nk=1\n"sv, "a", "k", "1"},
    {"header without ] is no section", "[a\nk=1\n"sv, "a", "k", ""},
    {"missing section", "[a]\nk=1\n"sv, "b", "k", ""},
    {"text after the header's ] is a key line", "[s]k=1\n"sv, "s", "k", "1"},
    {"header line with more text after ]", "[s] x\nk=1\n"sv, "s", "k", "1"},
    {"NUL between key and equals", "[s]\nk\0 =v\n"sv, "s", "k", "v"},
    {"NUL inside the value ends it", "[s]\nk=ab\0cd\n"sv, "s", "k", "ab"},
    {"NUL before the key hides it", "[s]\n\0k=v\n"sv, "s", "k", ""},
    {"a bracket inside a value is no header", "k=[x]\n[s]\nk=1\n"sv, "s", "k", "1"},
    {"an indented header ends the section", "[a]\n  [b]\nk=1\n"sv, "a", "k", ""},
    {"a longer section name is not the section", "[ab]\nk=1\n[a]\nk=2\n"sv, "a", "k", "2"},
    {"missing file", {}, "a", "k", ""},
};

TEST_F(IniTest, GetStringCases) {
  int n = 0;
  for (const GetCase& c : kGetCases) {
    SCOPED_TRACE(c.label);
    // A new name per row is needed because lookups answer from the cache: a reused name would
    // return the text of the row before.
    const std::string name = "case" + std::to_string(n++) + ".ini";
    // Tests data() and not empty(), so that an empty but present file could still be written. The
    // copy goes by the view's length and so keeps NUL bytes.
    if (c.file.data()) Write(name, std::string(c.file));
    EXPECT_STREQ(IniGetString(name.c_str(), c.section, c.key), c.expected);
  }
}

TEST_F(IniTest, NumbersParseLikeTheirDecimalPrefix) {
  Write("n.ini",
        "[n]\na=  42xyz\nb=-17\nc=+3\nd=abc\ne=2147483648000\nf=0.7\ng=-1.5e2z\nh=.25\n"
        "i=inf\nj=0x10\n");
  EXPECT_EQ(IniGetInt("n.ini", "n", "a"), 42);
  EXPECT_EQ(IniGetInt("n.ini", "n", "b"), -17);
  EXPECT_EQ(IniGetInt("n.ini", "n", "c"), 3);
  // Without leading digits the result is 0, the same as for a missing key.
  EXPECT_EQ(IniGetInt("n.ini", "n", "d"), 0);
  // 2147483648000 is beyond the range of int, so it is held at the largest int and does not wrap
  // around.
  EXPECT_EQ(IniGetInt("n.ini", "n", "e"), 2147483647);
  EXPECT_EQ(IniGetInt("n.ini", "n", "missing"), 0);
  EXPECT_FLOAT_EQ(IniGetFloat("n.ini", "n", "f"), 0.7f);
  // The exponent counts as part of the number: -1.5 times 10 to the 2nd is -150, and parsing stops
  // at the z.
  EXPECT_FLOAT_EQ(IniGetFloat("n.ini", "n", "g"), -150.0f);
  EXPECT_FLOAT_EQ(IniGetFloat("n.ini", "n", "h"), 0.25f);
  // The C library's strtof would take "inf" as infinity and "0x10" as 16. Here only decimal digits
  // count, so "inf" has no number and "0x10" ends after its first 0.
  EXPECT_FLOAT_EQ(IniGetFloat("n.ini", "n", "i"), 0.0f);
  EXPECT_FLOAT_EQ(IniGetFloat("n.ini", "n", "j"), 0.0f);
  EXPECT_FLOAT_EQ(IniGetFloat("n.ini", "n", "missing"), 0.0f);
}

// Of 300 characters 255 come back, in the byte form and the 16-bit form alike. The file itself
// keeps the whole value; only the returned text is shortened.
TEST_F(IniTest, LongValuesAreCutAtTheBufferSize) {
  const std::string longValue(300, 'v');
  Write("l.ini", "[s]\nk=" + longValue + "\n");
  EXPECT_EQ(std::string(IniGetString("l.ini", "s", "k")), longValue.substr(0, 255));
  EXPECT_EQ(Text(IniGetText("l.ini", "s", "k")).size(), 255u);
}

TEST_F(IniTest, StringBufferIsSharedUntilTheNextCall) {
  Write("s.ini", "[s]\na=first\nb=second\n");
  const char* a = IniGetString("s.ini", "s", "a");
  EXPECT_STREQ(a, "first");
  // Called only for its effect on the buffer that a points into. A caller that needs two values at
  // once has to copy the first or use IniGetStdString.
  IniGetString("s.ini", "s", "b");
  EXPECT_STREQ(a, "second");
  EXPECT_EQ(IniGetStdString("s.ini", "s", "a"), "first");
  // The owned copy leaves the shared buffer alone.
  EXPECT_STREQ(a, "second");
  // The length is given because the constructor would otherwise stop at the NUL: 4 bytes for the
  // header line, 4 for k=ab, 1 for the NUL and 3 for cd with its line break make 12.
  Write("nul.ini", std::string("[s]\nk=ab\0cd\n", 12));
  EXPECT_EQ(IniGetStdString("nul.ini", "s", "k"), "ab");
  EXPECT_EQ(IniGetStdString("nul.ini", "s", "missing"), "");
}

// A value that starts with # is a key into data/translation.ini, where only lines before the first
// header count. Any other value is widened byte by byte, so 0xFF becomes U+00FF and is not
// sign-extended to 0xFFFF.
TEST_F(IniTest, TextIsWidenedOrTranslated) {
  Write("data/translation.ini", "#hello=Hi \xE9t\xE9\n#welcome=Hello %s\n[after]\n#late=no\n");
  Write("t.ini", "[s]\nplain=A\xFF\nkey=#hello\nlate=#late\nnone=#nothing\n");
  EXPECT_EQ(Text(IniGetText("t.ini", "s", "plain")), u"A\u00FF");
  EXPECT_EQ(Text(IniGetText("t.ini", "s", "key")), u"Hi \u00E9t\u00E9");
  EXPECT_EQ(Text(IniGetText("t.ini", "s", "late")), u"");  // keys after a header are not texts
  EXPECT_EQ(Text(IniGetText("t.ini", "s", "none")), u"");
  // Translate finds keys in either case, and %s comes back as it stands, for the caller to fill
  // in.
  EXPECT_EQ(Text(Translate("data/translation.ini", "#WELCOME")), u"Hello %s");
}

struct SetCase {
  const char* label;
  const char* before;
  const char* section;
  const char* key;
  const char* value;
  // Compared byte for byte, so line ends and indentation count.
  const char* after;
};

// A written line ends in CR LF whatever the file uses, while untouched lines keep their own
// breaks. Replacing a value also removes the blanks after it up to the next text: in "k=1\n \n\t
// j=2\n" everything from the 1 to just before j gives way to "3\r\n", leaving "k=3\r\nj=2\n". A
// new key goes right below its header, so no search for the section's end is needed.
const SetCase kSetCases[] = {
    {"replace in the middle removes blank lines below", "[s]\r\na=1\r\nk=old\r\n\r\n\r\nb=2\r\n",
     "s", "k", "new", "[s]\r\na=1\r\nk=new\r\nb=2\r\n"},
    {"replace keeps the spelling of the key", "[s]\nK = old\nb=2\n", "s", "k", "7",
     "[s]\nK = 7\r\nb=2\n"},
    {"new key goes first in its section", "[s]\r\na=1\r\n[t]\r\nb=2\r\n", "t", "k", "v",
     "[s]\r\na=1\r\n[t]\r\nk=v\r\nb=2\r\n"},
    {"new key in an empty section before the next", "[s]\r\n[t]\r\n", "s", "k", "v",
     "[s]\r\nk=v\r\n[t]\r\n"},
    {"new section appended with its key", "[s]\r\na=1\r\n", "t", "k", "v",
     "[s]\r\na=1\r\n[t]\r\nk=v\r\n"},
    {"empty file", "", "s", "k", "v", "[s]\r\nk=v\r\n"},
    {"last line without a break: new header on its own line", "[s]\r\na=1", "t", "k", "v",
     "[s]\r\na=1\r\n[t]\r\nk=v\r\n"},
    {"header as last line without a break: new key on its own line", "[s]", "s", "k", "v",
     "[s]\r\nk=v\r\n"},
    {"replace the last value without a break", "[s]\r\nk=1", "s", "k", "2", "[s]\r\nk=2\r\n"},
    {"value cut at a line break", "", "s", "k", "a\r\n[x]", "[s]\r\nk=a\r\n"},
    {"indented header is found", "  [s]\r\n  k=1\r\n", "s", "k", "2", "  [s]\r\n  k=2\r\n"},
    {"the first of two sections of a name is edited", "[s]\r\na=1\r\n[s]\r\nk=1\r\n", "s", "k", "2",
     "[s]\r\nk=2\r\na=1\r\n[s]\r\nk=1\r\n"},
    {"a key of another section is left alone", "[a]\r\nk=1\r\n[b]\r\nj=2\r\n", "b", "k", "3",
     "[a]\r\nk=1\r\n[b]\r\nk=3\r\nj=2\r\n"},
    {"replace with CR-only line ends", "[s]\rk=1\r\rj=2\r", "s", "K", "22", "[s]\rk=22\r\nj=2\r"},
    {"replace takes the next line's indentation with the blank lines", "[s]\nk=1\n \n\t j=2\n", "s",
     "k", "3", "[s]\nk=3\r\nj=2\n"},
    {"replace a value on the header's own line", "[s]k=1\r\nj=2\r\n", "s", "k", "4",
     "[s]k=4\r\nj=2\r\n"},
    {"replace an empty value", "[s]\r\nk=\r\nj=2\r\n", "s", "k", "5", "[s]\r\nk=5\r\nj=2\r\n"},
    {"replace with an empty value", "[s]\r\nk=5\r\nj=2\r\n", "s", "k", "", "[s]\r\nk=\r\nj=2\r\n"},
    {"file of blanks only", " \r\n\t", "s", "k", "v", " \r\n\t\r\n[s]\r\nk=v\r\n"},
};

// Each row is checked twice, in the file and through a lookup. A value is cut at its first CR or
// LF: for "a\r\n[x]" strcspn gives 1, so the lookup must return "a".
TEST_F(IniTest, SetStringCases) {
  int n = 0;
  for (const SetCase& c : kSetCases) {
    SCOPED_TRACE(c.label);
    const std::string name = "set" + std::to_string(n++) + ".ini";
    Write(name, c.before);
    EXPECT_TRUE(IniSetString(name.c_str(), c.section, c.key, c.value));
    EXPECT_EQ(Read(name), c.after);
    // The cache holds the same text the file now holds.
    EXPECT_STREQ(IniGetString(name.c_str(), c.section, c.key),
                 std::string(c.value).substr(0, std::strcspn(c.value, "\r\n")).c_str());
  }
}

// A null value does not remove the key: the line is still written, with nothing after the equals
// sign.
TEST_F(IniTest, NullValueWritesAnEmptyOne) {
  EXPECT_TRUE(IniSetString("e.ini", "s", "k", nullptr));
  EXPECT_EQ(Read("e.ini"), "[s]\r\nk=\r\n");
}

TEST_F(IniTest, SetOnMissingFileCreatesIt) {
  ASSERT_FALSE(Exists("profiles.ini"));
  EXPECT_STREQ(IniGetString("profiles.ini", "MAIN", "LAST"), "");  // caches the empty file
  EXPECT_TRUE(IniSetString("profiles.ini", "MAIN", "LAST", "Mei"));
  EXPECT_TRUE(IniSetInt("profiles.ini", "Mei", "SCORE", -12));
  // Written after SCORE but found above it in the file, since a new key goes first in its section.
  // Floats are stored with six decimals.
  EXPECT_TRUE(IniSetFloat("profiles.ini", "Mei", "VOLUME", 0.7f));
  EXPECT_EQ(Read("profiles.ini"),
            "[MAIN]\r\nLAST=Mei\r\n[Mei]\r\nVOLUME=0.700000\r\nSCORE=-12\r\n");
  // Without the flush the lookups below would be answered from the cached text and would say
  // nothing about what reached the disk.
  IniFlushCache();
  EXPECT_EQ(IniGetInt("profiles.ini", "mei", "score"), -12);
  EXPECT_FLOAT_EQ(IniGetFloat("profiles.ini", "MEI", "volume"), 0.7f);
}

TEST_F(IniTest, AFileThatCannotBeReadIsNeverWrittenOver) {
  // A compressed file whose data are broken reads as empty; saving the edited empty text
  // over it would throw away whatever it held.
  Write("profiles.iniz", "0123456789abcdef broken stream");
  // The getter gives no sign of the failed read; the refusals below show that it is remembered
  // along with the cached empty text.
  EXPECT_STREQ(IniGetString("profiles.iniz", "MAIN", "LAST"), "");
  EXPECT_FALSE(IniSetString("profiles.iniz", "MAIN", "LAST", "Mei"));
  EXPECT_FALSE(IniDeleteSection("profiles.iniz", "MAIN"));
  EXPECT_FALSE(IniSave("profiles.iniz"));
  EXPECT_EQ(Read("profiles.iniz"), "0123456789abcdef broken stream");
  // Once the file is gone, the next read finds it missing and a write creates it.
  std::filesystem::remove("profiles.iniz");
  // Listing reads the file again even when its name is cached, which replaces the remembered
  // failure with a plain missing file. A getter would have answered from the cache, and the write
  // below would still be refused.
  EXPECT_EQ(IniListSections("profiles.iniz"), std::vector<std::string>{});
  EXPECT_TRUE(IniSetString("profiles.iniz", "MAIN", "LAST", "Mei"));
  EXPECT_TRUE(Exists("profiles.iniz"));
  // An empty file holds nothing to lose.
  Write("empty.ini", "");
  // The refusal depends on a failed read, not on the text being empty, so a file of zero bytes can
  // be written.
  EXPECT_TRUE(IniSetString("empty.ini", "s", "k", "v"));
  EXPECT_EQ(Read("empty.ini"), "[s]\r\nk=v\r\n");
}

// A profile file whose compressed data are cut off is not read in part (which would lose the
// players in the missing part at the next save) and never written over; however many saves
// are tried, the log has one line for the data and one, with a count, for the refusals.
TEST_F(IniTest, ACutCompressedFileIsNotReadInPartNorWrittenOver) {
  std::string plain = "[MAIN]\r\nLAST=Mei\r\n";
  for (int i = 0; i < 300; ++i) plain += "[P" + std::to_string(i * 7919) + "]\r\nSCORE=1\r\n";
  const std::string blob = Blob(plain);
  // The first half keeps a valid start, so unpacking begins well and then runs out of data.
  const std::string cut = blob.substr(0, blob.size() / 2);
  Write("profiles.iniz", cut);
  EXPECT_STREQ(IniGetString("profiles.iniz", "MAIN", "LAST"), "");
  // Five refusals: the first is logged in full and the other four are summed up in one line as "4
  // more times".
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(IniSetInt("profiles.iniz", "MAIN", "SOUND", i));
  EXPECT_EQ(Read("profiles.iniz"), cut);
  const std::string log = Logged();
  EXPECT_NE(log.find("WARNING: profiles.iniz: compressed data ends early"), std::string::npos);
  EXPECT_NE(log.find("WARNING: profiles.iniz could not be read, so it is not written over\n"
                     "WARNING: profiles.iniz: could not be read, so it is not written over, 4 "
                     "more times\n"),
            std::string::npos)
      << log;
  // Three lines in all: the data warning, the first refusal and the count of the rest. One line
  // per refused save would make it six.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 3) << log;
}

TEST_F(IniTest, SetRefusesWhatWouldNotReadBack) {
  Write("r.ini", "[s]\r\n");
  // The header would be written as [a]b] and read back as section a, because the name ends at the
  // first bracket.
  EXPECT_FALSE(IniSetString("r.ini", "a]b", "k", "v"));
  // The line break would split the entry into two lines, neither of them the key that was asked
  // for.
  EXPECT_FALSE(IniSetString("r.ini", "s", "k\nx", "v"));
  EXPECT_FALSE(IniSetString("r.ini", "s", " k", "v"));   // would read back as "k"
  EXPECT_FALSE(IniSetString("r.ini", "s", "[k", "v]"));  // would read back as a header
  // An overlong value is refused outright, not shortened, so a set that returns true has not
  // dropped the tail for length.
  EXPECT_FALSE(IniSetString("r.ini", "s", "k", std::string(1100, 'v').c_str()));
  EXPECT_FALSE(IniSetString(std::string(300, 'f').c_str(), "s", "k", "v"));
  EXPECT_EQ(Read("r.ini"), "[s]\r\n");
}

TEST_F(IniTest, DeleteSection) {
  // Deleting takes the header line and all that follows up to the next real header, including that
  // header's indentation: removing a from "[a]\nk=1\n  [b]\n" leaves "[b]\n" without its two
  // spaces.
  const struct {
    const char* label;
    const char* before;
    const char* section;
    const char* after;
  } cases[] = {
      {"middle", "[a]\r\nk=1\r\n[b]\r\nk=2\r\n\r\nj=3\r\n[c]\r\nk=4\r\n", "B",
       "[a]\r\nk=1\r\n[c]\r\nk=4\r\n"},
      {"last", "[a]\r\nk=1\r\n[b]\r\nk=2\r\n", "b", "[a]\r\nk=1\r\n"},
      {"first", "[a]\r\nk=1\r\n[b]\r\nk=2\r\n", "a", "[b]\r\nk=2\r\n"},
      {"up to an indented header", "[a]\nk=1\n  [b]\nk=2\n", "a", "[b]\nk=2\n"},
      {"a bracket line without ] is inside the section", "[a]\n[x\n[b]\n", "a", "[b]\n"},
      {"only the first of two sections of a name", "[a]\nk=1\n[b]\n[a]\nk=2\n", "a",
       "[b]\n[a]\nk=2\n"},
      {"the only section leaves what came before it", "top=1\r\n[a]\r\nk=1\r\n", "a", "top=1\r\n"},
      {"last section without a final line break", "[a]\nk=1\n[b]\nk=2", "b", "[a]\nk=1\n"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string name = "del" + std::to_string(n++) + ".ini";
    Write(name, c.before);
    EXPECT_TRUE(IniDeleteSection(name.c_str(), c.section));
    EXPECT_EQ(Read(name), c.after);
  }
  Write("none.ini", "[a]\r\n");
  // Deleting a section that is not there reports false and leaves the file as it was.
  EXPECT_FALSE(IniDeleteSection("none.ini", "b"));
  EXPECT_EQ(Read("none.ini"), "[a]\r\n");
}

// Lookups remember where sections start; every edit moves them. Random edits and lookups
// (names asked for in either case) against a plain model of the file.
TEST_F(IniTest, LookupsFollowEveryEdit) {
  Write("edits.ini", "[b]\r\nk1=first\r\n[d]\r\nk2=x\r\n");
  // Must hold the same entries as the file written above, or the first comparisons fail. Its names
  // are lower case, while the file is asked in either case.
  std::map<std::string, std::map<std::string, std::string>> model = {{"b", {{"k1", "first"}}},
                                                                     {"d", {{"k2", "x"}}}};
  // The fixed seed makes a given build repeat the same operations, so a failure can be traced by
  // its operation number.
  std::mt19937 random(2024);
  // Gives 0 to n - 1. The modulo is done unsigned, so the result is never negative; n must be
  // above 0.
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  for (int op = 0; op < 4000; ++op) {
    const std::string section(1, static_cast<char>('a' + pick(6)));
    const std::string key = "k" + std::to_string(pick(4));
    std::string asked = section;
    if (pick(2)) asked[0] = static_cast<char>(asked[0] - 'a' + 'A');
    SCOPED_TRACE("operation " + std::to_string(op) + " on [" + asked + "] " + key);
    // Out of ten, 0 deletes a section, 1 to 3 set a key and 4 to 9 look one up.
    const int what = pick(10);
    if (what == 0) {
      // map::erase returns how many entries went, 1 or 0, so the delete must return true exactly
      // when the model held the section.
      EXPECT_EQ(IniDeleteSection("edits.ini", asked.c_str()), model.erase(section) == 1);
    } else if (what <= 3) {
      // One to five digits plus up to two letters: the changing length moves the sections that
      // follow, which would expose a remembered position that was not updated.
      const std::string value = std::to_string(pick(100000)) + std::string(pick(3), 'v');
      // Stops the test at once, since after a failed set the model and the file would differ and
      // later errors would mean nothing.
      ASSERT_TRUE(IniSetString("edits.ini", asked.c_str(), key.c_str(), value.c_str()));
      model[section][key] = value;
    } else {
      // Uses find because operator[] would add an empty section to the model, and a later delete
      // would then wrongly be expected to succeed.
      const auto s = model.find(section);
      const std::string expected =
          s != model.end() && s->second.count(key) ? s->second.at(key) : std::string();
      EXPECT_EQ(IniGetStdString("edits.ini", asked.c_str(), key.c_str()), expected);
    }
  }
}

// Splits a list of NUL-ended names that is closed by an empty name. For "one\0two\0 four \0\0" i
// goes 0, 4, 8, 15 and stops at the NUL there. Each name needs its own NUL within the buffer.
std::vector<std::string> Entries(const char* buffer, int size) {
  std::vector<std::string> out;
  int i = 0;
  while (i < size && buffer[i]) {
    out.emplace_back(buffer + i);
    i += static_cast<int>(out.back().size()) + 1;
  }
  return out;
}

TEST_F(IniTest, ListSections) {
  // Three of the five bracket lines count: [three has no closing bracket and [] has no name.
  // Blanks inside the brackets belong to the name, and text after them is ignored.
  Write("l.ini", "k=0\n[one]\na=1\n  [two]\n[three\n[]\n[ four ]x\n");
  char buffer[64];
  // Filled with x so that a NUL found later must have been written by the call.
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(IniListSections("l.ini", buffer, sizeof buffer), 3);
  EXPECT_THAT(Entries(buffer, sizeof buffer), ::testing::ElementsAre("one", "two", " four "));
  EXPECT_EQ(std::string(buffer, 16), std::string("one\0two\0 four \0\0", 16));

  Write("empty.ini", "a=1\nb=2\n");
  EXPECT_EQ(IniListSections("empty.ini", buffer, sizeof buffer), 0);
  EXPECT_EQ(buffer[0], '\0');
  EXPECT_EQ(IniListSections("missing.ini", buffer, sizeof buffer), 0);
  EXPECT_EQ(buffer[0], '\0');
}

TEST_F(IniTest, ListStopsAtTheLastWholeNameThatFits) {
  Write("l.ini", "[aaa]\n[bbb]\n[ccc]\n");
  // The two names take 8 bytes and the closing NUL a ninth. A third name would need 13 bytes, so
  // it is left out whole and the last byte stays untouched.
  char buffer[10];  // "aaa\0bbb\0" and the final NUL fit; "ccc" does not
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(IniListSections("l.ini", buffer, sizeof buffer), 2);
  EXPECT_EQ(std::string(buffer, 9), std::string("aaa\0bbb\0\0", 9));
  EXPECT_EQ(buffer[9], 'x');
  // One byte has room for the closing NUL alone, so no name is listed.
  char one[1] = {'x'};
  EXPECT_EQ(IniListSections("l.ini", one, 1), 0);
  EXPECT_EQ(one[0], '\0');
}

TEST_F(IniTest, ListRereadsTheFileButGettersUseTheCache) {
  Write("c.ini", "[a]\nk=1\n");
  EXPECT_EQ(IniGetInt("c.ini", "a", "k"), 1);
  Write("c.ini", "[b]\nk=2\n");
  EXPECT_EQ(IniGetInt("c.ini", "a", "k"), 1);  // still the cached text
  // The reread text also takes the place of the cached one, which is why the next lookup finds
  // section b.
  EXPECT_THAT(IniListSections("c.ini"), ::testing::ElementsAre("b"));
  EXPECT_EQ(IniGetInt("c.ini", "b", "k"), 2);
}

TEST_F(IniTest, TenNewerFilesDropTheOldestFromTheCache) {
  Write("first.ini", "[a]\nk=1\n");
  EXPECT_EQ(IniGetInt("first.ini", "a", "k"), 1);
  // Changes the value on disk so that the result tells the source: 1 comes from the cache, 2 from
  // a new read.
  Write("first.ini", "[a]\nk=2\n");
  // These files do not exist, yet each takes a place in the cache. With first.ini they make ten.
  for (int i = 0; i < 9; ++i) IniGetInt(("other" + std::to_string(i) + ".ini").c_str(), "a", "k");
  EXPECT_EQ(IniGetInt("FIRST.INI", "a", "k"), 1);  // nine newer: still cached, by any case
  // The lookup just above did not renew first.ini: it is still the one dropped here, so the order
  // follows when files were read, not when they were last used.
  IniGetInt("other9.ini", "a", "k");
  EXPECT_EQ(IniGetInt("first.ini", "a", "k"), 2);  // the tenth dropped it: read again
}

// A missing file is cached as an empty text, so one created later stays unseen until the cache is
// flushed or the entry is replaced.
TEST_F(IniTest, MissingFileIsNotRetriedWhileCached) {
  EXPECT_STREQ(IniGetString("late.ini", "a", "k"), "");
  Write("late.ini", "[a]\nk=1\n");
  EXPECT_STREQ(IniGetString("late.ini", "a", "k"), "");
  IniFlushCache();
  EXPECT_STREQ(IniGetString("late.ini", "a", "k"), "1");
}

TEST_F(IniTest, SaveWritesTheCachedText) {
  Write("s.ini", "[a]\nk=1\n");
  EXPECT_FALSE(IniSave("s.ini"));  // not cached yet
  // Called to bring the text into the cache, without which the save has nothing to write.
  IniGetInt("s.ini", "a", "k");
  // With the file gone, the bytes read back below can only come from memory.
  std::filesystem::remove("s.ini");
  EXPECT_TRUE(IniSave("s.ini"));
  EXPECT_EQ(Read("s.ini"), "[a]\nk=1\n");
}

TEST_F(IniTest, FailedSaveKeepsTheOldFile) {
  Write("p.ini", "[a]\r\nk=1\r\n");
  // Makes the write inside the next set fail. The set must report that, and the old bytes must
  // remain complete on disk.
  FileSaveFailForTest(1);
  EXPECT_FALSE(IniSetString("p.ini", "a", "k", "2"));
  EXPECT_EQ(Read("p.ini"), "[a]\r\nk=1\r\n");
}

}  // namespace
