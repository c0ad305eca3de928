/*
 * Runs the player profile store against a profiles file in a scratch folder and compares the
 * file's text with what each step should leave. Values travel between the record in User() and the
 * player's section through LoadUserInfo and SaveUserInfo, while Profiles() holds the selected
 * section. This state is global, so tests that imitate a second run call ProfilesReset and
 * IniFlushCache before loading again. The last group applies the record to sprites, cursor,
 * channel volumes and screen mode.
 */
#include "menus/profiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "content/resources.h"
#include "gfx/display.h"
#include "gfx/sprite.h"
#include "menus/menu_hooks.h"
#include "res/file.h"
#include "res/ini.h"
#include "snd/sound.h"
#include "tests/menus/scratch.h"

namespace {

using menus_test::ChannelVolume;
using menus_test::ScratchFolder;

// A player's section as the first save writes it: every key goes to the top of its
// section, so the file lists them in the reverse order of writing (the progress records
// were written puzzle first, easy first, map first; main_name first of all).
std::string FreshSection(const std::string& name) {
  // Two game types, three difficulties and four fields give 24 progress lines, followed by seven
  // MAIN_ lines and main_name. Because the whole text is compared, a new key in the record has to
  // be added here at its exact place.
  std::string s = "[" + name + "]\r\n";
  for (const char* type : {"ARCADE", "PUZZLE"}) {
    for (const char* d : {"HARD", "MEDIUM", "EASY"}) {
      // The difficulty and the field join without a separator, as in ARCADE_HARDBROOMCOUNT=0. The
      // progress keys say MEDIUM where MAIN_DIFFICULTY says NORMAL.
      for (const char* field : {"BROOMCOUNT=0", "SCORES=0", "TOPMAP=1", "MAP=1"})
        s += std::string(type) + "_" + d + field + "\r\n";
    }
  }
  s += "MAIN_GAMETYPE=ARCADE\r\n"
       "MAIN_DIFFICULTY=NORMAL\r\n"
       "MAIN_SOUNDVOLUME=1.000000\r\n"
       "MAIN_MUSICVOLUME=0.700000\r\n"
       "MAIN_SCREENMODE=1\r\n"
       "MAIN_BESTSCORE=0\r\n"
       "MAIN_BUBBLES=2\r\n"
       "main_name=" +
       name + "\r\n";
  return s;
}

// What the main menu's first-name step does.
void CreatePlayer(const char* name) {
  // The name is set first and survives the reset, as the save takes it from the record. strcpy
  // checks no length, so the name must fit the field with its ending null.
  std::strcpy(User().currentPlayer, name);
  ResetUserInfo();
  SaveUserInfo(User().currentPlayer);
}

// Identifies the file on disk, so a test can tell whether it was replaced even by one with the
// same text. The zeroed struct makes a failed stat give 0.
ino_t Inode(const char* path) {
  struct stat st {};
  stat(path, &st);
  return st.st_ino;
}

class ProfileStore : public ScratchFolder {};

TEST_F(ProfileStore, FirstRunWritesOnlyMainAndResetsTheRecord) {
  // A leftover that differs from the default of 2, so the check below shows that the load resets
  // the record.
  User().bubbles = 7;
  LoadUserInfo(nullptr);
  EXPECT_EQ(ProfilesText(), "[MAIN]\r\nmain_name=MAIN\r\n");
  EXPECT_EQ(ProfileCount(), 1);
  EXPECT_STREQ(User().currentPlayer, "");
  EXPECT_EQ(User().bubbles, 2);
  EXPECT_EQ(User().screenMode, 1);
  EXPECT_EQ(User().difficulty, DIFFICULTY_NORMAL);
  EXPECT_FLOAT_EQ(User().musicVolume, 0.7f);
  EXPECT_EQ(User().currentLevel, 1);
}

TEST_F(ProfileStore, QuittingBeforeANameAddsAnEmptyLastPlayer) {
  LoadUserInfo(nullptr);
  SaveUserInfo(User().currentPlayer);  // the shutdown save
  // The new key stands above main_name because keys are added at the top of their section.
  EXPECT_EQ(ProfilesText(), "[MAIN]\r\nMAIN_PLAYER=\r\nmain_name=MAIN\r\n");
  // And a second run reads it as no player.
  ProfilesReset();
  // Imitates a new process together with ProfilesReset. User() is not cleared here.
  IniFlushCache();
  LoadUserInfo(nullptr);
  EXPECT_STREQ(User().currentPlayer, "");
  EXPECT_EQ(ProfileCount(), 1);
}

TEST_F(ProfileStore, AFirstNameWritesTheWholeRecordInItsOrder) {
  LoadUserInfo(nullptr);
  CreatePlayer("Mei");
  EXPECT_EQ(ProfilesText(),
            "[MAIN]\r\nMAIN_PLAYER=Mei\r\nmain_name=MAIN\r\n" + FreshSection("Mei"));
}

// Existing keys keep their lines: only the six changed values differ from a fresh section, and the
// order stays the same.
TEST_F(ProfileStore, AWonLevelRewritesValuesInPlace) {
  LoadUserInfo(nullptr);
  CreatePlayer("Mei");
  Progress& p = User().progress[GAME_PUZZLE][DIFFICULTY_HARD];
  // Score first, then brooms, then the two level numbers, both 3 here.
  p = {1234, 2, 3, 3};
  User().gameType = GAME_PUZZLE;
  User().difficulty = DIFFICULTY_HARD;
  SaveUserInfo("Mei");
  std::string want = FreshSection("Mei");
  for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
           {"PUZZLE_HARDBROOMCOUNT=0", "PUZZLE_HARDBROOMCOUNT=2"},
           {"PUZZLE_HARDSCORES=0", "PUZZLE_HARDSCORES=1234"},
           {"PUZZLE_HARDTOPMAP=1", "PUZZLE_HARDTOPMAP=3"},
           {"PUZZLE_HARDMAP=1", "PUZZLE_HARDMAP=3"},
           {"MAIN_GAMETYPE=ARCADE", "MAIN_GAMETYPE=PUZZLE"},
           {"MAIN_DIFFICULTY=NORMAL", "MAIN_DIFFICULTY=HARD"}}) {
    // The replaced text must be present, since a failed find gives npos and replace then throws.
    // PUZZLE_HARDMAP=1 cannot hit the TOPMAP line, because the full key does not occur inside
    // PUZZLE_HARDTOPMAP=1.
    want.replace(want.find(from), from.size(), to);
  }
  EXPECT_EQ(ProfilesText(), "[MAIN]\r\nMAIN_PLAYER=Mei\r\nmain_name=MAIN\r\n" + want);

  ProfilesReset();
  IniFlushCache();
  LoadUserInfo(nullptr);
  EXPECT_STREQ(User().currentPlayer, "Mei");
  // The run fields are filled from the progress entry of the saved game type and difficulty, here
  // puzzle on hard.
  EXPECT_EQ(User().currentLevel, 3);
  EXPECT_EQ(User().highestLevel, 3);
  EXPECT_EQ(User().totalScore, 1234);
  EXPECT_EQ(User().brooms, 2);
}

