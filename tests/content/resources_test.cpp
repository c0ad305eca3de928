/*
 * Checks that the game's pictures, texts and sound handles load completely from a generated data
 * tree, are chosen correctly by setting, piece and game type, and are given back on release. The
 * fixture builds a folder and a 640 by 480 screen of 16 bits for each test and captures sprite
 * loader messages in a shared list. A test then calls LoadGameResources, inspects the set through
 * Resources or a lookup such as BonusPicture, and ends with ReleaseGameResources. Raw sprite
 * pointers taken from the set must not be used after that release.
 */
#include "content/resources.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/log.h"
#include "content/hud.h"
#include "game/board.h"
#include "gfx/display.h"
#include "gfx/draw.h"
#include "gfx/font.h"
#include "gfx/sprite.h"
#include "gfx/state.h"
#include "res/ini.h"
#include "snd/sound.h"
#include "tests/support/data_dir.h"

namespace fs = std::filesystem;

namespace {

// Runs in a fresh working directory whose data/ is this build's generated tree, and
// records every message box the sprite loader shows.
class ResourceSet : public ::testing::Test {
 protected:
  // The folder comes first so that everything after it runs against the new tree. The message list
  // is static and outlives a test, so it is emptied here, and the message hook goes in after
  // grReset but before grInit.
  void SetUp() override {
    folder_ =
        std::make_unique<testsupport::DataTreeFolder>("teahouse-content", TEAHOUSE_BINARY_DIR);
    LogReset();
    IniFlushCache();
    grReset();
    messages().clear();
    grState().messageBox = [](const char* text, const char* caption) {
      messages().push_back(std::string(caption) + ": " + text);
    };
    grInit(640, 480, 16, 0, nullptr);
  }
  // Graphics, the INI cache and the log are shut down or reset while the folder still exists; the
  // folder goes last.
  void TearDown() override {
    grDone();
    grReset();
    IniFlushCache();
    LogReset();
    folder_.reset();
  }
  // Being static, the list can be reached from the message box lambda, which captures nothing.
  static std::vector<std::string>& messages() {
    static std::vector<std::string> list;
    return list;
  }

  // Held by pointer so that SetUp and TearDown decide exactly when the folder is made and
  // destroyed.
  std::unique_ptr<testsupport::DataTreeFolder> folder_;
};

int OccupiedSlots() {
  int n = 0;
  // Each comparison adds 0 or 1, so empty slots inside the registry do not disturb the count.
  for (int i = 0; i < grRegistrySize(); ++i) n += grRegistrySlot(i) != nullptr;
  return n;
}

TEST_F(ResourceSet, LoadsEveryPictureWithoutAMessageAndReleasesThemAll) {
  LoadGameResources();
  // The streamed front() is evaluated only when the check fails, so it never runs on an empty
  // list.
  EXPECT_TRUE(messages().empty()) << messages().front();
  // Nothing went to the log either: no warning, no missing file.
  EXPECT_FALSE(fs::exists("gerr.log"));

  const GameResources& r = Resources();
  // Piece codes count from 1 here. The null checks are ASSERTs because the following lines
  // dereference the same pointers, and the last check proves that the two styles do not share one
  // sprite.
  for (int code = 1; code <= kPieceKinds; ++code) {
    ASSERT_NE(r.pieceStyle[0][code], nullptr) << code;
    ASSERT_NE(r.pieceStyle[1][code], nullptr) << code;
    EXPECT_TRUE(r.pieceStyle[0][code]->hasPixels()) << code;
    EXPECT_TRUE(r.pieceStyle[1][code]->hasPixels()) << code;
    EXPECT_NE(r.pieceStyle[0][code], r.pieceStyle[1][code]) << code;
  }
  const Sprite* loaded[] = {r.explosion.get(),   r.boardCursor.get(), r.selectionFrame.get(),
                            r.cellNormal.get(),  r.cellBroken.get(),  r.lock.get(),
                            r.trash.get(),       r.levelBar.get(),    r.roll[0].get(),
                            r.tutorial[9].get(), r.broomFont.get()};
  for (const Sprite* s : loaded) {
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->hasPixels()) << s->fileName;
  }
  EXPECT_EQ(r.trash->length, 24);
  EXPECT_EQ(r.explosion2->length, 7);

