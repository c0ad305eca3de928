#include "app/level_start.h"

#include "content/resources.h"
#include "game/game.h"
#include "game/session.h"
#include "gfx/draw.h"
#include "ui/wnd.h"

namespace {

class LevelStartScreen : public UIWnd {
 public:
  LevelStartScreen(int level, int type, int difficulty)
      : level_(level), type_(type), difficulty_(difficulty) {}

  int Update(int) override {
    // The screen is made before the resource set and the fonts are loaded.
    if (!Resources().loaded || !UIGetGlobals().menuFont || !parent) return 1;
    PlayerRecord record;
    record.currentLevel = record.highestLevel = level_;
    BeginGame(type_, difficulty_, record);
    UIWnd* root = parent;
    root->RemoveChild(this);  // this screen is gone from here on
    root->AddChild(CreateGame());
    return 1;
  }

  int Draw() override {
    grFillRect(0, 0, 640, 480, 0xFF1E2A24);
    return 1;
  }

 private:
  int level_, type_, difficulty_;
};

}  // namespace

std::unique_ptr<UIWnd> MakeLevelStartScreen(int level, int gameType, int difficulty) {
  return std::make_unique<LevelStartScreen>(level, gameType, difficulty);
}