TEST_F(ProfileStore, RunFieldsAreRaisedToLevelOneButNotWritten) {
  LoadUserInfo(nullptr);
  CreatePlayer("Mei");
  User().currentLevel = -5;
  User().highestLevel = 0;
  // Taken after the run fields were spoiled but before the save, so the comparison shows the save
  // corrected memory without touching the file.
  const std::string before = ProfilesText();
  SaveUserInfo("Mei");
  EXPECT_EQ(User().currentLevel, 1);
  EXPECT_EQ(User().highestLevel, 1);
  EXPECT_EQ(ProfilesText(), before);
}

// One key of a player's section and what the record reads from it.
struct ReadCase {
  const char* line;  // the key line (empty: the key is missing)
  // Must equal a name in one of the two tables of the test below; otherwise nothing is compared
  // and the final count fails.
  const char* what;
  int wantInt;      // for integer fields, or the game type / difficulty
  float wantFloat;  // for the volumes
};

class ReadsKey : public ScratchFolder, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadsKey, WithTheRangesAndDefaults) {
  const ReadCase& c = GetParam();
  // An empty line leaves only a blank line in the section, which is how the cases for a missing
  // key are made.
  SetProfilesText(std::string("[MAIN]\r\nMAIN_PLAYER=Ann\r\n[Ann]\r\n") + c.line + "\r\n");
  // Values in memory before the read: a missing float or an unknown game type keeps them.
  User().soundVolume = 0.3f;
  User().musicVolume = 0.4f;
  User().gameType = GAME_PUZZLE;
  // No case expects 99, so a load that left the field alone would fail.
  User().bubbles = 99;
  LoadUserInfo(nullptr);
  const UserInfo& u = User();
  const std::string what = c.what;
  // Lists the integer fields by name. topMap comes from progress[1][2], the entry that the
  // PUZZLE_HARD keys of the cases fill.
  const struct {
    const char* what;
    int value;
  } ints[] = {{"bubbles", u.bubbles},     {"screenMode", u.screenMode},
              {"bestScore", u.bestScore}, {"difficulty", u.difficulty},
              {"gameType", u.gameType},   {"topMap", u.progress[1][2].topMap}};
  const struct {
    const char* what;
    float value;
  } floats[] = {{"sound", u.soundVolume}, {"music", u.musicVolume}};
  // Counts the comparisons made. Without it a misspelt field name would match nothing and the case
  // would pass.
  int checked = 0;
  for (const auto& f : ints) {
    if (what != f.what) continue;
    EXPECT_EQ(f.value, c.wantInt) << c.line;
    ++checked;
  }
  for (const auto& f : floats) {
    if (what != f.what) continue;
    EXPECT_FLOAT_EQ(f.value, c.wantFloat) << c.line;
    ++checked;
  }
  EXPECT_EQ(checked, 1) << "unknown field " << what;
}

