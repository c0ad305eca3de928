// The options screen and the level-resume screen.
#include <cmath>
#include <memory>

#include "content/resources.h"
#include "game/board.h"
#include "gfx/display.h"
#include "gfx/draw.h"
#include "menus/menu_draw.h"
#include "menus/menu_hooks.h"
#include "menus/profiles.h"
#include "menus/screens.h"
#include "res/ini.h"
#include "res/name.h"
#include "snd/sound.h"
#include "ui/widgets.h"

namespace {

constexpr const char* kOptionsFile = "data/options.ini";

// A missing slider reads as 0, which "ok" would then store as the volume.
float SliderValue(UIWnd* menu, const char* name) {
  UIWnd* w = menu->FindChild(name);
  return w ? w->GetValue() : 0.0f;
}

// A volume label shows tenths: 0 .. 10.
void ShowVolume(UIWnd* menu, const char* label, float value) {
  // Rounds to the nearest tenth: 0.66 shows 7, where plain truncation would show 6.
  if (UIWnd* w = menu->FindChild(label)) w->SetTextF("%d", int(std::lround(value * 10.0f)));
}

// The sprite is chosen from the record, so u.bubbles must be set before this is called.
void SetCursorForStyle() {
  if (GetMenuHooks().setCursor) {
    if (Sprite* cursor = PlayerCursorSprite()) GetMenuHooks().setCursor(cursor);
  }
}

bool MusicPlaying() {
  CSoundDX* music = CurrentMusic();
  return music && SoundIsPlaying(music);
}

void ShowText(UIWnd* menu, const char* name, int value) {
  if (UIWnd* w = menu->FindChild(name)) w->SetTextF("%d", value);
}

}  // namespace

// ---- Options --------------------------------------------------------------------------------

UIOptionsMenu::UIOptionsMenu() {
  Load(kOptionsFile, "main");
  // State 1 goes to the children whose commands OnCommand handles, 0 to labels and pictures.
  static constexpr struct {
    const char* section;
    int state;
  } kChildren[] = {{"logo", 0},      {"spot", 0},     {"strscrmode", 0}, {"scrmode", 1},
                   {"strbubles", 0}, {"bubbles", 1},  {"strsound", 0},   {"varsound", 0},
                   {"sound", 1},     {"strmusic", 0}, {"varmusic", 0},   {"music", 1},
                   {"ok", 1}};
  for (const auto& c : kChildren) CreateChildFromIni(kOptionsFile, c.section, c.state, -1);
  UserInfo& u = User();
  previewY = IniGetInt(kOptionsFile, "bubbles", "y") - 3;
  savedBubbles = u.bubbles;
  SetPreview(u.bubbles);
  // The switch lists the styles in reverse: item 0 is style 2 and item 1 is style 1. OnCommand
  // maps them back the same way.
  SetSwitchItem(FindChild("bubbles"), u.bubbles == 2 ? 0 : 1);
  if (UIWnd* sound = FindChild("sound")) {
    sound->SetValue(u.soundVolume);
    ShowVolume(this, "varsound", sound->GetValue());
  }
  if (UIWnd* music = FindChild("music")) {
    music->SetValue(u.musicVolume);
    ShowVolume(this, "varmusic", music->GetValue());
  }
  SetFocus(IndexOfChild("scrmode"), 0);
  // Taken from the display rather than the record, since the command line may have chosen a
  // different mode for this run.
  savedScreenMode = grGetFullScreen() & 1;
  if (UIWnd* mode = FindChild("scrmode")) mode->SetFocus(savedScreenMode, 0);
  // Kept for "escape", which must undo what the controls apply while the screen is open.
  savedSound = u.soundVolume;
  savedMusic = u.musicVolume;
  savedMusicPlaying = MusicPlaying();
}

void UIOptionsMenu::SetPreview(int bubbles) {
  static constexpr int kPieces[5] = {PIECE_LAMP, PIECE_TEA, PIECE_PEARL, PIECE_SCROLL, PIECE_FAN};
  for (int i = 0; i < 5; ++i) {
    // Style 1 uses set 0 and style 2 uses set 1. Any other value clears the pointers, and Draw
    // skips null ones.
    preview[i] = (bubbles == 1 || bubbles == 2)
                     ? Resources().pieceStyle[bubbles - 1][kPieces[i]].get()
                     : nullptr;
  }
}

