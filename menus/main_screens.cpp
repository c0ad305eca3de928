// The loading screen, the main menu, the pause menu and the closing screen.
#include <algorithm>

#include "content/resources.h"
#include "gfx/draw.h"
#include "gfx/font.h"
#include "menus/menu_draw.h"
#include "menus/profiles.h"
#include "menus/screens.h"
#include "res/name.h"
#include "snd/sound.h"
#include "ui/widgets.h"

namespace {

constexpr const char* kFirstFile = "data/first.ini";
constexpr const char* kMainFile = "data/main.ini";
constexpr const char* kGameMenuFile = "data/gamemenu.ini";
constexpr const char* kLastFile = "data/last.ini";
constexpr const char* kExitPreset = "data/roll/presets/exit.ini";
constexpr const char* kAbortPreset = "data/roll/presets/abort.ini";

}  // namespace

// ---- Loading screen ---------------------------------------------------------------------------

UIFirstMenu::UIFirstMenu() {
  Load(kFirstFile, "main");
  loadingBar = CreateChildFromIni(kFirstFile, "loading", 1, -1);
  gatesSprite = LoadSprite("data/menu/gates.jpg", "data/menu/_gates.tga");
  grSetAnimation(gatesSprite.get(), 1005, 11);
  logoSprite = LoadSprite("data/menu/mlogo.jpg", "data/menu/_mlogo.tga");
  StartMenuMusic();
}

// Runs three stages in turn: the bar follows the loading, the gates play, then the screen darkens.
// Each stage returns before the next begins. At 4 a call, a fade from 0 needs 64 calls to pass
// 255, and then the main menu takes over.
int UIFirstMenu::Update(int) {
  // Neither the screen's time nor its children advance: the bar shows the loading alone.
  const float progress = MenuScreens().loadingProgress;
  if (loadingBar) {
    // The bar never moves backwards, even if progress does.
    if (loadingBar->GetValue() < progress) loadingBar->SetValue(progress);
    if (loadingBar->GetValue() >= 1.0f) loadingBar->SetValue(1.0f);
  }
  // An exact comparison: whoever reports progress must end on precisely 1.0, or the screen stays
  // in this stage.
  if (progress != 1.0f) return 1;
  if (gatesTime != 1001) {
    gatesTime += 20;
    // 1001 marks the gates as finished; landing on it exactly is what lets later calls go on to
    // the fade.
    if (gatesTime >= 1000) gatesTime = 1001;
    return 1;
  }
  fade += 4;
  if (fade >= 255) CloseScreen(this, std::make_unique<UIMainMenu>());
  return 1;
}

int UIFirstMenu::Draw() {
  UIWndSprite::Draw();
  if (gatesSprite) grDraw(164, 108, gatesSprite.get(), gatesTime);
  if (logoSprite) grDraw(133, 97, logoSprite.get(), 0);
  if (MenuScreens().loadingProgress == 1.0f) DarkenScreen(fade);
  return 1;
}

int UIFirstMenu::OnMouseMove(int, int32_t) {
  return 1;  // no hover focus on the loading screen
}

// ---- Main menu ------------------------------------------------------------------------------

UIMainMenu::UIMainMenu() {
  welcomeFont = LoadFont("data/welcome_font.tga", "data/_welcome_font.tga");
  gameFont = LoadFont("data/game_font_n.tga");
  Load(kMainFile, "main");
  static constexpr struct {
    const char* section;
    int state;
  } kChildren[] = {{"start", 1},  {"gametype", 1}, {"difficulty", 1}, {"options", 1},
                   {"score", 1},  {"help", 1},     {"exit", 1},       {"imgplayer", 0},
                   {"player", 1}, {"logo", 0},     {"cexit", 0}};
  for (const auto& c : kChildren) CreateChildFromIni(kMainFile, c.section, c.state, -1);
  const UserInfo& u = User();
  // The switches show the stored choice before any command arrives, as OnCommand copies their
  // focus back into the user record.
  SetSwitchItem(FindChild("gametype"), u.gameType);
  SetSwitchItem(FindChild("difficulty"), u.difficulty);
  SetFocus(IndexOfChild("start"), 0);
  UpdateWelcomeText();
  StartMenuMusic();
}

int UIMainMenu::Update(int ms) {
  int& fadeLeft = MenuScreens().mainMenuFade;
  // The count includes the MAIN section, so 1 or less means no player yet. The test comes before
  // the step down, so the panel opens on the update after the fade reached 0.
  if (fadeLeft == 0 && ProfileCount() <= 1) OpenNamePanel(this);
  if (fadeLeft != 0) fadeLeft = std::max(fadeLeft - 4, 0);
  UIBaseMenu::Update(ms);
  return 1;
}