INSTANTIATE_TEST_SUITE_P(
    ProfileStore, ReadsKey,
    ::testing::Values(
        ReadCase{"MAIN_BUBBLES=5000000", "bubbles", 1, 0},
        ReadCase{"MAIN_BUBBLES=1048575", "bubbles", 1048575, 0},
        ReadCase{"MAIN_BUBBLES=-1048576", "bubbles", 1, 0}, ReadCase{"", "bubbles", 1, 0},
        ReadCase{"MAIN_BUBBLES=abc", "bubbles", 0, 0},  // not a number: 0
        ReadCase{"MAIN_SCREENMODE=", "screenMode", 1, 0},
        ReadCase{"MAIN_SCREENMODE=0", "screenMode", 0, 0},
        ReadCase{"MAIN_BESTSCORE=99999999999", "bestScore", 0, 0},
        ReadCase{"MAIN_DIFFICULTY=hard", "difficulty", DIFFICULTY_HARD, 0},
        ReadCase{"MAIN_DIFFICULTY=Easy", "difficulty", DIFFICULTY_EASY, 0},
        ReadCase{"MAIN_DIFFICULTY=expert", "difficulty", DIFFICULTY_NORMAL, 0},
        ReadCase{"", "difficulty", DIFFICULTY_NORMAL, 0},
        ReadCase{"MAIN_GAMETYPE=chess", "gameType", GAME_PUZZLE, 0},
        ReadCase{"MAIN_GAMETYPE=arcade", "gameType", GAME_ARCADE, 0},
        ReadCase{"MAIN_SOUNDVOLUME=-2000000", "sound", 0, 1.0f},
        ReadCase{"MAIN_SOUNDVOLUME=0.25", "sound", 0, 0.25f}, ReadCase{"", "sound", 0, 0.3f},
        ReadCase{"MAIN_SOUNDVOLUME=loud", "sound", 0, 0.0f},
        ReadCase{"MAIN_MUSICVOLUME=2000000", "music", 0, 0.7f}, ReadCase{"", "music", 0, 0.4f},
        ReadCase{"PUZZLE_HARDTOPMAP=7", "topMap", 7, 0},
        ReadCase{"PUZZLE_HARDTOPMAP=2000000", "topMap", 1, 0}));