int UIOptionsMenu::Draw() {
  // The background goes first so that the preview pieces lie on top of it.
  UIWndSprite::Draw();
  static constexpr int kX[5] = {228, 263, 298, 333, 369};
  for (int i = 0; i < 5; ++i)
    if (preview[i]) grDraw(kX[i], previewY, preview[i], 0);
  return 1;
}

void UIOptionsMenu::OnFocusChange() {
  // All four label groups are passed on each focus change, so the group that lost the focus is
  // updated together with the one that gained it.
  UIBaseMenu::OnFocusChange();
  UIWnd* f = Focused();
  static const char* const kSound[] = {"strsound", "varsound"};
  static const char* const kMusic[] = {"strmusic", "varmusic"};
  static const char* const kBubbles[] = {"strbubles"};
  static const char* const kMode[] = {"strscrmode"};
  Highlight(this, kSound, 2, IsNamed(f, "sound"));
  Highlight(this, kMusic, 2, IsNamed(f, "music"));
  Highlight(this, kBubbles, 1, IsNamed(f, "bubbles"));
  Highlight(this, kMode, 1, IsNamed(f, "scrmode"));
}

// Controls take effect at once as a preview. The style goes straight into the record, while
// volumes and screen mode reach it only on "ok". Commands that do not return here also pass on to
// the base class.
int UIOptionsMenu::OnCommand(UIWnd* source) {
  UserInfo& u = User();
  if (IsNamed(source, "bubbles")) {
    u.bubbles = source->focus == 0 ? 2 : 1;
    SetPreview(u.bubbles);
    SetCursorForStyle();
  } else if (IsNamed(source, "scrmode")) {
    // Flips bit 0 and keeps the other mode flags: 7 becomes 6, and 6 becomes 7.
    grInit(640, 480, 16, grGetFullScreen() ^ 1, nullptr);
  } else if (IsNamed(source, "sound")) {
    const float v = source->GetValue();
    ShowVolume(this, "varsound", v);
    SetChannelVolume(v, 0);
  } else if (IsNamed(source, "music")) {
    const float v = source->GetValue();
    ShowVolume(this, "varmusic", v);
    SetChannelVolume(v, 1);
    if (v == 0.0f) {
      StopMusic();
    } else {
      PlayMusic(nullptr);
    }
  } else if (IsNamed(source, "ok")) {
    // Moving the sliders changed only the channel volumes, so their values are collected here,
    // before the save.
    u.soundVolume = SliderValue(this, "sound");
    u.musicVolume = SliderValue(this, "music");
    if (UIWnd* mode = FindChild("scrmode")) u.screenMode = mode->focus;
    SaveUserInfo(u.currentPlayer);
    ApplyUserInfo();
    return CloseScreen(this, nullptr);
  } else if (IsNamed(source, "escape")) {
    // Restored before the cursor call, which reads the style from the record.
    u.bubbles = savedBubbles;
    SetCursorForStyle();
    u.screenMode = savedScreenMode;
    // Clears bit 0 and puts the saved one in its place: flags 7 with a saved 0 give 6.
    grInit(640, 480, 16, (grGetFullScreen() & ~1) | savedScreenMode, nullptr);
    // The record's volumes were not touched by the sliders, so only the channels need setting
    // back.
    SetChannelVolume(savedSound, 0);
    if (SoundAvailable()) {
      SetChannelVolume(savedMusic, 1);
      // The music as it was when the screen opened, whatever the slider shows now.
      if (savedMusicPlaying) {
        PlayMusic(nullptr);
      } else {
        StopMusic();
      }
    }
    PlayCommandSound();
    return CloseScreen(this, nullptr);
  }
  return UIBaseMenu::OnCommand(source);
}

// ---- Resume ---------------------------------------------------------------------------------

