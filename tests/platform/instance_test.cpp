#include "platform/instance.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/platform.h"

namespace plat {
namespace {

class Instance : public testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/th-instance-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    hadOld_ = old != nullptr;
    if (old) old_ = old;
    setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
  }
  void TearDown() override {
    if (hadOld_)
      setenv("XDG_RUNTIME_DIR", old_.c_str(), 1);
    else
      unsetenv("XDG_RUNTIME_DIR");
    std::string cmd = "rm -rf '" + dir_ + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
  }
  std::string dir_, old_;
  bool hadOld_ = false;
};

TEST_F(Instance, PathStaysInTheRuntimeDirectoryWhateverTheName) {
  for (const char* name : {"Teahouse", "../../etc/passwd", "a/b", "", "tea house\n\x01",
                           "a very long window name that goes on and on beyond any limit"}) {
    SCOPED_TRACE(name);
    const std::string path = InstanceSocketPath(name);
    ASSERT_EQ(path.rfind(dir_ + "/teahouse-", 0), 0u) << path;
    const std::string file = path.substr(dir_.size() + 1);
    EXPECT_EQ(file.find('/'), std::string::npos);
    EXPECT_EQ(file.find(".."), std::string::npos);
    EXPECT_LE(file.size(), 70u);
    for (char c : file)
      EXPECT_TRUE(isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.');
  }
  // Names that clean up alike still get their own sockets.
  EXPECT_NE(InstanceSocketPath("a/b"), InstanceSocketPath("a_b"));
  EXPECT_EQ(InstanceSocketPath("Teahouse"), InstanceSocketPath("Teahouse"));
}

TEST_F(Instance, WithoutARuntimeDirectoryTmpIsUsedWithTheUserId) {
  setenv("XDG_RUNTIME_DIR", "relative/dir", 1);
  EXPECT_EQ(InstanceSocketPath("x").rfind("/tmp/teahouse-", 0), 0u);
  unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(InstanceSocketPath("x").rfind("/tmp/teahouse-", 0), 0u);
}

TEST_F(Instance, SecondStartReachesTheFirstOnlyWhileItRuns) {
  EXPECT_FALSE(InstanceRaiseExisting("Tea"));
  InstanceLock first;
  ASSERT_TRUE(first.Listen("Tea"));
  EXPECT_FALSE(first.PollRaiseRequest());
  EXPECT_TRUE(InstanceRaiseExisting("Tea"));
  EXPECT_FALSE(InstanceRaiseExisting("Other"));
  EXPECT_TRUE(first.PollRaiseRequest());
  EXPECT_FALSE(first.PollRaiseRequest());
  InstanceLock second;
  EXPECT_FALSE(second.Listen("Tea"));  // taken while the first listens
  first.Close();
  struct stat st;
  EXPECT_NE(stat(InstanceSocketPath("Tea").c_str(), &st), 0);  // removed at the end
  EXPECT_FALSE(InstanceRaiseExisting("Tea"));
}

// A game that finds the name taken only probes it: that is no request to come forward
// (which would minimise and restore the running game for nothing).
TEST_F(Instance, AProbeOfATakenNameIsNoRaiseRequest) {
  InstanceLock first;
  ASSERT_TRUE(first.Listen("Tea"));
  InstanceLock second;
  EXPECT_FALSE(second.Listen("Tea"));
  EXPECT_FALSE(first.PollRaiseRequest());
  EXPECT_TRUE(InstanceRaiseExisting("Tea"));
  EXPECT_TRUE(first.PollRaiseRequest());
}

TEST_F(Instance, ASocketLeftBehindIsTakenOver) {
  {
    InstanceLock crashed;
    ASSERT_TRUE(crashed.Listen("Tea"));
    // Simulate a crash: close the descriptor without removing the file.
    std::string path = InstanceSocketPath("Tea");
    std::string copy = path + ".keep";
    ASSERT_EQ(link(path.c_str(), copy.c_str()), 0);
    crashed.Close();
    ASSERT_EQ(rename(copy.c_str(), path.c_str()), 0);
  }
  EXPECT_FALSE(InstanceRaiseExisting("Tea"));
  InstanceLock next;
  EXPECT_TRUE(next.Listen("Tea"));
  EXPECT_TRUE(InstanceRaiseExisting("Tea"));
}

// Headless runs (tests, tools) take no part in the single-instance rule: beside a running
// game of the same name they neither stop nor ask it anything, and they never answer for
// the name. Also when the runtime folder's path is too long for a socket name and every
// game falls back to the one folder /tmp.
TEST_F(Instance, HeadlessRunsTakeNoPartWhateverTheRuntimeFolder) {
  const std::string longDir = dir_ + "/" + std::string(70, 'r');
  ASSERT_EQ(mkdir(longDir.c_str(), 0700), 0);
  struct Case {
    const char* name;
    std::string runtime, socketFolder;
  };
  const Case cases[] = {{"own runtime folder", dir_, dir_ + "/"},
                        {"long runtime folder: the shared fallback", longDir, "/tmp/"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setenv("XDG_RUNTIME_DIR", c.runtime.c_str(), 1);
    // A name of this test run's own, as the fallback folder is shared.
    const std::string name = "HeadlessBeside-" + std::to_string(getpid());
    ASSERT_EQ(InstanceSocketPath(name).rfind(c.socketFolder, 0), 0u);
    InstanceLock running;  // a windowed game of that name
    ASSERT_TRUE(running.Listen(name));

    Options headless;
    headless.backend = Backend::Headless;
    ASSERT_TRUE(Init(headless)) << InitError();
    EXPECT_FALSE(RaiseExistingInstance(name));
    EXPECT_FALSE(running.PollRaiseRequest());
    ASSERT_TRUE(CreateMainWindow(name, 0, 0, 640, 480));
    // The running game still holds the name: a second start reaches it, not the headless run.
    EXPECT_TRUE(InstanceRaiseExisting(name));
    EXPECT_TRUE(running.PollRaiseRequest());
    DestroyMainWindow();
    Shutdown();
    struct stat st;
    EXPECT_EQ(stat(InstanceSocketPath(name).c_str(), &st), 0) << "left to the running game";
    running.Close();

    // Alone, a headless run listens for nobody.
    ASSERT_TRUE(Init(headless)) << InitError();
    ASSERT_TRUE(CreateMainWindow(name, 0, 0, 640, 480));
    EXPECT_FALSE(InstanceRaiseExisting(name));
    Shutdown();
  }
}

}  // namespace
}  // namespace plat