// ARCADE_EASYMAP=9 is the decoy: it must reach its own progress entry and leave currentLevel at
// the 4 of the chosen puzzle game.
TEST_F(ProfileStore, TheRunFieldsComeFromTheChosenTypeAndDifficulty) {
  SetProfilesText(
      "[MAIN]\r\nMAIN_PLAYER=Ann\r\n[Ann]\r\nMAIN_GAMETYPE=PUZZLE\r\nMAIN_DIFFICULTY=EASY\r\n"
      "PUZZLE_EASYMAP=4\r\nPUZZLE_EASYTOPMAP=6\r\nPUZZLE_EASYSCORES=900\r\n"
      "PUZZLE_EASYBROOMCOUNT=3\r\nARCADE_EASYMAP=9\r\n");
  LoadUserInfo(nullptr);
  EXPECT_EQ(User().currentLevel, 4);
  EXPECT_EQ(User().highestLevel, 6);
  EXPECT_EQ(User().totalScore, 900);
  EXPECT_EQ(User().brooms, 3);
  EXPECT_EQ(User().progress[GAME_ARCADE][DIFFICULTY_EASY].map, 9);
}

TEST_F(ProfileStore, ALastPlayerWithoutSectionGetsOneWithDefaults) {
  SetProfilesText("[MAIN]\r\nMAIN_PLAYER=Gone\r\nmain_name=MAIN\r\n");
  // The fresh-record value, which differs from the 1 expected after the load, so the two defaults
  // cannot be mixed up.
  User().bubbles = 2;
  LoadUserInfo(nullptr);
  EXPECT_STREQ(User().currentPlayer, "Gone");
  EXPECT_EQ(User().bubbles, 1);  // a missing MAIN_BUBBLES reads as 1
  // Loading adds the section with main_name alone. The other defaults exist only in memory until a
  // save.
  EXPECT_EQ(ProfilesText(),
            "[MAIN]\r\nMAIN_PLAYER=Gone\r\nmain_name=MAIN\r\n[Gone]\r\nmain_name=Gone\r\n");
}

TEST_F(ProfileStore, DeletingTheCurrentPlayerSilencesEveryAccessor) {
  LoadUserInfo(nullptr);
  CreatePlayer("Ann");
  CreatePlayer("Bo");
  DeleteProfile("bo");  // case of a-z ignored
  // The deletion removes the section but leaves MAIN_PLAYER=Bo in place.
  const std::string after = "[MAIN]\r\nMAIN_PLAYER=Bo\r\nmain_name=MAIN\r\n" + FreshSection("Ann");
  EXPECT_EQ(ProfilesText(), after);
  EXPECT_STREQ(Profiles().currentProfile, "");
  // 42 lies outside the range 0 to 9 and is not the 5 passed as last argument, so any write to out
  // would show.
  int out = 42;
  ProfileGetInt("MAIN", "BUBBLES", out, 0, 9, 5);
  EXPECT_EQ(out, 42);
  char text[8] = "keep";
  ProfileGetString("MAIN", "GAMETYPE", text, sizeof text);
  EXPECT_STREQ(text, "keep");
  // With no profile selected the setters must not write either, not even to the MAIN section.
  ProfileSetInt("MAIN", "BUBBLES", 1);
  ProfileSetString("MAIN", "X", "y");
  EXPECT_EQ(ProfilesText(), after);
  // Deleting another player keeps the selection.
  SetCurrentProfile("Ann");
  DeleteProfile("Nobody");
  EXPECT_STREQ(Profiles().currentProfile, "Ann");
}

