/*
 * Checks how the game picks the folder it plays from and the folder that keeps the player's files,
 * and how names then resolve against the two. A fixture builds a scratch tree on disk, a test puts
 * marker files in it, and ChooseFileLocations turns the resulting inputs into a FileLocations.
 * Where the first start matters, that result goes on to PrepareUserFolder, so the choice always
 * comes before the preparation. The file roots and the log are process-wide state, which the tests
 * set back to empty roots and a reset log when they finish.
 */
#include "app/file_locations.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "base/file_roots.h"
#include "base/log.h"
#include "tests/support/files.h"

namespace {

using test_files::Exists;
using test_files::ReadFile;
using test_files::WriteFile;

// Three folders as a player's machine has them: where the game is started, an installed
// tree and the per-user folder; each test case fills them as it needs.
class FileLocationsTest : public testing::Test {
 protected:
  // mkdtemp overwrites the X's in place, so the template has to be a writable array and not a
  // pointer to a literal.
  void SetUp() override {
    char tmpl[] = "/tmp/th-locations-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    base_ = tmpl;
    // The folders start empty: a game.ini or data/ inside them is what a test adds to steer the
    // choice. "/other" stands outside the usual places and serves as the --data target.
    for (const char* d : {"/here", "/share", "/user", "/other"})
      ASSERT_EQ(mkdir((base_ + d).c_str(), 0755), 0);
  }
  // The log and the roots are put back before the tree is deleted, because one test sends its log
  // into "/other". Leaving either set would carry a deleted folder into the next test.
  void TearDown() override {
    LogReset();
    SetFileRoots("", "");
    EXPECT_EQ(std::system(("rm -rf '" + base_ + "'").c_str()), 0);
  }
  // Builds the inputs with the working folder fixed at "/here". Without `installed` the tree's
  // name stays at its default, which differs from naming a tree that holds no data/.
  LocationInputs Inputs(const std::string& dataOption, bool installed, bool perUser) {
    LocationInputs in;
    in.dataOption = dataOption;
    in.workingFolder = base_ + "/here";
    if (installed) in.installedTree = base_ + "/share";
    const std::string user = base_ + "/user/";
    // An empty string stands for "no per-user folder". The lambda captures copies because it is
    // called after this function has returned. The path ends in a slash on purpose: the expected
    // user folder has none, so the choice must drop it.
    in.perUserFolder = [perUser, user] { return perUser ? user : std::string(); };
    return in;
  }
  std::string base_;
};

// Walks one table through the whole order of precedence: --data first, then a working folder with
// both game.ini and data/, then an installed tree with data/, then the working folder again. The
// user folder is decided separately, so a row can mix "/share" content with "/here" settings.
TEST_F(FileLocationsTest, LookupOrder) {
  // Folder names are relative to the test's base; "-" means the working folder's "here".
  struct Case {
    const char* what;
    bool hereGameIni, hereData, installedData;
    const char* dataOption;  // relative to "here" when it does not start with '/'
    bool perUserAvailable;
    const char* content;
    const char* user;
    // `note` only says whether the player is told something; the wording is not compared, but is
    // printed if the check fails.
    bool perUser, note;
  } cases[] = {
      {"a playing folder keeps everything, installed or not", true, true, true, "", true, "/here",
       "/here", false, false},
      {"an installed game started elsewhere uses its tree and the per-user folder", false, false,
       true, "", true, "/share", "/user", true, false},
      {"a data/ folder without game.ini is not a playing folder", false, true, true, "", true,
       "/share", "/user", true, false},
      {"game.ini without data/ keeps the settings here but plays the installed data", true, false,
       true, "", true, "/share", "/here", false, false},
      {"not installed and not a playing folder: everything here (the data error names it)", false,
       false, false, "", true, "/here", "/here", false, false},
      {"--data wins over the playing folder, whose settings stay", true, true, true, "../other",
       true, "/other", "/here", false, false},
      {"--data from a bare folder: the per-user folder keeps the settings", false, false, true,
       "../other", true, "/other", "/user", true, false},
      {"--data naming the working folder is a run from here", false, false, true, ".", true,
       "/here", "/here", false, false},
      {"no per-user folder: the settings stay here, and the player is told", false, false, true, "",
       false, "/share", "/here", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The rows share one tree, so what the previous row created must go first; otherwise its
    // game.ini or data/ would decide this row too. With -f, rm succeeds on names that do not
    // exist.
    const std::string clear =
        "rm -rf '" + base_ + "/here/game.ini' '" + base_ + "/here/data' '" + base_ + "/share/data'";
    ASSERT_EQ(std::system(clear.c_str()), 0);
    if (c.hereGameIni) WriteFile(base_ + "/here/game.ini", "[main]\n");
    if (c.hereData) {
      ASSERT_EQ(mkdir((base_ + "/here/data").c_str(), 0755), 0);
    }
    if (c.installedData) {
      ASSERT_EQ(mkdir((base_ + "/share/data").c_str(), 0755), 0);
    }
    // The installed tree is named in every row; "not installed" here means that it has no data/
    // folder.
    const FileLocations where = ChooseFileLocations(Inputs(c.dataOption, true, c.perUserAvailable));
    // "../other" and "." are kept as spelled under the working folder.
    const std::string content = where.contentRoot;
    // realpath needs an existing path and removes the dots: "/here/../other" under the base
    // becomes "/other", and "/here/." becomes "/here", which can then be compared with the row's
    // `content`.
    char resolved[4096];
    ASSERT_NE(realpath(content.c_str(), resolved), nullptr) << content;
    EXPECT_EQ(std::string(resolved), base_ + c.content);
    EXPECT_EQ(where.userFolder, base_ + c.user);
    EXPECT_EQ(where.perUser, c.perUser);
    EXPECT_EQ(!where.note.empty(), c.note) << where.note;
  }
}

// With no tree named at all, a lone game.ini still leaves the content root at the working folder,
// although no data/ is there to play.
TEST_F(FileLocationsTest, NoInstalledTreeKnownIsLikeNoneInstalled) {
  WriteFile(base_ + "/here/game.ini", "[main]\n");  // no data/ here either
  const FileLocations where = ChooseFileLocations(Inputs("", false, true));
  EXPECT_EQ(where.contentRoot, base_ + "/here");
  EXPECT_EQ(where.userFolder, base_ + "/here");
}

// Runs the preparation twice on one location. The first run copies the tree's game.ini byte for
// byte, CR LF line ends included; the second finds a file in place and must not overwrite it.
TEST_F(FileLocationsTest, AFirstStartInThePerUserFolderCopiesTheInstalledDefaults) {
  ASSERT_EQ(mkdir((base_ + "/share/data").c_str(), 0755), 0);
  WriteFile(base_ + "/share/game.ini", "[main]\r\nname=Installed\r\n");
  const FileLocations where = ChooseFileLocations(Inputs("", true, true));
  ASSERT_TRUE(where.perUser);
  std::string error;
  ASSERT_TRUE(PrepareUserFolder(where, error)) << error;
  EXPECT_EQ(ReadFile(base_ + "/user/game.ini"), "[main]\r\nname=Installed\r\n");
  // A later start keeps the player's own settings.
  WriteFile(base_ + "/user/game.ini", "[main]\r\nname=Mine\r\nx=5\r\n");
  ASSERT_TRUE(PrepareUserFolder(where, error)) << error;
  EXPECT_EQ(ReadFile(base_ + "/user/game.ini"), "[main]\r\nname=Mine\r\nx=5\r\n");
}

// The --data folder has data/ but no game.ini to copy, so the file written must equal
// DefaultGameIni(). The working folder is left empty, since a game.ini there would keep the
// settings in it and perUser would be false.
TEST_F(FileLocationsTest, ATreeWithoutDefaultsGivesTheBuiltInGameIni) {
  ASSERT_EQ(mkdir((base_ + "/other/data").c_str(), 0755), 0);
  const FileLocations where = ChooseFileLocations(Inputs(base_ + "/other", true, true));
  ASSERT_TRUE(where.perUser);
  std::string error;
  ASSERT_TRUE(PrepareUserFolder(where, error)) << error;
  const std::string made = ReadFile(base_ + "/user/game.ini");
  EXPECT_EQ(made, DefaultGameIni());
  EXPECT_NE(made.find("name=Teahouse"), std::string::npos) << made;
}

// When perUser is false, preparing succeeds without writing anything, in the working folder or in
// the per-user one.
TEST_F(FileLocationsTest, APlayingFolderIsNeverGivenAGameIni) {
  ASSERT_EQ(mkdir((base_ + "/here/data").c_str(), 0755), 0);
  const FileLocations where = ChooseFileLocations(Inputs("", false, true));
  ASSERT_FALSE(where.perUser);
  std::string error;
  EXPECT_TRUE(PrepareUserFolder(where, error));
  EXPECT_FALSE(Exists(base_ + "/here/game.ini"));
  EXPECT_FALSE(Exists(base_ + "/user/game.ini"));
}

TEST_F(FileLocationsTest, AnUnwritablePerUserFolderIsAnError) {
  SetFileRoots("", base_ + "/other");  // the failed save's warning goes to a log there
  ASSERT_EQ(mkdir((base_ + "/share/data").c_str(), 0755), 0);
  // The location is chosen normally, so perUser stays true, and only then is the user folder
  // redirected to a path whose parent does not exist. That makes the save fail whatever rights the
  // test runs with, and the error has to name the file.
  FileLocations where = ChooseFileLocations(Inputs("", true, true));
  where.userFolder = base_ + "/user/missing/deeper";
  std::string error;
  EXPECT_FALSE(PrepareUserFolder(where, error));
  EXPECT_NE(error.find("deeper/game.ini"), std::string::npos) << error;
}

// The file layers follow the roots: content names under the content root, the player's
// files under the user folder, absolute names as they are.
TEST(FileRoots, NamesResolveByKind) {
  // One root is given without a closing slash and one with it; the names below must come out with
  // exactly one slash at the join either way.
  SetFileRoots("/opt/tree", "/home/p/.local/share/x/");
  struct {
    const char* name;
    const char* want;
  } cases[] = {
      {"data/elem.ini", "/opt/tree/data/elem.ini"},
      {"data/", "/opt/tree/data/"},
      {"game.ini", "/home/p/.local/share/x/game.ini"},
      {"profiles.ini", "/home/p/.local/share/x/profiles.ini"},
      {"gerr.log", "/home/p/.local/share/x/gerr.log"},
      {"database.ini", "/home/p/.local/share/x/database.ini"},  // "data" alone is no folder
      {"/tmp/shot.png", "/tmp/shot.png"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ResolveFileName(c.name), c.want) << c.name;
  // Empty roots leave relative names unchanged, so they are looked up from the working directory.
  // This call also undoes the roots set above, as this test has no fixture to do it.
  SetFileRoots("", "");
  EXPECT_EQ(ResolveFileName("data/elem.ini"), "data/elem.ini");
  EXPECT_EQ(ResolveFileName("game.ini"), "game.ini");
}

}  // namespace