  ReleaseGameResources();
  // Only the screen is left in the registry.
  EXPECT_EQ(OccupiedSlots(), 1);
  // With one slot occupied in total, finding slot 0 in use shows that the survivor sits there.
  EXPECT_NE(grRegistrySlot(0), nullptr);
}

TEST_F(ResourceSet, SpriteListsKeepOnlyTheSpritesTaken) {
  LoadGameResources();
  // The lists are released once their sprites are taken: a list entry that nobody took is
  // gone, the ones taken stay with the one reference the resource set holds.
  EXPECT_EQ(Resources().boardCursor->refCount(), 1);
  EXPECT_EQ(Resources().pieceStyle[0][PIECE_LAMP]->refCount(), 1);
  ReleaseGameResources();
}

TEST_F(ResourceSet, PieceStyleFollowsTheSetting) {
  LoadGameResources();
  const GameResources& r = Resources();
  // Only setting 2 picks the second picture set; 0, 1 and 3 all give the first. As r is a
  // reference, r.piece shows each new selection without being fetched again.
  for (int style : {0, 1, 3}) {
    SelectPieceStyle(style);
    EXPECT_EQ(r.piece[PIECE_LAMP], r.pieceStyle[0][PIECE_LAMP]) << style;
  }
  SelectPieceStyle(2);
  EXPECT_EQ(r.piece[PIECE_LAMP], r.pieceStyle[1][PIECE_LAMP]);
  EXPECT_STREQ(r.piece[PIECE_LAMP]->key, "sprLampSubset2");
  ReleaseGameResources();
}

TEST_F(ResourceSet, BonusPicturesByPieceColourAndGameType) {
  LoadGameResources();
  struct Case {
    int bonus, piece, gameType;
    const char* file;  // null: no picture
  };
  // The rows pair up the deciding inputs: BONUS_TIME_MOVE gives time.tga in game type 0 but the
  // piece's colour from the move folder in type 1. BONUS_MULTICOLOR has a picture even with
  // PIECE_NONE, while BONUS_X2 without a piece has none.
  const Case cases[] = {
      {BONUS_X3, PIECE_TEA, 0, "data/elements/bonuses/x3/green.tga"},
      {BONUS_X2, PIECE_LAMP, 1, "data/elements/bonuses/x2/blue.tga"},
      {BONUS_BOMB, PIECE_FAN, 0, "data/elements/bonuses/bomb/red.tga"},
      {BONUS_QUAKE, PIECE_PEARL, 0, "data/elements/bonuses/quake/bluelight.tga"},
      {BONUS_X2, PIECE_PITCHER, 0, "data/elements/bonuses/x2/sakura.tga"},
      {BONUS_X2, PIECE_FISH, 0, "data/elements/bonuses/x2/orange.tga"},
      {BONUS_TIME_MOVE, PIECE_TEA, 0, "data/elements/bonuses/time/time.tga"},
      {BONUS_TIME_MOVE, PIECE_TEA, 1, "data/elements/bonuses/move/green.tga"},
      {BONUS_MULTICOLOR, PIECE_NONE, 0, "data/elements/bonuses/multicolor/multicolor.tga"},
      {BONUS_RANDOM, PIECE_LAMP, 1, "data/elements/bonuses/random/random.tga"},
      {BONUS_X2, PIECE_NONE, 0, nullptr},
      {BONUS_NONE, PIECE_LAMP, 0, nullptr},
  };
  for (const Case& c : cases) {
    const Sprite* s = BonusPicture(c.bonus, c.piece, c.gameType);
    if (!c.file) {
      EXPECT_EQ(s, nullptr) << c.bonus << "/" << c.piece;
      continue;
    }
    ASSERT_NE(s, nullptr) << c.file;
    EXPECT_STREQ(s->fileName, c.file);
  }
  ReleaseGameResources();
}