TEST_F(ProfileStore, SectionLookupsIgnoreCase) {
  LoadUserInfo(nullptr);
  CreatePlayer("Ann");
  EXPECT_TRUE(PlayerExists("main"));
  EXPECT_TRUE(PlayerExists("ANN"));
  // A lookup compares whole names; the beginning of one is not enough.
  EXPECT_FALSE(PlayerExists("An"));
  EXPECT_FALSE(PlayerExists(nullptr));
  EXPECT_EQ(ProfileCount(), 2);
  // Index 0 is MAIN and index 1 is Ann. Indexes on either side of that range leave the buffer as
  // it was.
  char name[16] = "unchanged";
  ProfileName(2, name, sizeof name);
  EXPECT_STREQ(name, "unchanged");
  ProfileName(-1, name, sizeof name);
  EXPECT_STREQ(name, "unchanged");
  ProfileName(1, name, sizeof name);
  EXPECT_STREQ(name, "Ann");
  // A refused name returns false and keeps the earlier selection.
  EXPECT_FALSE(SetCurrentProfile(""));
  EXPECT_FALSE(SetCurrentProfile(nullptr));
  EXPECT_STREQ(Profiles().currentProfile, "Ann");
}

TEST_F(ProfileStore, NamesTheFileCanHold) {
  // The two answers differ on purpose. Blank names fail both checks. Storable also turns down ten
  // characters where nine pass, a leading space or tab, square brackets and '='. A trailing space
  // and bytes above 127 are accepted.
  const struct {
    const char* name;
    bool valid, storable;
  } cases[] = {
      {"Mei", true, true},       {"", false, false},        {" \t\n", false, false},
      {"a b", true, true},       {"123456789", true, true}, {"1234567890", true, false},
      {" Mei", true, false},     {"\tMei", true, false},    {"[Mei", true, false},
      {"Mei]", true, false},     {"a=b", true, false},      {"=", true, false},
      {"\xe9t\xe9", true, true}, {"Mei ", true, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsValidPlayerName(c.name), c.valid) << '"' << c.name << '"';
    EXPECT_EQ(IsStorablePlayerName(c.name), c.storable) << '"' << c.name << '"';
  }
}

TEST_F(ProfileStore, SavingAnUnchangedRecordWritesNothing) {
  LoadUserInfo(nullptr);
  CreatePlayer("Ann");
  // Comparing text could not tell a skipped write from one that wrote the same bytes; the inode
  // can.
  const ino_t before = Inode("profiles.ini");  // every save renames a new file into place
  SaveUserInfo("Ann");
  LoadUserInfo("Ann");
  // Selecting a section must not count as a change to the file either.
  SetCurrentProfile("MAIN");
  EXPECT_EQ(Inode("profiles.ini"), before);
  User().bubbles = 1;
  SaveUserInfo("Ann");
  EXPECT_NE(Inode("profiles.ini"), before);
}

