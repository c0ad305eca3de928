#include "res/file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "res/ini.h"
#include "res/pack.h"
#include "test_util.h"

namespace {

using FileTest = ScratchDir;

std::string AsString(const FileData& d) {
  return std::string(reinterpret_cast<const char*>(d.data()), d.size());
}

TEST_F(FileTest, LoadReadsThePlainFileWhole) {
  Write("a.txt", std::string("ab\0\r\ncd", 7));
  FileData d;
  EXPECT_EQ(FileLoad("a.txt", d), 7);
  EXPECT_EQ(AsString(d), std::string("ab\0\r\ncd", 7));
  EXPECT_FALSE(d.isView());
}

TEST_F(FileTest, MissingEmptyAndNullNamesLoadNothing) {
  Write("empty.txt", "");
  for (const char* name : {"missing.txt", "empty.txt", "", static_cast<const char*>(nullptr)}) {
    FileData d = FileData::Own({1, 2, 3});
    EXPECT_EQ(FileLoad(name, d), 0);
    EXPECT_TRUE(d.empty());
  }
}

// The names of the files in the working folder, sorted: what a save left behind.
std::vector<std::string> FolderFiles() {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator("."))
    if (e.path().filename() != "gerr.log") names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(FileTest, SaveWritesAndReplaces) {
  EXPECT_EQ(FileSave("s.bin", "hello", 5), 5);
  EXPECT_EQ(Read("s.bin"), "hello");
  EXPECT_EQ(FileSave("s.bin", "hi", 2), 2);
  EXPECT_EQ(Read("s.bin"), "hi");
  EXPECT_EQ(FolderFiles(), std::vector<std::string>{"s.bin"});  // no temporary file is left
}

// A temporary file of the name a save would pick first (left by a crash, or being written by
// another save) is neither written into nor removed.
TEST_F(FileTest, SaveNeverSharesATemporaryFile) {
  for (int i = 0; i < 3; ++i)
    Write("s.bin." + std::to_string(getpid()) + "-" + std::to_string(i) + ".tmp~", "theirs");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(FileSave("s.bin", "mine", 4), 4);
  EXPECT_EQ(Read("s.bin"), "mine");
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(Read("s.bin." + std::to_string(getpid()) + "-" + std::to_string(i) + ".tmp~"),
              "theirs");
}

// Two processes saving one file over and over at the same time: whenever the file is read,
// and at the end, it is one whole version, never a mix, a part or an empty file.
TEST_F(FileTest, ConcurrentSavesOfOneFileAlwaysLeaveOneWholeFile) {
  const std::string a(200000, 'a'), b(90000, 'b');
  Write("profiles.ini", a);
  pid_t writers[2];
  for (int w = 0; w < 2; ++w) {
    writers[w] = fork();
    ASSERT_GE(writers[w], 0);
    if (writers[w] == 0) {
      const std::string& mine = w == 0 ? a : b;
      int saved = 0;
      for (int i = 0; i < 150; ++i)
        saved += FileSave("profiles.ini", mine.data(), static_cast<int>(mine.size())) ==
                 static_cast<int>(mine.size());
      _exit(saved == 150 ? 0 : 1);
    }
  }
  int reads = 0, torn = 0;
  for (int done = 0; done < 2;) {
    const std::string now = Read("profiles.ini");
    ++reads;
    if (now != a && now != b) ++torn;
    int status = 0;
    for (pid_t& p : writers) {
      if (p > 0 && waitpid(p, &status, WNOHANG) == p) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save failed";
        p = 0;
        ++done;
      }
    }
  }
  EXPECT_EQ(torn, 0) << "of " << reads << " reads";
  const std::string last = Read("profiles.ini");
  EXPECT_TRUE(last == a || last == b) << last.size() << " bytes";
  EXPECT_EQ(FolderFiles(), std::vector<std::string>{"profiles.ini"});
}

TEST_F(FileTest, FailedSaveLeavesTheOldFileIntact) {
  for (int stage : {1, 2, 3}) {
    SCOPED_TRACE(stage);
    Write("profiles.ini", "[MAIN]\r\nLAST=Mei\r\n");
    FileSaveFailForTest(stage);
    EXPECT_EQ(FileSave("profiles.ini", "garbage", 7), 0);
    EXPECT_EQ(Read("profiles.ini"), "[MAIN]\r\nLAST=Mei\r\n");
    EXPECT_EQ(FolderFiles(), std::vector<std::string>{"profiles.ini"});
  }
  // The hook is one-shot.
  EXPECT_EQ(FileSave("profiles.ini", "new", 3), 3);
  EXPECT_EQ(Read("profiles.ini"), "new");
}

