// The panel gallery: each of the fourteen presets opened over a level background, as the
// game shows it, compared pixel by pixel with its reviewed picture in tests/content/golden/.
// With TEAHOUSE_UPDATE_GOLDEN=1 the pictures are written instead (regen_golden.sh); a
// picture that differs is left in the test's working folder for a look.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "content/rollout.h"
#include "game/board.h"
#include "game/state.h"
#include "platform/png.h"
#include "tests/content/panel_fixture.h"
#include "tests/support/png_read.h"

using namespace paneltest;

namespace {

// A game screen's stand-in: the level background and, as its children, the game's panels.
class Backdrop : public UIBaseMenu {
 public:
  int Draw() override {
    // The background goes down first, so the child panels drawn by the base class land on top of
    // it.
    grDraw(0, 0, background_.get(), 0);
    return UIBaseMenu::Draw();
  }

 private:
  // Loaded when the object is built, so a Backdrop can be made only once the fixture has the data
  // folder and graphics ready.
  SpriteRef background_ = LoadSprite("data/bkgr/spring2.jpg");
};

// One row of the gallery. The members from gameType on are read just for WIN scenes, so the other
// rows leave them at their defaults.
struct Scene {
  const char* picture;
  const char* preset;
  enum Kind { START, DEFEAT, WIN, QUESTION, NAME, ERROR } kind;
  int gameType = GAME_ARCADE;
  bool bonusLevel = false;
  int levelTime = 0;
  int bestShot = 0;
  int nextBonus = 0;
};

// The first string names both the golden file and the test, so it must be unique and made of
// letters, digits or underscores. A WIN row goes on with game type, bonus flag, time, best shot
// and next bonus: "wina" has 75, 480 and BONUS_BOMB.
const Scene kScenes[] = {
    {"go", kPresetGo, Scene::START},
    {"go_bonus", kPresetGoBonus, Scene::START},
    {"defeat", kPresetDefeat, Scene::DEFEAT},
    {"wina", kPresetWinArcade, Scene::WIN, GAME_ARCADE, false, 75, 480, BONUS_BOMB},
    {"winp", kPresetWinPuzzle, Scene::WIN, GAME_PUZZLE, false, 23, 360, BONUS_TIME_MOVE},
    {"winpb", kPresetWinPuzzleBonus, Scene::WIN, GAME_PUZZLE, true, 90, 3, BONUS_RANDOM},
    {"wingamea", kPresetWinGameArcade, Scene::WIN, GAME_ARCADE, false, 605, 720, 0},
    {"wingamep", kPresetWinGamePuzzle, Scene::WIN, GAME_PUZZLE, false, 31, 540, 0},
    {"exit", kPresetExit, Scene::QUESTION},
    {"abort", kPresetAbort, Scene::QUESTION},
    {"newplayer", kPresetNewPlayer, Scene::NAME},
    {"wrongname", kPresetWrongName, Scene::ERROR},
    {"nameexists", kPresetNameExists, Scene::ERROR},
    {"maxplayers", kPresetMaxPlayers, Scene::ERROR},
};

// GoogleTest finds this function by its name and argument type, and prints the preset path in
// place of the raw bytes of the struct.
void PrintTo(const Scene& s, std::ostream* os) {
  *os << s.preset;
}

std::string GoldenPath(const std::string& name) {
  return std::string(TEAHOUSE_SOURCE_DIR) + "/tests/content/golden/" + name + ".png";
}

// Unset, empty and "0" all mean comparing; any other value means writing the pictures.
bool UpdatingGoldens() {
  const char* v = std::getenv("TEAHOUSE_UPDATE_GOLDEN");
  return v && *v && std::string(v) != "0";
}

class PanelGallery : public PanelTest, public ::testing::WithParamInterface<Scene> {
 protected:
  // Builds the scene and runs it until its panel is fully open.
  void Build(const Scene& s) {
    // Start, defeat and win panels become children of the backdrop. The question, name and error
    // panels go beside it under the root and receive it as their owner.
    Backdrop* backdrop = root_.Add(std::make_unique<Backdrop>());
    CVertRollOut* panel = nullptr;
    switch (s.kind) {
      case Scene::START:
        panel = backdrop->Add(std::make_unique<CVertRollOut>(s.preset));
        break;
      case Scene::DEFEAT:
        panel = backdrop->Add(std::make_unique<CRollOut_Defeat>(s.preset));
        break;
      case Scene::WIN: {
        // The game state is filled in before the win panel is built from it.
        game_.bonusLevel = s.bonusLevel;
        game_.levelBar.SetPercent(40);
        auto* win = backdrop->Add(std::make_unique<CRollOut_Win>(s.preset, game_));
        win->SetWinStats(s.gameType, 18250, 2740, s.levelTime, s.bestShot,
                         NextBonusIcon(s.nextBonus, s.gameType), s.nextBonus);
        panel = win;
        break;
      }
      case Scene::QUESTION:
        panel = root_.Add(std::make_unique<CExitRollOut>(backdrop, s.preset, 0));
        break;
      case Scene::NAME:
        panel = root_.Add(std::make_unique<CEnterYourNameRollOut>(backdrop));
        break;
      case Scene::ERROR:
        panel = root_.Add(std::make_unique<CErrorRollOut>(backdrop, s.preset));
        break;
    }
    ASSERT_NE(panel, nullptr);
    panel->Open();
    // At most 200 steps of 25 are run, so a panel that never opens fails the check below and does
    // not hang the test.
    for (int step = 0; step < 200 && !panel->FullyOpen(); step++) root_.Update(25);
    ASSERT_TRUE(panel->FullyOpen()) << "its height minus 20, halved, is no multiple of its speed";
    // The text is typed after the panel has opened, so the picture shows a filled name field.
    if (s.kind == Scene::NAME) {
      for (unsigned char c : std::string("Mei Lin")) root_.OnChar(c, 0);
    }
  }

