/*
 * Runs one level on screen: the constructor builds it from the session, and key, mouse, update and
 * draw calls are passed to the rules' free functions. The rules answer through the nested Events
 * object, which turns their reports into sounds, texts, panels and pointer pictures. The game
 * state lives in the session rather than in the window, so two screens in turn work on the same
 * state. Requests that would destroy this window are parked in pending_ and carried out as the
 * final step of Update.
 */
#include "game/game.h"

#include <cstring>

#include "base/codes.h"
#include "base/log.h"
#include "base/timer.h"
#include "content/effects_draw.h"
#include "content/resources.h"
#include "content/tutorial.h"
#include "game/board_draw.h"
#include "game/driver.h"
#include "game/panels.h"
#include "game/rules.h"
#include "game/screen_hooks.h"
#include "game/session.h"
#include "gfx/draw.h"
#include "gfx/font.h"
#include "gfx/sprite.h"
#include "res/ini.h"
#include "res/name.h"
#include "snd/sound.h"

namespace {

Game* g_current = nullptr;
GameScreenHooks g_hooks;

constexpr uint32_t kNoBackground = 0xFF1E2A24;  // deep tea green where a picture is missing

CSoundDX* GameSoundHandle(const char* name) {
  for (int i = 0; i < kGameSounds; ++i)
    if (NameEquals(kGameSoundNames[i], name)) return Resources().sound[i].get();
  return nullptr;
}

void SetPointer(int picture) {
  if (g_hooks.setCursor) g_hooks.setCursor(picture);
}

// A child takes its parent's font on being added; the root and the game screen have none of
// their own, so a window without one gets the menu font, as a child made from a layout does.
UIWnd* AddWithMenuFont(UIWnd& parent, std::unique_ptr<UIWnd> child) {
  UIWnd* added = parent.AddChild(std::move(child));
  if (added && !added->font) added->SetFont(UIGetGlobals().menuFont.get());
  return added;
}

}  // namespace

GameScreenHooks& GetGameScreenHooks() {
  return g_hooks;
}
void ResetGameScreenHooks() {
  g_hooks = GameScreenHooks{};
}

void PlayGameSound(const char* name) {
  // A name without a handle in the resource set falls through to SoundPlayOnce, which works from
  // the name alone.
  if (CSoundDX* sound = GameSoundHandle(name)) {
    // The warnings are asked for at every step while they apply: they must go on looping,
    // not start over 40 times a second.
    if (!sound->loop || !SoundIsPlaying(sound)) {
      SoundStop(sound);
      SoundPlay(sound, -1);
    }
  } else {
    SoundPlayOnce(name, 0);
  }
  // The hook hears of each request, including one that left a looping sound running.
  if (g_hooks.onSound) g_hooks.onSound(name, true);
}

void StopGameSound(const char* name) {
  SoundStop(GameSoundHandle(name));
  if (g_hooks.onSound) g_hooks.onSound(name, false);
}

// ---- Events of the rules ------------------------------------------------------------------

class Game::Events : public GameEvents {
 public:
  // Only the reference may be kept here: the object is made in Game's initialiser list, before
  // members such as background_ are constructed.
  explicit Events(Game& game) : game_(game) {}

  void PlaySound(const char* name) override { PlayGameSound(name); }
  void StopSound(const char* name) override { StopGameSound(name); }
  void StopMusic() override { ::StopMusic(); }
  void ShowComboText(int x, int y, int kind) override { game_.combos.Show(x, y, kind); }
  void ShowScorePopup(int x, int y, int points) override { game_.popups.Show(x, y, points); }
  void SetCursor(int picture) override { SetPointer(picture); }
  void UpdateTimeDisplay(int seconds, int ms) override {
    game_.timeDisplay.seconds = seconds;
    game_.timeDisplay.Update(ms);
  }
  void SetTimeTickPeriod(int ms) override { game_.timeDisplay.tickPeriod = ms; }
  void OpenGoPanel() override {
    // The raw pointer is taken first because AddPanel moves the panel out and leaves goPanel_
    // empty; GoPanelClosed needs it later.
    game_.goPanelAdded_ = game_.goPanel_.get();
    game_.AddPanel(game_.goPanel_);
    OpenLevelPanel(game_.goPanelAdded_, game_.State());
  }
  bool GoPanelClosed() override { return LevelPanelClosed(game_.goPanelAdded_); }
  void BakeBoardFrame() override { game_.BakeBoardFrame(); }
  void ShowTutorial() override {
    // tutorialToAdd_ is filled for level 1 and emptied by the move below, so on other levels, or
    // on a second call, nothing happens.
    if (!game_.tutorialToAdd_) return;
    game_.tutorial_ = game_.Add(std::move(game_.tutorialToAdd_));
  }
  void HideTutorial() override {
    if (game_.tutorial_) game_.tutorial_->visible = false;
  }
  void LevelEnded(int outcome, bool) override { game_.EndLevel(outcome); }
  bool LoadBackground(const char* path) override { return game_.LoadBackground(path); }