TEST_F(FileTest, SaveKeepsThePermissionsOfTheReplacedFile) {
  Write("private.ini", "old");
  std::filesystem::permissions(
      "private.ini", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(FileSave("private.ini", "new", 3), 3);
  EXPECT_EQ(std::filesystem::status("private.ini").permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(FileTest, SaveIntoAMissingDirectoryFails) {
  EXPECT_EQ(FileSave("no/such/dir/f.ini", "x", 1), 0);
  EXPECT_EQ(FileSave("", "x", 1), 0);
  EXPECT_EQ(FileSave("f.ini", nullptr, 1), 0);
}

TEST_F(FileTest, SaveOverADirectoryFailsAndKeepsIt) {
  std::filesystem::create_directories("taken/inside");
  EXPECT_EQ(FileSave("taken", "x", 1), 0);
  EXPECT_TRUE(std::filesystem::is_directory("taken/inside"));
}

TEST_F(FileTest, Streams) {
  EXPECT_FALSE(FileOpen(nullptr, FILE_READ));
  EXPECT_FALSE(FileOpen("", FILE_READ));
  EXPECT_FALSE(FileOpen("missing", FILE_READ));
  FileHandle none;
  EXPECT_EQ(FileClose(none), 0);
  EXPECT_EQ(FileSize(none), 0);
  EXPECT_EQ(FileWrite(none, "x", 1), 0);

  FileHandle w = FileOpen("s.log", FILE_WRITE);
  ASSERT_TRUE(w);
  EXPECT_EQ(FileWrite(w, "line\n", 5), 5);
  EXPECT_EQ(FileWrite(w, "x", 0), 0);
  EXPECT_EQ(FileWrite(w, nullptr, 3), 0);
  EXPECT_EQ(Read("s.log"), "line\n");  // flushed at once
  EXPECT_EQ(FileClose(w), 1);
  EXPECT_FALSE(w);

  FileHandle u = FileOpen("s.log", FILE_UPDATE);  // read and update, no truncation
  ASSERT_TRUE(u);
  char buf[8] = {};
  EXPECT_EQ(FileRead(u, buf, 2), 2);
  EXPECT_EQ(FileSize(u), 5);
  EXPECT_EQ(FileRead(u, buf + 2, 8 - 2), 3);  // the position survived FileSize
  EXPECT_STREQ(buf, "line\n");
  EXPECT_EQ(FileRead(u, buf, 0), 0);
}

TEST_F(FileTest, DataViewIsNeverWrittenThrough) {
  const uint8_t image[4] = {1, 2, 3, 4};
  FileData v = FileData::View(image, 4);
  EXPECT_TRUE(v.isView());
  EXPECT_EQ(v.data(), image);
  v.mutableData()[0] = 9;
  EXPECT_EQ(image[0], 1);
  EXPECT_EQ(v.data()[0], 9);
  EXPECT_FALSE(v.isView());

  FileData moved = std::move(v);
  EXPECT_TRUE(v.empty());
  EXPECT_EQ(moved.size(), 4u);
  std::vector<uint8_t> bytes = FileData::View(image, 4).TakeBytes();
  EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST_F(FileTest, ResetStartsEverythingAfresh) {
  // One archive member, one cached INI file, the shared result buffers and the save hook.
  std::string image(1, '\x01');
  image += std::string("\x03\0\0\0", 4) + "m.ini" + '\0' + "abc";
  Write("a.pk", image);
  ASSERT_TRUE(PackOpen("a.pk"));
  Write("c.ini", "[s]\nk=cached\n");
  Write("data/translation.ini", "#t=text\n");
  const char* value = IniGetString("c.ini", "s", "k");
  const uint16_t* text = Translate(kTranslationFile, "#t");
  ASSERT_STREQ(value, "cached");
  ASSERT_EQ(text[0], 't');
  FileSaveFailForTest(1);

  ResReset();
  EXPECT_EQ(PackMemberCount(), 0);
  EXPECT_EQ(FileLoad("m.ini").size(), 0u);
  EXPECT_TRUE(PackOpen("a.pk"));  // no longer counted as open
  // The result buffers the earlier calls pointed into are empty again.
  EXPECT_STREQ(value, "");
  EXPECT_EQ(text[0], 0);
  Write("c.ini", "[s]\nk=fresh\n");
  EXPECT_STREQ(IniGetString("c.ini", "s", "k"), "fresh");
  EXPECT_EQ(FileSave("saved.bin", "x", 1), 1);  // the failure hook is gone
}

}  // namespace