TEST_F(ResourceSet, TextsAndSoundHandlesAreFilled) {
  LoadGameResources();
  const GameResources& r = Resources();
  // A nonzero first character means the text is not empty.
  for (int i = 0; i < 8; ++i) EXPECT_NE(r.bonusText[i][0], 0) << i;
  for (int i = 0; i < 5; ++i) EXPECT_NE(r.comboText[i][0], 0) << i;
  EXPECT_NE(r.scoresText[0], 0);
  EXPECT_NE(r.levelnumText[0], 0);
  for (int i = 0; i < kGameSounds; ++i) EXPECT_NE(r.sound[i], nullptr) << kGameSoundNames[i];
  ReleaseGameResources();
  EXPECT_EQ(SoundLibSoundCount(), 0);
}

TEST_F(ResourceSet, ReleaseSavesTheProfileLast) {
  // Static so that the hook can count without a capture; the value survives a repeated run of the
  // test, hence the separate reset to 0.
  static int saves;
  saves = 0;
  SetSaveProfileHook([] { ++saves; });
  LoadGameResources();
  EXPECT_EQ(saves, 0);
  ReleaseGameResources();
  EXPECT_EQ(saves, 1);
  ReleaseGameResources();  // nothing loaded: nothing released, nothing saved
  EXPECT_EQ(saves, 1);
  // The fixture does not clear this hook, so the test removes it itself.
  SetSaveProfileHook(nullptr);
}

// The level number, the time or moves and the score stand inside the HUD column that every
// level's scene draws at the right (x 488 to 605, the calm part the scenes keep free), with
// the widest values a player meets: nothing pokes out over the column's border.
TEST_F(ResourceSet, TheHudTextsStayInsideTheirColumn) {
  LoadGameResources();
  const GameResources& r = Resources();
  HudPictures pictures;
  // The font is borrowed from pictures, which must stay alive until the last draw.
  Font* font = pictures.menu.get();
  ASSERT_NE(font, nullptr);
  TimeDisplay time;
  time.x = r.timer.x;
  time.y = r.timer.y;
  time.minutes = 59;
  time.secondsPart = 59;
  // Copies the whole label array, so the source must be at least that large.
  std::memcpy(time.label, r.arcadeText, sizeof time.label);
  ScoreDisplay score;
  score.x = r.scores.x;
  score.y = r.scores.y;
  score.value = 99999;
  std::memcpy(score.label, r.scoresText, sizeof score.label);
  struct Case {
    const char* what;
    std::function<void()> draw;
  };
  const Case cases[] = {
      {"level number", [&] { DrawLevelNumber(font, r.levelnum, r.levelnumText, 40); }},
      {"time left", [&] { time.Draw(font); }},
      {"moves left", [&] { DrawMovesLeft(font, r.timer, r.puzzleText, 999); }},
      {"score", [&] { score.Draw(font); }},
  };
  // The end is exclusive: a pixel at x 605 passes, one at 606 fails.
  constexpr int kColumnLeft = 488, kColumnEnd = 606;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Black is stored as 0, so after this fill any nonzero pixel belongs to the text just drawn,
    // and nothing is left over from the previous case.
    grFillRect(0, 0, 640, 480, 0xFF000000);
    c.draw();
    Sprite* screen = grGetScreen();
    grLock(screen);
    // These starting values lie outside the screen, so if no pixel is found right stays -1 and the
    // check after the scan reports it.
    int left = 640, right = -1;
    // The pitch is in bytes and a pixel takes two, hence the halving: with a pitch of 1280, pixel
    // (488, 2) is at index 2 * 640 + 488 = 1768.
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x)
        if (screen->pixels[size_t(y) * (screen->pitch / 2) + x] != 0) {
          left = std::min(left, x);
          right = std::max(right, x);
        }
    grUnlock(screen);
    ASSERT_GE(right, 0) << "nothing drawn";
    EXPECT_GE(left, kColumnLeft) << "starts left of the column";
    EXPECT_LT(right, kColumnEnd) << "ends right of the column";
  }
  ReleaseGameResources();
}

}  // namespace
