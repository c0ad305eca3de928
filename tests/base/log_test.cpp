/*
 * Exercises the run log gerr.log by writing through LogPrint and LogRepeated, then reading the
 * whole file back and comparing its lines. The fixture gives each test an empty working directory,
 * so the relative file name stays private to that test. LogReset plays the boundary between two
 * runs: it writes out a repeat count that is still open, and the next write begins the file anew.
 * Since the two header lines carry dates that vary, they are matched by shape, while the lines
 * after them are compared exactly.
 */
#include "base/log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

// An empty string fails, so a missing number between two separators is rejected as well.
bool Digits(const std::string& s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

// "Mmm dd yyyy" (the day padded with a blank) and "hh:mm:ss".
bool IsBuildLine(const std::string& line) {
  const std::string head = "------------------- Compilation data: ";
  const std::string tail = " -------------------";
  // The exact length is settled first, because the fixed offsets below rely on it: 11 characters
  // of date, 7 of " time: " and 8 of clock.
  if (line.size() != head.size() + 11 + 7 + 8 + tail.size()) return false;
  if (line.compare(0, head.size(), head) ||
      line.compare(line.size() - tail.size(), tail.size(), tail))
    return false;
  // The clock starts 18 characters after the head, past the 11 of the date and the 7 of " time: ".
  const std::string date = line.substr(head.size(), 11), time = line.substr(head.size() + 18, 8);
  return std::isupper(static_cast<unsigned char>(date[0])) && date[3] == ' ' &&
         (date[4] == ' ' || std::isdigit(static_cast<unsigned char>(date[4]))) &&
         Digits(date.substr(5, 1)) && date[6] == ' ' && Digits(date.substr(7)) &&
         line.substr(head.size() + 11, 7) == " time: " && Digits(time.substr(0, 2)) &&
         time[2] == ':' && Digits(time.substr(3, 2)) && time[5] == ':' && Digits(time.substr(6));
}

// Numbers separated by ':' without leading zeros.
bool PlainNumbers(const std::string& s, int count) {
  // Splitting "5:3:2007" at the colons gives three parts, so n ends at 3. An empty string gives no
  // part and n stays 0.
  std::istringstream in(s);
  int n = 0;
  for (std::string part; std::getline(in, part, ':'); ++n) {
    // A lone "0" is a valid number here, while "07" is refused for its leading zero.
    if (!Digits(part) || (part.size() > 1 && part[0] == '0')) return false;
  }
  return n == count;
}

bool IsRunLine(const std::string& line) {
  const std::string head = "------------------- Run data: ";
  const std::string tail = " -------------------";
  // The length check guards the subtractions below: without it a line shorter than head and tail
  // together would wrap the unsigned sizes.
  if (line.compare(0, head.size(), head) || line.size() < head.size() + tail.size()) return false;
  if (line.compare(line.size() - tail.size(), tail.size(), tail)) return false;
  const std::string body = line.substr(head.size(), line.size() - head.size() - tail.size());
  const size_t at = body.find(" time: ");
  // The date must be three numbers before " time: " and the clock three numbers after it; the 7
  // skips that separator.
  return at != std::string::npos && PlainNumbers(body.substr(0, at), 3) &&
         PlainNumbers(body.substr(at + 7), 3);
}

// Each test runs in a fresh directory of its own, since the log lives in the working one.
class Log : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X characters in place, so the template has to be a writable array and
    // not a string literal.
    char tmpl[] = "/tmp/th-log-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    ASSERT_NE(getcwd(old_, sizeof old_), nullptr);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    // The log's state is shared by the process, so it is reset once the new directory is current
    // and before the test writes anything.
    LogReset();
  }
  void TearDown() override {
    // This comes before the directory change: the log's name is relative, and a count still open
    // is written at this point.
    LogReset();
    // The process leaves the directory before it is deleted, so the next test does not start from
    // a path that no longer exists.
    ASSERT_EQ(chdir(old_), 0);
    std::string cmd = "rm -rf '" + dir_ + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
  }
  static std::string Read(const char* name) {
    // A file that is missing reads as an empty string, not as an error.
    std::ifstream in(name, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
  }
  std::string dir_;
  char old_[4096] = {};
};

TEST_F(Log, RunLineHasTheDayFirstWithoutLeadingZeros) {
  // The fields go in as year, month, day, hour, minute, second, while the line puts the day first.
  EXPECT_EQ(LogRunLine({2007, 3, 5, 9, 7, 3}),
            "------------------- Run data: 5:3:2007 time: 9:7:3 -------------------\n");
  EXPECT_EQ(LogRunLine({2026, 12, 31, 23, 59, 0}),
            "------------------- Run data: 31:12:2026 time: 23:59:0 -------------------\n");
}

