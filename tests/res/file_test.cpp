#include "res/file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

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

TEST_F(FileTest, SaveWritesAndReplaces) {
  EXPECT_EQ(FileSave("s.bin", "hello", 5), 5);
  EXPECT_EQ(Read("s.bin"), "hello");
  EXPECT_EQ(FileSave("s.bin", "hi", 2), 2);
  EXPECT_EQ(Read("s.bin"), "hi");
  EXPECT_FALSE(Exists("s.bin.tmp~"));
}

TEST_F(FileTest, FailedSaveLeavesTheOldFileIntact) {
  for (int stage : {1, 2, 3}) {
    SCOPED_TRACE(stage);
    Write("profiles.ini", "[MAIN]\r\nLAST=Mei\r\n");
    FileSaveFailForTest(stage);
    EXPECT_EQ(FileSave("profiles.ini", "garbage", 7), 0);
    EXPECT_EQ(Read("profiles.ini"), "[MAIN]\r\nLAST=Mei\r\n");
    EXPECT_FALSE(Exists("profiles.ini.tmp~"));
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