  GameState game_;
};

TEST_P(PanelGallery, MatchesItsReviewedPicture) {
  const Scene& s = GetParam();
  Build(s);
  // Black is laid down first, so no earlier contents of the target can slip into the comparison.
  grFillRect(0, 0, 640, 480, 0xFF000000);
  root_.Draw();
  // The pixels are read directly below, so the sprite is locked before its pointer is taken.
  grLock(screen_.get());
  const int w = screen_->width, h = screen_->height, pitch = screen_->pitch;
  const uint16_t* pixels = screen_->pixels;
  // In this mode the picture is written and the test ends without comparing anything.
  if (UpdatingGoldens()) {
    std::filesystem::create_directories(std::filesystem::path(GoldenPath(s.picture)).parent_path());
    ASSERT_TRUE(plat::WritePngRgb565(GoldenPath(s.picture), pixels, w, h, pitch));
    return;
  }
  std::vector<uint16_t> want;
  int gw = 0, gh = 0;
  const bool read =
      testsupport::DecodePng(testsupport::ReadBytes(GoldenPath(s.picture)), gw, gh, want);
  // The value -1 means that no comparison was possible, because the golden is unreadable or has
  // another size. It is not 0, so the test fails and -1 shows up in the message.
  int differing = -1;
  if (read && gw == w && gh == h) {
    differing = 0;
    for (int y = 0; y < h; y++) {
      for (int x = 0; x < w; x++) {
        // The pitch is in bytes, so half of it is the row step in 16-bit pixels. The decoded
        // picture has no padding and steps by its width. Each unequal pair adds 1.
        differing += pixels[size_t(y) * (pitch / 2) + x] != want[size_t(y) * w + x];
      }
    }
  }
  if (differing == 0) return;
  // The differing picture goes to the build tree, so the golden in the source tree is left alone.
  const std::string actual = (std::filesystem::path(TEAHOUSE_BINARY_DIR) / "tests/content" /
                              (std::string(s.picture) + ".actual.png"))
                                 .string();
  plat::WritePngRgb565(actual, pixels, w, h, pitch);
  ADD_FAILURE() << s.picture << " differs from " << GoldenPath(s.picture)
                << (read ? "" : " (missing or unreadable)") << " in " << differing
                << " pixels; see " << actual
                << ". When the panels or their art changed on purpose, run "
                   "tests/content/regen_golden.sh and look at every new picture.";
}

// Makes one test for each row, with a name ending in the picture, such as
// MatchesItsReviewedPicture/go_bonus. The fixture turns that slash into an underscore for its
// folder name.
INSTANTIATE_TEST_SUITE_P(Presets, PanelGallery, ::testing::ValuesIn(kScenes),
                         [](const ::testing::TestParamInfo<Scene>& info) {
                           return std::string(info.param.picture);
                         });

}  // namespace
