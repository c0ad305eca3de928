// The player list: pick, create and delete players.
#include <algorithm>
#include <cstring>

#include "gfx/font.h"
#include "menus/menu_draw.h"
#include "menus/profiles.h"
#include "menus/screens.h"
#include "res/name.h"
#include "ui/widgets.h"

namespace {

constexpr const char* kWrongName = "data/roll/presets/wrongname.ini";
constexpr const char* kMaxPlayers = "data/roll/presets/maxplayers.ini";
constexpr const char* kNameExists = "data/roll/presets/nameexists.ini";

// The first row shown: the current player's row in view, newest sections on top.
int ComputeScroll(int profileCount) {
  // Stays 0 when the current player is not listed.
  int index = 0;
  char name[kPlayerFieldSize];
  for (int i = 0; i < profileCount; ++i) {
    name[0] = '\0';
    ProfileName(i, name, sizeof name);
    if (NameEquals(name, User().currentPlayer)) {
      index = i;
      break;
    }
  }
  // Unscrolled, section i sits in row count - 1 - i. With 10 sections and the current one at 7,
  // scroll is 2 and that player heads the list. At index 2 the row 7 is pulled back by 2 to 5, so
  // five rows end with section 0 instead of running past it. Short lists can give negatives,
  // raised to 0.
  const int scroll = (profileCount - 1 - index) - (index < 4 ? 4 - index : 0);
  return std::max(scroll, 0);
}

}  // namespace

UIPlayerMenu::UIPlayerMenu() {
  welcomeFont = LoadFont("data/welcome_font.tga", "data/_welcome_font.tga");
  const char* file = listFile.c_str();
  Load(file, "main");
  for (const char* section : {"logo", "spot", "spot2", "imgedit", "playerlist", "imgback"})
    CreateChildFromIni(file, section, 0, -1);
  for (const char* section : {"back", "up", "down", "edit", "new"})
    CreateChildFromIni(file, section, 1, -1);
  editField = FindChild("edit");
  if (auto* edit = dynamic_cast<UIEditIE*>(editField)) {
    edit->maxLength = kPlayerNameMax + 1;
    edit->SetColor(0, 0, 0xFFFF0000);
  }
  profileCount = ProfileCount();
  int& scroll = MenuScreens().playerListScroll;
  // -1 asks for the current player to be brought into view; other values carry over from the
  // screen before.
  if (scroll == -1) scroll = ComputeScroll(profileCount);
  if (scroll - 1 < 0)
    if (UIWnd* up = FindChild("up")) up->state = UISTATE_DISABLED;
  // With 10 sections, scroll 4 can still go down, while 5 already reaches section 0.
  if (scroll + 5 > profileCount - 1)
    if (UIWnd* down = FindChild("down")) down->state = UISTATE_DISABLED;

  // Scroll 0 puts the newest section first, and the index falls as the rows go down.
  const int top = profileCount - 1 - scroll;
  char player[kPlayerFieldSize];
  for (int index = top; index > top - kRows && index >= 0; --index) {
    player[0] = '\0';
    ProfileName(index, player, sizeof player);
    if (!*player || NameEquals(player, kMainSection)) continue;
    const bool current = NameEquals(player, User().currentPlayer);
    UIWnd* row = CreateChildFromIni(file, current ? "selected" : "first", 1, -1);
    if (!row) continue;
    row->SetName(player);
    row->SetText(player);
    // Placed by the rows made so far, so a skipped section leaves no gap.
    row->Move(0, kRowPitch * int(rows.size()));
    rows.push_back(row);
  }
  CreateChildFromIni(file, "delete", 1, -1);
  SetFocus(IndexOfChild(editField), 0);
}

int UIPlayerMenu::Draw() {
  UIWndSprite::Draw();
  DrawGreeting(welcomeFont.get());
  return 1;
}

// Puts a changed current player into effect, then replaces this screen by a new one that works out
// its scroll afresh. Callers return right after it.
void UIPlayerMenu::ChangedList() {
  ApplyUserInfo();
  UpdateWelcomeText();
  MenuScreens().playerListScroll = -1;
  CloseScreen(this, std::make_unique<UIPlayerMenu>());
}

int UIPlayerMenu::OnCommand(UIWnd* source) {
  UserInfo& u = User();
  int& scroll = MenuScreens().playerListScroll;
  // Rows are compared by pointer before any names are, because a row bears its player's name: a
  // player called "back" must not act as the button.
  if (std::find(rows.begin(), rows.end(), source) != rows.end()) {
    char player[kPlayerFieldSize];
    source->GetTextNarrow(player, sizeof player);
    // The old player is saved while currentPlayer still holds that name.
    SaveUserInfo(u.currentPlayer);
    std::strcpy(u.currentPlayer, player);
    LoadUserInfo(u.currentPlayer);
    ChangedList();
    return 1;
  }
  if (IsNamed(source, "escape") || IsNamed(source, "back")) {
    scroll = -1;
    if (IsNamed(source, "escape")) PlayCommandSound();
    return ShowScreen(std::make_unique<UIMainMenu>());
  }
  if (IsNamed(source, "up") || IsNamed(source, "down")) {
    const int step = IsNamed(source, "up") ? -1 : 1;
    if (step < 0 ? scroll - 1 < 0 : scroll + 5 > profileCount - 1)
      return UIBaseMenu::OnCommand(source);
    // scroll refers to the shared menu state, so the new screen starts from the changed value.
    scroll += step;
    return CloseScreen(this, std::make_unique<UIPlayerMenu>());
  }
  if (IsNamed(source, "new") || IsNamed(source, "edit")) {
    char name[kPlayerFieldSize] = {};
    if (editField) editField->GetTextNarrow(name, sizeof name);
    // The first test that fails picks the panel; a name must be storable before it is looked up.
    if (!IsStorablePlayerName(name)) {
      OpenErrorPanel(this, kWrongName);
    } else if (profileCount >= kProfileSectionsMax) {
      OpenErrorPanel(this, kMaxPlayers);
    } else if (PlayerExists(name)) {
      OpenErrorPanel(this, kNameExists);
    } else {
      CreatePlayer(name);
      scroll = -1;
      return CloseScreen(this, std::make_unique<UIPlayerMenu>());
    }
    return 1;
  }
  if (IsNamed(source, "delete")) {
    DeleteProfile(u.currentPlayer);
    // Emptied first, so the test below sees no player if no name is written for section 1.
    u.currentPlayer[0] = '\0';
    profileCount = ProfileCount();
    ProfileName(1, u.currentPlayer, sizeof u.currentPlayer);
    if (*u.currentPlayer) {
      LoadUserInfo(u.currentPlayer);
    } else {
      // The last player is gone. Loading "no name" would read the last player named in
      // MAIN, the one just deleted, and bring the section back; a fresh record instead.
      ResetUserInfo();
    }
    SaveUserInfo(u.currentPlayer);
    ChangedList();
    return 1;
  }
  return UIBaseMenu::OnCommand(source);
}