 private:
  Game& game_;
};

// ---- Construction -------------------------------------------------------------------------

Game::Game() : events_(std::make_unique<Events>(*this)) {
  g_current = this;
  SetName("game");
  GameSession& session = Session();
  GameState& g = session.state;
  const GameResources& r = Resources();
  // Sizes come from the loaded pictures; a missing picture, or one without pixels, leaves the
  // value already in the state.
  if (r.levelBar.get() && r.levelBar.get()->hasPixels())
    g.levelBar.height = r.levelBar.get()->height;
  if (r.fieldBroom.get() && r.fieldBroom.get()->hasPixels()) {
    g.broomIconWidth = r.fieldBroom.get()->width;
    g.broomIconHeight = r.fieldBroom.get()->height;
  }
  // A session seed of 0 or more is used as given, so 7 always starts the level from seed 7; a
  // negative one means the running clock supplies the seed.
  const uint32_t seed = static_cast<uint32_t>(
      session.seed >= 0 ? session.seed : static_cast<int64_t>(TimerTotalMs()));
  popups.Clear();
  combos.Reset();
  if (!StartLevel(g, *events_, SessionLevelSet(), session.area, seed)) {
    // A board of holes is no level: say so and offer the way back instead.
    loadFailed_ = true;
    LogPrint("WARNING: level %d of %s could not be loaded; the game goes back to the menu\n",
             g.record.currentLevel, SessionLevelSet().iniPath);
  }
  // Comes after StartLevel, since the panels are made from the state of the level, and before the
  // rules can ask for the go panel, which OpenGoPanel moves out of goPanel_.
  BuildPanels();
  exitButton_ = CreateChildFromIni(kGameLayout, "exit", UISTATE_NORMAL, -1);
  // The screen works without the button: exitButton_ then stays null, and its users test for that.
  if (!exitButton_) LogPrint("WARNING: %s has no \"exit\" button to build\n", kGameLayout);
  scoreDisplay.value = g.record.totalScore;
  scoreDisplay.x = r.scores.x;
  scoreDisplay.y = r.scores.y;
  // The count is the size of the destination, so scoresText must be at least as large as the
  // label; the same goes for arcadeText below.
  std::memcpy(scoreDisplay.label, r.scoresText, sizeof scoreDisplay.label);
  timeDisplay.x = r.timer.x;
  timeDisplay.y = r.timer.y;
  // Tests the number the loader settled on, so a level that fell back to level 1 gets the tutorial
  // too. It waits outside the window tree until ShowTutorial.
  if (g.levelNumber == 1) tutorialToAdd_ = std::make_unique<CTutorial>(130, 90, 300, 50);
  if (g.IsTimedLevel()) std::memcpy(timeDisplay.label, r.arcadeText, sizeof timeDisplay.label);
  timeDisplay.seconds = 0;
  timeDisplay.tickPeriod = 25;
  timeDisplay.paused = false;
  // Without a volume hook the music plays; with one, a volume of 0 keeps it from being started.
  if (!g_hooks.musicVolume || g_hooks.musicVolume() > 0)
    PlayMusic(IniGetString("data/sounds/snd.ini", "gameplay", "name"));
}

