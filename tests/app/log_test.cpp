/*
 * Checks the log file's whole life: it is created by the first line printed, opened with two
 * header lines, appended to within a run and replaced by the next run. LogReset stands for the
 * start of a new run, so tests call it between prints to simulate one. The fixture moves the
 * process into a scratch directory, where the tests read gerr.log back as raw bytes.
 */
#include "app/log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace {

// Each test runs in a fresh directory of its own, since the log lives in the working one.
class Log : public testing::Test {
 protected:
  // The old directory is saved before the move so that TearDown can return to it. The reset makes
  // the next print count as the first of a run, whatever earlier tests logged.
  void SetUp() override {
    char tmpl[] = "/tmp/th-log-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    ASSERT_NE(getcwd(old_, sizeof old_), nullptr);
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    LogReset();
  }
  // The process leaves the scratch directory before deleting it, so later tests do not run in a
  // directory that is gone.
  void TearDown() override {
    LogReset();
    ASSERT_EQ(chdir(old_), 0);
    std::string cmd = "rm -rf '" + dir_ + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
  }
  // A missing file reads as an empty string, so a test that needs content must check for it.
  static std::string Read(const char* name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
  }
  std::string dir_;
  char old_[4096] = {};
};

// The fields go in as year, month, day and then the time: {2007, 3, 5, 9, 7, 3} prints 5:3:2007
// and 9:7:3.
TEST_F(Log, RunLineHasTheDayFirstWithoutLeadingZeros) {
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
  // The two headers differ in form: the build day is padded to two places and its time to two
  // digits, while the run line has no padding. An hour, minute or second may be a plain 0; a day
  // or month may not.
  EXPECT_TRUE(std::regex_match(build, std::regex("------------------- Compilation data: "
                                                 "[A-Z][a-z]{2} [ 0-9][0-9] [0-9]{4} time: "
                                                 "[0-9]{2}:[0-9]{2}:[0-9]{2} -------------------")))
      << build;
  EXPECT_TRUE(std::regex_match(
      run, std::regex("------------------- Run data: [1-9][0-9]?:[1-9][0-9]?:[0-9]{4} time: "
                      "(0|[1-9][0-9]?):(0|[1-9][0-9]?):(0|[1-9][0-9]?) -------------------")))
      << run;
  EXPECT_EQ(first, "WARNING: grDraw() 1");
  EXPECT_EQ(second, "WARNING: grDraw() two");
  EXPECT_FALSE(std::getline(in, rest));
}

// The inner braces close the stream, so the old text is on disk before the reset.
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

// The 3000 x's are cut to 1024, counted from the first "xxx" because the headers come before it.
// The closing bar is past the cut and must be lost.
TEST_F(Log, FormattedTextIsCutAt1024Characters) {
  const std::string longText(3000, 'x');
  LogPrint("%s|", longText.c_str());
  const std::string text = Read("gerr.log");
  const size_t body = text.find("xxx");
  ASSERT_NE(body, std::string::npos);
  EXPECT_EQ(text.size() - body, 1024u);
  EXPECT_EQ(text.find('|'), std::string::npos);
}

}  // namespace
