/*
 * Puts screens on the root window supplied by the menu hook, and keeps the loading fraction and
 * greeting text in one shared state. Screens are handed over as unique_ptr, so one passed while
 * there is no root is destroyed and nothing is shown.
 */
#include <cmath>
#include <cstring>

#include "base/log.h"
#include "base/timer.h"
#include "gfx/display.h"
#include "menus/menu_hooks.h"
#include "menus/profiles.h"
#include "menus/screens.h"
#include "res/ini.h"
#include "snd/sound.h"

namespace {

MenuScreenState g_screens;

UIWnd* Root() {
  const MenuHooks& hooks = GetMenuHooks();
  return hooks.root ? hooks.root() : nullptr;
}

}  // namespace

MenuScreenState& MenuScreens() {
  return g_screens;
}
void MenuScreensReset() {
  g_screens = MenuScreenState{};
}

int ShowScreen(std::unique_ptr<UIWnd> screen) {
  UIWnd* root = Root();
  if (!root) return 1;
  while (root->ChildCount() > 0) root->RemoveChild(root->Child(0));
  if (screen) root->AddChild(std::move(screen));
  return 1;
}

int CloseScreen(UIWnd* screen, std::unique_ptr<UIWnd> successor) {
  UIWnd* root = Root();
  if (!root) return 1;
  // Read before the move below, which leaves successor empty.
  const bool reactivate = !successor;
  // Added before the old screen is removed, so the root is not left empty in between.
  if (successor) root->AddChild(std::move(successor));
  root->RemoveChild(screen);
  if (reactivate) root->OnReactivate();
  return 1;
}

UIWnd* OpenOnTop(std::unique_ptr<UIWnd> screen) {
  UIWnd* root = Root();
  return root ? root->AddChild(std::move(screen)) : nullptr;
}

void SetLoadingProgress(float fraction) {
  g_screens.loadingProgress = fraction > 1.0f ? 1.0f : fraction;
  UIWnd* root = Root();
  if (!root) return;
  // Runs one frame by hand, so the new fraction is shown before the caller goes on loading.
  root->Update(static_cast<int>(std::lround(TimerElapsedMs())));
  root->Draw();
  grPresent();
}

std::string FormatWelcome(const std::string& format, const char* name) {
  // Only "%s" once and "%%" are understood; a text with any other directive is a
  // translation mistake and is shown as it stands rather than handed to a formatter.
  std::string out;
  int strings = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      out += format[i];
      continue;
    }
    // A '%' at the very end gets NUL here and so returns the format unchanged. For ANN, "Hi %s,
    // 100%%" gives "Hi ANN, 100%", while "Hi %d" stays as it is.
    const char next = i + 1 < format.size() ? format[i + 1] : '\0';
    if (next == '%') {
      out += '%';
    } else if (next == 's' && strings == 0) {
      out += name ? name : "";
      ++strings;
    } else {
      return format;
    }
    ++i;
  }
  // Without a %s the raw format is returned, its "%%" still doubled.
  return strings == 1 ? out : format;
}

void UpdateWelcomeText() {
  const char* player = User().currentPlayer;
  if (!*player) {
    // No player left (the last one was deleted): no greeting for a name that is gone.
    g_screens.welcomeText.clear();
    return;
  }
  std::string format;
  // Keeps the low byte of each 16-bit unit, giving one byte per character.
  for (const uint16_t* t = Translate(kTranslationFile, "#welcome"); *t; ++t)
    format += static_cast<char>(*t & 0xFF);
  g_screens.welcomeText = FormatWelcome(format, player);
}

void StartMenuMusic() {
  PlayMusic(IniGetStdString("data/sounds/snd.ini", "menu", "name").c_str());
}

void PlayCommandSound() {
  SoundPlayOnce("ButtonPress", 0);
}