void Game::BuildPanels() {
  GameState& g = State();
  goPanel_ = MakeLevelPanel(PANEL_GO, g);
  defeatPanel_ = MakeLevelPanel(PANEL_DEFEAT, g);
  winPanel_ = MakeLevelPanel(PANEL_WIN, g);
}

// Leaves the caller's pointer empty, so whoever needs the panel afterwards must take its raw
// pointer before the call.
void Game::AddPanel(std::unique_ptr<UIWnd>& panel) {
  AddWithMenuFont(*this, std::move(panel));
}

Game::~Game() {
  // The warnings loop: they must not outlive the level they warn about.
  StopGameSound("no_time1");
  StopGameSound("no_time2");
  // The state is shared through the session, so this screen must be gone before the next one is
  // built; otherwise this reset would wipe the new level.
  ResetGameState(State());
  // If a newer screen has already registered itself, its pointer is kept.
  if (g_current == this) g_current = nullptr;
}

std::unique_ptr<Game> CreateGame() {
  ResetGameState(Session().state);
  return std::make_unique<Game>();
}

Game* CurrentGame() {
  return g_current;
}

GameState& Game::State() {
  return Session().state;
}
const GameState& Game::State() const {
  return Session().state;
}

// ---- Background ---------------------------------------------------------------------------

bool Game::LoadBackground(const char* path) {
  // A new picture has no frame on it yet, so BakeBoardFrame must be allowed to run again.
  baked_ = false;
  background_ = LoadSprite(path, nullptr);
  if (!background_ || !background_->hasPixels()) {
    // A missing picture is no reason to refuse the level: it is played on a plain ground.
    LogPrint("WARNING: level background %s could not be loaded\n", path);
    background_.reset();
  }
  return true;
}

void Game::BakeBoardFrame() {
  if (baked_) return;
  // Set before the copy is made: if that fails, the old background stays and no further attempt
  // follows until another picture is loaded.
  baked_ = true;
  const int w = background_ ? background_->width : 640;
  const int h = background_ ? background_->height : 480;
  // Baked into a copy: the shared picture stays clean for the next level drawn on it.
  SpriteRef copy = CreateSprite(w, h, "");
  if (!copy || !copy->hasPixels()) return;
  // The draw target is global to the drawing code; without putting the old one back, later drawing
  // would land in the copy.
  Sprite* target = grGetTarget();
  grSetTarget(copy.get());
  if (background_) {
    grDraw(0, 0, background_.get(), 0);
  } else {
    grFillRect(0, 0, w, h, kNoBackground);
  }
  DrawBoardFrame(State().board, Resources());
  grSetTarget(target);
  background_ = std::move(copy);
}

// ---- Commands -----------------------------------------------------------------------------

void Game::Command(int code) {
  GameState& g = State();
  switch (code) {
    case 0:
    case 1:
    case 6:
      // These codes replace the window, so they wait for the end of Update. There is one slot: a
      // later code overwrites an earlier one.
      pending_ = code;
      break;
    default:
      if (loadFailed_) break;
      GameCommand(g, code);
      // Losing or winning at once skips the rest of the fade-in: the frame is baked now.
      if (g.boardReady) BakeBoardFrame();
      break;
  }
}

void Game::SkipLevel() {
  PlayerRecord& rec = State().record;
  // On the last level the number stays and the same level is rebuilt. Before it, level 4 with
  // highest 9 becomes 5 and 9, while 4 with highest 4 becomes 5 and 5.
  if (rec.currentLevel < kLastLevel) ++rec.currentLevel;
  if (rec.highestLevel < rec.currentLevel) rec.highestLevel = rec.currentLevel;
  pending_ = 0;
}

void Game::EndLevel(int outcome) {
  StopGameSound("no_time1");
  StopGameSound("no_time2");
  if (exitButton_) {
    RemoveChild(exitButton_);
    // OnMouseMove tests this pointer, so it must not go on naming a child that has been removed.
    exitButton_ = nullptr;
  }
  // Any outcome other than OUTCOME_WIN brings up the defeat panel.
  std::unique_ptr<UIWnd>& panel = outcome == OUTCOME_WIN ? winPanel_ : defeatPanel_;
  openPanel_ = panel.get();
  AddPanel(panel);
  OpenLevelPanel(openPanel_, State());
}