UIResumeMenu::UIResumeMenu() {
  const char* file = listFile.c_str();
  Load(file, "main");
  static constexpr struct {
    const char* section;
    int state;
  } kChildren[] = {{"logo", 0},         {"spot", 0},           {"spot2", 0},
                   {"spot3", 0},        {"cexit", 0},          {"continue", 1},
                   {"strlevelnum", 0},  {"varlevelnum", 0},    {"strscores", 0},
                   {"varscores", 0},    {"strlevelselect", 0}, {"levelselect", 1},
                   {"startnewgame", 1}, {"imgback", 0},        {"back", 1}};
  for (const auto& c : kChildren) CreateChildFromIni(file, c.section, c.state, -1);
  const UserInfo& u = User();
  UIWnd* select = FindChild("levelselect");
  const std::string itemType = IniGetStdString(file, "levitem", "type");
  // Item index i stands for level i + 1, so with highestLevel 4 this adds "2", "3" and "4" after
  // index 0, which is level 1. It stops early when an item cannot be made or added.
  for (int i = 1; select && i <= u.highestLevel - 1; ++i) {
    std::unique_ptr<UIWnd> item = CreateWidget(itemType.c_str());
    if (!item) break;
    item->Load(file, "levitem");
    item->SetTextF("%d", i + 1);
    if (!select->AddChild(std::move(item))) break;
  }
  // Starts on the highest level reached: level 4 is index 3.
  SetSwitchItem(select, u.highestLevel - 1);
  ShowText(this, "varlevelnum", u.highestLevel);
  ShowText(this, "varscores", u.totalScore);
  SetFocus(IndexOfChild("continue"), 0);
}

void UIResumeMenu::OnFocusChange() {
  UIBaseMenu::OnFocusChange();
  UIWnd* f = Focused();
  static const char* const kSelect[] = {"strlevelselect"};
  static const char* const kContinue[] = {"strlevelnum", "varlevelnum", "strscores", "varscores"};
  Highlight(this, kSelect, 1, IsNamed(f, "levelselect"));
  Highlight(this, kContinue, 4, IsNamed(f, "continue"));
}

int UIResumeMenu::OnCommand(UIWnd* source) {
  UserInfo& u = User();
  if (IsNamed(source, "escape")) {
    // Escape replaces just this screen with the main menu, while "back" below removes every screen
    // from the root first.
    PlayCommandSound();
    return CloseScreen(this, std::make_unique<UIMainMenu>());
  }
  if (IsNamed(source, "back")) return ShowScreen(std::make_unique<UIMainMenu>());
  if (IsNamed(source, "levelselect")) {
    u.currentLevel = source->focus + 1;
    ShowText(this, "varlevelnum", u.currentLevel);
    // An earlier level shows 0 because "continue" clears the score when it is replayed.
    ShowText(this, "varscores", u.currentLevel < u.highestLevel ? 0 : u.totalScore);
  } else if (IsNamed(source, "continue")) {
    Progress& p = u.Record();
    // With topMap 5, choosing level 3 clears score and brooms, while level 5 keeps them. topMap
    // itself is untouched, so the later levels stay open.
    if (u.currentLevel < p.topMap) {
      // Replaying an earlier level starts without score and brooms.
      p.broomCount = p.scores = 0;
      // The flat fields are cleared along with the record's so that the two copies agree.
      u.brooms = u.totalScore = 0;
    }
    // If no game screen can be made, this one stays open.
    if (std::unique_ptr<UIWnd> game = MakeGameScreen()) return CloseScreen(this, std::move(game));
    return 1;
  } else if (IsNamed(source, "startnewgame")) {
    u.totalScore = u.brooms = 0;
    u.currentLevel = u.highestLevel = 1;
    // Only the record of the current type and difficulty starts over; the other five and bestScore
    // are kept. It must be reset before the save, because SaveUserInfo writes the table and not
    // the flat fields set above.
    u.Record() = Progress{};
    SaveUserInfo(u.currentPlayer);
    // Reads the saved section back, which fills the flat fields from the reset record again.
    LoadUserInfo(u.currentPlayer);
    if (std::unique_ptr<UIWnd> game = MakeGameScreen()) return CloseScreen(this, std::move(game));
    return 1;
  }
  return UIBaseMenu::OnCommand(source);
}