TEST_F(ProfileStore, AFailedSaveLeavesTheFileAsItWas) {
  LoadUserInfo(nullptr);
  CreatePlayer("Ann");
  const std::string before = ProfilesText();
  // Each round tries a new score, 100, 200 and then 300, with the failure moved to a later stage.
  // The file must stay the same and the temporary file must be gone after each.
  for (int stage : {1, 2, 3}) {
    User().bestScore = 100 * stage;
    FileSaveFailForTest(stage);  // the first write of the save fails at this stage
    ProfileSetInt("MAIN", "BESTSCORE", User().bestScore);
    EXPECT_EQ(ProfilesText(), before) << "stage " << stage;
    EXPECT_FALSE(std::filesystem::exists("profiles.ini.tmp~"));
  }
  // The next write saves the whole record again.
  User().bubbles = 1;
  // bestScore is still 300 in memory and did not reach the file. The save must write it now, so a
  // failed write may not be remembered as done.
  SaveUserInfo("Ann");
  std::string want = before;
  // The lengths are those of the searched texts: MAIN_BESTSCORE=0 has 16 characters and
  // MAIN_BUBBLES=2 has 14.
  want.replace(want.find("MAIN_BESTSCORE=0"), 16, "MAIN_BESTSCORE=300");
  want.replace(want.find("MAIN_BUBBLES=2"), 14, "MAIN_BUBBLES=1");
  EXPECT_EQ(ProfilesText(), want);
}

TEST_F(ProfileStore, JunkFilesReadAsDefaultsAndKeepTheirBytes) {
  std::string junk = "garbage line\r\n\x01\x02\x7f\xff\r\n[MAIN\r\n=\r\n;comment\r\n";
  // The length is given because the text holds null bytes: two nulls, the three characters of [x]
  // and one more null make 6. Without it the string would end at the first null and be empty.
  junk += std::string("\0\0[x]\0", 6);
  // The valid MAIN section comes after the junk, so the load has to get past the unclosed [MAIN
  // line and the null bytes to find the player.
  junk += "\r\n[MAIN]\r\nMAIN_PLAYER=Ann\r\nmain_name=MAIN\r\n[Ann]\r\nMAIN_BUBBLES=1\r\n";
  junk += "MAIN_SOUNDVOLUME=nan\r\n[Ann]\r\nMAIN_BUBBLES=2\r\n[" + std::string(300, 'x') +
          "]\r\nk=v\r\n";
  SetProfilesText(junk);
  LoadUserInfo(nullptr);
  EXPECT_STREQ(User().currentPlayer, "Ann");
  EXPECT_EQ(User().bubbles, 1);               // the first of two sections wins
  EXPECT_FLOAT_EQ(User().soundVolume, 0.0f);  // not a number: 0
  // Saving the record adds the missing keys to the first section only; nothing else moves.
  SaveUserInfo("Ann");
  const std::string after = ProfilesText();
  // The bytes ahead of the first [Ann] must come through the save unchanged, nulls included.
  EXPECT_EQ(after.substr(0, junk.find("[Ann]")), junk.substr(0, junk.find("[Ann]")));
  // The end of the second Ann section and the section with the 300-character name must still stand
  // together as before.
  EXPECT_NE(after.find("MAIN_BUBBLES=2\r\n[" + std::string(300, 'x') + "]\r\nk=v\r\n"),
            std::string::npos);
}

TEST_F(ProfileStore, AThousandPlayersAreCountedAndFound) {
  std::string file = "[MAIN]\r\nMAIN_PLAYER=p999\r\nmain_name=MAIN\r\n";
  for (int i = 0; i < 1000; ++i) file += "[p" + std::to_string(i) + "]\r\nMAIN_BUBBLES=1\r\n";
  SetProfilesText(file);
  LoadUserInfo(nullptr);
  EXPECT_STREQ(User().currentPlayer, "p999");
  // The 1000 players and MAIN. As MAIN has index 0 and p0 index 1, index 1000 below is p999.
  EXPECT_EQ(ProfileCount(), 1001);
  EXPECT_TRUE(PlayerExists("P500"));
  char name[16] = {};
  ProfileName(1000, name, sizeof name);
  EXPECT_STREQ(name, "p999");
}

TEST_F(ProfileStore, LongNamesAreCutToTheirFields) {
  const std::string longName(200, 'n');
  SetProfilesText("[MAIN]\r\nMAIN_PLAYER=" + longName + "\r\n");
  LoadUserInfo(nullptr);
  // The field keeps one byte for the ending null, so a name of 200 characters is cut to one less
  // than the field size.
  EXPECT_EQ(std::strlen(User().currentPlayer), size_t(kPlayerFieldSize - 1));
  char small[4] = {};
  ProfileName(0, small, sizeof small);
  // Four bytes hold three characters of MAIN and the null.
  EXPECT_STREQ(small, "MAI");
}