void Game::PlayNextLevel(int levelScore) {
  GameState& g = State();
  const int result = AdvanceLevel(g, levelScore);
  if (result == ADVANCE_STAY) return;
  // Stored now, while the state still holds the result: the pending command destroys this screen,
  // and its destructor resets the state.
  if (g_hooks.storeRecord) g_hooks.storeRecord(g.record, g.gameType, g.difficulty);
  // Code 7 is set only here; RunPending shows the score table for it, or the main menu if there is
  // no table.
  pending_ = result == ADVANCE_SCORE_TABLE ? 7 : 0;
}

int Game::OnCommand(UIWnd* source) {
  if (!source) return 0;
  const GameState& g = State();
  // Once the level has ended, both names go to the base menu like any other command.
  if ((NameEquals(source->name, "escape") || NameEquals(source->name, "exit")) && !g.levelEnded) {
    SetPointer(CURSOR_NORMAL);
    if (g_hooks.gameMenu && parent) {
      // The menu becomes a sibling of this screen, not its child, which is why a parent is
      // required; without one, or without the hook, the screen leaves for the main menu instead.
      AddWithMenuFont(*parent, g_hooks.gameMenu());
    } else {
      pending_ = 6;
    }
    return 1;
  }
  return UIBaseMenu::OnCommand(source);
}

void Game::RunPending() {
  // Root and code are copied to locals because the removal loop destroys this object; nothing
  // after that loop may touch a member.
  UIWnd* root = parent;
  const int code = pending_;
  // Cleared before the parent test, so a command given to a screen without a parent is dropped
  // rather than tried again.
  pending_ = -1;
  if (!root) return;
  std::unique_ptr<UIWnd> next;
  if (code == 7) next = g_hooks.scoreTable ? g_hooks.scoreTable() : nullptr;
  if ((code == 6 || (code == 7 && !next)) && g_hooks.mainMenu) next = g_hooks.mainMenu();
  // Every screen goes, this one among them; the state is reset by its destructor.
  while (root->ChildCount() > 0) root->RemoveChild(root->Child(0));
  // Built only after the loop, because the old screen's destructor resets the very state the new
  // one fills. Menus can be made earlier.
  if (code == 0 || code == 1) next = CreateGame();
  if (next) AddWithMenuFont(*root, std::move(next));
}

// ---- Input --------------------------------------------------------------------------------

int Game::OnKeyDown(int key, int32_t param) {
  if (loadFailed_) {
    // While the clock still stands at 0 the key is swallowed; after that, any key asks for the
    // main menu.
    if (time > 0) pending_ = 6;
    return 1;
  }
  // The rules see the key first, and the base menu gets it only when they return true.
  if (::OnKeyDown(State(), *events_, key, UIPosX(param), UIPosY(param)))
    return UIBaseMenu::OnKeyDown(key, param);
  return 1;
}

int Game::OnKeyUp(int key, int32_t param) {
  GameState& g = State();
  if (loadFailed_) return 1;
  // Worked out before the rules handle the key, since they may change the state; the answer must
  // fit the moment the key came up. Before play begins only Escape and the left button get
  // through.
  const bool reaches = g.PlayBegun() || key == kKeyEscape || key == kKeyLeftButton;
  ::OnKeyUp(g, key);
  if (!reaches) return 1;
  // The arrows and Home/End belong to the board: walking the focus with them would put it
  // on the exit button, and the next Enter meant for a piece would press it.
  if (!g.levelEnded && ((key >= kKeyEnd && key <= kKeyDown))) return 1;
  return UIBaseMenu::OnKeyUp(key, param);
}