TEST_F(Log, FirstLineCreatesTheLogWithItsHeadersAndLaterLinesAppend) {
  EXPECT_FALSE(std::ifstream("gerr.log").good());
  LogPrint("WARNING: grDraw() %d\n", 1);
  LogPrint("WARNING: grDraw() %s\n", "two");
  std::istringstream in(Read("gerr.log"));
  std::string build, run, first, second, rest;
  std::getline(in, build);
  std::getline(in, run);
  std::getline(in, first);
  std::getline(in, second);
  EXPECT_TRUE(IsBuildLine(build)) << build;
  EXPECT_TRUE(IsRunLine(run)) << run;
  EXPECT_EQ(first, "WARNING: grDraw() 1");
  EXPECT_EQ(second, "WARNING: grDraw() two");
  // A fifth read must fail, which proves that the file holds two headers and two messages and
  // nothing more.
  EXPECT_FALSE(std::getline(in, rest));
}

TEST_F(Log, NothingLoggedLeavesAnEarlierLogUntouched) {
  { std::ofstream("gerr.log") << "from an earlier run\n"; }
  LogReset();  // a new run that writes nothing
  EXPECT_EQ(Read("gerr.log"), "from an earlier run\n");
}

TEST_F(Log, AnotherRunStartsTheLogAfresh) {
  LogPrint("old\n");
  LogReset();
  LogPrint("new\n");
  const std::string text = Read("gerr.log");
  EXPECT_EQ(text.find("old"), std::string::npos);
  EXPECT_NE(text.find("new\n"), std::string::npos);
}

TEST_F(Log, FormattedTextIsCutAt1024Characters) {
  const std::string longText(3000, 'x');
  // The '|' stands behind 3000 x's, so its absence shows that the end of the text was dropped.
  // From the first x to the end of the file exactly 1024 characters remain, with no line break
  // added.
  LogPrint("%s|", longText.c_str());
  const std::string text = Read("gerr.log");
  const size_t body = text.find("xxx");
  ASSERT_NE(body, std::string::npos);
  EXPECT_EQ(text.size() - body, 1024u);
  EXPECT_EQ(text.find('|'), std::string::npos);
}

// The log's lines after the two header lines.
std::vector<std::string> Body(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // With two lines or fewer there is no body, and the guard keeps begin() + 2 from passing the
  // end.
  return lines.size() > 2 ? std::vector<std::string>(lines.begin() + 2, lines.end())
                          : std::vector<std::string>{};
}

TEST_F(Log, RepeatedWarningsOfOneKindFromOneFileAreWrittenOnceWithACount) {
  // Each step: a repeatable warning (file, kind, text), or a plain line when file is null.
  struct Step {
    const char* file;
    const char* kind;
    const char* text;
  };
  // In the second case W a2 and W a3 are held back and come out as "2 more times" when the log
  // closes. In the third the plain line forces the count out first, and W a3 then opens a new run
  // and is written in full.
  const struct {
    const char* label;
    std::vector<Step> steps;
    std::vector<std::string> lines;
  } cases[] = {
      {"a single warning has no count", {{"a.pk", "name too long", "W a1"}}, {"W a1"}},
      {"a run of one kind is counted until the log closes",
       {{"a.pk", "name too long", "W a1"},
        {"a.pk", "name too long", "W a2"},
        {"a.pk", "name too long", "W a3"}},
       {"W a1", "WARNING: a.pk: name too long, 2 more times"}},
      {"another line ends the run",
       {{"a.pk", "k", "W a1"},
        {"a.pk", "k", "W a2"},
        {nullptr, nullptr, "plain"},
        {"a.pk", "k", "W a3"}},
       {"W a1", "WARNING: a.pk: k, 1 more time", "plain", "W a3"}},
      {"another kind from the same file starts its own run",
       {{"a.pk", "k1", "W 1"}, {"a.pk", "k2", "W 2"}, {"a.pk", "k2", "W 3"}},
       {"W 1", "W 2", "WARNING: a.pk: k2, 1 more time"}},
      {"the same kind from another file starts its own run",
       {{"a.pk", "k", "W 1"}, {"a.pk", "k", "W 2"}, {"b.pk", "k", "W 3"}},
       {"W 1", "WARNING: a.pk: k, 1 more time", "W 3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    LogReset();
    for (const Step& s : c.steps) {
      if (s.file) {
        LogRepeated(s.file, s.kind, "%s\n", s.text);
      } else {
        LogPrint("%s\n", s.text);
      }
    }
    // Closing the log writes the last open count, which the read below would otherwise miss.
    LogReset();
    EXPECT_EQ(Body(Read("gerr.log")), c.lines);
  }
}

TEST_F(Log, ACountStillOpenIsWrittenWhenTheProgramEnds) {
  // The statement runs in a child process that shares the working directory, so the parent can
  // read the file afterwards. No LogReset is called there: the count has to come out during
  // std::exit.
  EXPECT_EXIT(
      {
        LogRepeated("snd.ini", "no such sound", "W 1\n");
        LogRepeated("snd.ini", "no such sound", "W 2\n");
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_EQ(Body(Read("gerr.log")),
            (std::vector<std::string>{"W 1", "WARNING: snd.ini: no such sound, 1 more time"}));
}

}  // namespace