// Prepares a display and the few sprites that applying a record needs. The tests compare sprite
// pointers, so each slot gets a sprite of its own.
class Apply : public ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    // Starts with screen flags 0, so a bit found set later was put there by the code under test.
    grInit(640, 480, 16, 0, nullptr);
    GameResources& r = Resources();
    for (int style = 0; style < 2; ++style) r.pieceStyle[style][1] = CreateSprite(1, 1);
    r.mouseCursor[0] = CreateSprite(2, 2);
    r.mouseCursor[1] = CreateSprite(3, 3);
    // Records the last cursor handed to the menu hook, so the tests can check it without a real
    // pointer.
    GetMenuHooks().setCursor = [this](Sprite* s) { cursor_ = s; };
  }
  void TearDown() override {
    // Empties the shared resources while the display is still open, and leaves none of these
    // sprites for the next test.
    Resources() = GameResources{};
    grDone();
    ScratchFolder::TearDown();
  }
  Sprite* cursor_ = nullptr;
};

TEST_F(Apply, SetsStylesVolumesAndScreenMode) {
  // The expected columns show that the two choices follow different rules. Only bubbles 2 picks
  // style 1, while only bubbles 1 picks cursor 0. The values 0 and -3 therefore use style 0 with
  // cursor 1.
  const struct {
    int bubbles, screenMode, styleIndex, cursorIndex, fullBit;
  } cases[] = {{2, 1, 1, 1, 1}, {1, 0, 0, 0, 0}, {0, 5, 0, 1, 1}, {-3, 0, 0, 1, 0}};
  for (const auto& c : cases) {
    User().bubbles = c.bubbles;
    User().screenMode = c.screenMode;
    // The mask keeps the volume between 0 and 0.75 for any bubbles value: 2 gives 0.5, and -3 & 3
    // is 1, which gives 0.25.
    User().soundVolume = 0.25f * (c.bubbles & 3);
    User().musicVolume = 0.5f;
    ApplyUserInfo();
    EXPECT_EQ(Resources().piece[1], Resources().pieceStyle[c.styleIndex][1]) << c.bubbles;
    // The pointer follows the player too (a switch must not keep the last player's).
    EXPECT_EQ(cursor_, Resources().mouseCursor[c.cursorIndex]) << c.bubbles;
    EXPECT_EQ(PlayerCursorSprite(), Resources().mouseCursor[c.cursorIndex]) << c.bubbles;
    // Only bit 0 belongs to the player's setting; the other flags are the subject of the next
    // test.
    EXPECT_EQ(grGetFullScreen() & 1, c.fullBit) << c.screenMode;
    // Channel 0 carries the sound volume and channel 1 the music volume.
    EXPECT_FLOAT_EQ(ChannelVolume(0), User().soundVolume);
    EXPECT_FLOAT_EQ(ChannelVolume(1), 0.5f);
  }
}

TEST_F(Apply, ScreenModeChangesOnlyBitZero) {
  // 6 has bits 1 and 2 set and bit 0 clear. Turning full screen on must give 7, and turning it off
  // must give 6 again.
  grInit(640, 480, 16, 6, nullptr);
  ApplyScreenMode(true);
  EXPECT_EQ(grGetFullScreen(), 7);
  ApplyScreenMode(false);
  EXPECT_EQ(grGetFullScreen(), 6);
  User().screenMode = 1;
  // Works from the flags passed in, not from those of the display: 2 with bit 0 set gives 3,
  // whereas the current 6 would have given 7.
  ApplyUserInfoAtStart(2);
  EXPECT_EQ(grGetFullScreen(), 3);
}

}  // namespace