int UIMainMenu::Draw() {
  UIWndSprite::Draw();
  DarkenScreen(MenuScreens().mainMenuFade);
  DrawGreeting(welcomeFont.get());
  if (gameFont) grText(gameFont.get(), 420, 425, "v1.1", 0, 0, 0);
  return 1;
}

int UIMainMenu::OnCommand(UIWnd* source) {
  // Any command ends the fade at once, even one that is then ignored.
  MenuScreens().mainMenuFade = 0;
  if (ProfileCount() <= 1) return 1;  // nothing before the first player exists
  UserInfo& u = User();
  if (IsNamed(source, "escape")) {
    PlayCommandSound();
    OpenConfirmPanel(this, kExitPreset, 0);
  } else if (IsNamed(source, "exit")) {
    OpenConfirmPanel(this, kExitPreset, 0);
  } else if (IsNamed(source, "start")) {
    const Progress& p = u.Record();
    // MakeGameScreen reads the run's fields from User(), so the record of the chosen type and
    // difficulty is copied there first. A top map above 1 leads to the resume menu; otherwise a
    // game starts directly, and if none can be made this menu stays open.
    u.currentLevel = u.highestLevel = p.topMap;
    u.brooms = p.broomCount;
    u.totalScore = p.scores;
    if (p.topMap > 1) return CloseScreen(this, std::make_unique<UIResumeMenu>());
    if (std::unique_ptr<UIWnd> game = MakeGameScreen()) return CloseScreen(this, std::move(game));
  } else if (IsNamed(source, "gametype")) {
    u.gameType = source->focus;
    return 0;
  } else if (IsNamed(source, "difficulty")) {
    u.difficulty = source->focus;
    return 0;
  } else if (IsNamed(source, "options")) {
    OpenOnTop(std::make_unique<UIOptionsMenu>());
  } else if (IsNamed(source, "score")) {
    OpenOnTop(OpenScores(-1, false));
  } else if (IsNamed(source, "player")) {
    OpenOnTop(std::make_unique<UIPlayerMenu>());
  } else if (IsNamed(source, "help")) {
    OpenOnTop(OpenHelp(0));
  } else {
    return 0;
  }
  return 1;
}

// ---- Pause menu -----------------------------------------------------------------------------

UIGameMenu::UIGameMenu() {
  Load(kGameMenuFile, "main");
  CreateChildFromIni(kGameMenuFile, "logo", 0, -1);
  for (const char* section : {"resume", "abort", "options", "score", "help", "exit"})
    CreateChildFromIni(kGameMenuFile, section, 1, -1);
  SetFocus(IndexOfChild("resume"), 0);
}

// Resume, like escape, closes this menu with no successor. The other commands handled here open
// something on top and leave the menu in place.
int UIGameMenu::OnCommand(UIWnd* source) {
  if (IsNamed(source, "resume") || IsNamed(source, "escape")) {
    PlayCommandSound();
    return CloseScreen(this, nullptr);
  }
  if (IsNamed(source, "exit")) {
    PlayCommandSound();
    OpenConfirmPanel(this, kExitPreset, 0);
  } else if (IsNamed(source, "abort")) {
    OpenConfirmPanel(this, kAbortPreset, 1);
  } else if (IsNamed(source, "score")) {
    OpenOnTop(OpenScores(-1, false));
  } else if (IsNamed(source, "options")) {
    OpenOnTop(std::make_unique<UIOptionsMenu>());
  } else if (IsNamed(source, "help")) {
    OpenOnTop(OpenHelp(0));
  } else {
    return UIBaseMenu::OnCommand(source);
  }
  return 1;
}

// ---- Closing screen -------------------------------------------------------------------------

UILastMenu::UILastMenu() {
  Load(kLastFile, "main");
  // Remembered so that Draw can put it back if font is replaced later.
  layoutFont = font;
  StopMusic();
}

// Takes the fade down by 4 a call, then counts 25 ms a call whatever ms says. Once kShowMs is
// reached it asks for no further screen and returns before the base update runs.
int UILastMenu::Update(int ms) {
  if (fade != 0) {
    fade = std::max(fade - 4, 0);
  } else {
    timer += 25;
    if (timer >= kShowMs) return ShowScreen(nullptr);
  }
  UIBaseMenu::Update(ms);
  return 1;
}

int UILastMenu::Draw() {
  if (font != layoutFont) font = layoutFont;
  UIWndSprite::Draw();
  // A fade above 255 holds the screen fully black until it has counted down.
  DarkenScreen(std::min(fade, 255));
  return 1;
}

// Any key skips the rest: with the fade gone and the timer full, the next Update ends the screen.
int UILastMenu::OnKeyDown(int key, int32_t param) {
  fade = 0;
  timer = kShowMs;
  return UIBaseMenu::OnKeyDown(key, param);
}