int Game::OnMouseMove(int buttons, int32_t pos) {
  GameState& g = State();
  if (loadFailed_ || g.levelEnded) return UIBaseMenu::OnMouseMove(buttons, pos);
  const int x = UIPosX(pos), y = UIPosY(pos);
  // The tested point lies 4 pixels right of the pointer: with the pointer at x 97 the button is
  // asked about 101, so the highlight drops just before the right edge is reached.
  if (exitButton_ && !exitButton_->HitTest(x + 4, y) && exitButton_->state != UISTATE_NORMAL)
    exitButton_->SetState(UISTATE_NORMAL);
  if (g.PlayBegun()) {
    // A copy, not a reference: the rules update lastHovered, and the comparison below detects a
    // move to another cell, which also takes the highlight off the button.
    const CellPos before = g.lastHovered;
    ::OnMouseMove(g, *events_, x, y);
    if (!(g.lastHovered == before) && exitButton_ && exitButton_->state != UISTATE_NORMAL)
      exitButton_->SetState(UISTATE_NORMAL);
  } else {
    g.tipClock = 0;
  }
  return UIBaseMenu::OnMouseMove(buttons, pos);
}

// ---- Update -------------------------------------------------------------------------------

int Game::Update(int ms) {
  if (loadFailed_) {
    UIBaseMenu::Update(ms);
  } else {
    GameState& g = State();
    // Texts advance before the rules run, so one created in this step gets its first advance in
    // the next.
    if (g.boardReady) {
      combos.Update();
      popups.Update();
    }
    if (::Update(g, *events_, ms))
      UIBaseMenu::Update(ms);
    else
      time += ms;
    scoreDisplay.value = g.shownScore;
  }
  if (pending_ >= 0) RunPending();  // this screen is gone afterwards
  return 1;
}

// ---- Drawing ------------------------------------------------------------------------------

void Game::DrawHud() {
  const GameState& g = State();
  const GameResources& r = Resources();
  Font* font = hud_.menu.get();
  DrawLevelNumber(font, r.levelnum, r.levelnumText, g.levelNumber);
  if (g.IsTimedLevel()) {
    timeDisplay.Draw(font);
  } else {
    DrawMovesLeft(font, r.timer, r.puzzleText, g.levelCounter);
  }
  scoreDisplay.Draw(font);
  DrawLevelBar(g.levelBar, r.bar.x, r.bar.y, r.levelBar.get(), hud_.barGlow.get());
}

void Game::DrawLoadFailed() {
  grFillRect(0, 0, 640, 480, kNoBackground);
  grTextW(hud_.menu.get(), 320, 230, IniGetText(kGameLayout, "messages", "load_failed"), 1, 0, 0);
  grTextW(hud_.menu.get(), 320, 260, IniGetText(kGameLayout, "messages", "back"), 1, 0, 0);
}

int Game::Draw() {
  if (loadFailed_) {
    DrawLoadFailed();
    DrawChildren();
    return 1;
  }
  GameState& g = State();
  const GameResources& r = Resources();
  if (background_) {
    grDraw(0, 0, background_.get(), 0);
  } else {
    grFillRect(0, 0, 640, 480, kNoBackground);
  }
  DrawHud();
  // Until the board is ready it is drawn as it fades in; afterwards the frame is part of the baked
  // background, and only particles and cell backgrounds are added.
  if (!g.boardReady) {
    DrawFadingBoard(g.board, r);
  } else {
    DrawSeasonParticles(g.effects.season, r.effects);
    DrawCellBackgrounds(g.board, r);
  }
  if (g.broomAddShowing) DrawBroomEarned(g, r);
  if (g.tipShowing) DrawTip(g, r);
  DrawPieces(g, r);
  if (g.broomArmed) SetPointer(CURSOR_BROOM);
  DrawBroomCounter(r, g.brooms);
  if (g.goDone && g.introDone) {
    // Comes after the broom pointer is set, so in a frame where DrawCursor returns true the normal
    // pointer wins.
    if (!g.levelEnded && DrawCursor(g, r)) SetPointer(CURSOR_NORMAL);
    if (g.removing) DrawRemovalFlashes(g, r);
    if (g.boardReady) DrawSparkles(g.effects.sparkles, r.effects);
    DrawLockBreaks(g.effects.lockBreaks, r.effects);
    DrawBreakups(g.effects.breakups, r.effects);
    popups.Draw(hud_.digits.get());
    combos.Draw(hud_.combo.get(), r.comboText);
  }
  // Children come after the board and its effects, so panels and buttons cover them.
  DrawChildren();
  // Called after all the drawing, so whatever it changes in the state shows from the next frame
  // on.
  DrawnFrame(g);
  return 1;
}
