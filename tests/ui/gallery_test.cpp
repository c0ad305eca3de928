// The widget gallery: a layout with every widget class in every state, rendered headless and
// compared with golden pictures, and a scripted drive that works the widgets with keys and
// the mouse through the root window, as the shell would.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "gfx/draw.h"
#include "gfx/font.h"
#include "gfx/state.h"
#include "res/ini.h"
#include "res/name.h"
#include "tests/ui/gallery_art.h"
#include "tests/ui/golden.h"
#include "tests/ui/ui_fixture.h"
#include "ui/menu.h"
#include "ui/widgets.h"

using namespace uitest;

namespace {

constexpr const char* kOwnLayout = "gallery/gallery.ini";
constexpr const char* kKitLayout = "gallery/gallery_kit.ini";

std::deque<std::string>& CommandLog() {
  static std::deque<std::string> log;
  return log;
}

// One page of the gallery. Shown as laid out, every section takes the state its `state`
// key gives; live, every widget but the labels starts normal, ready to be worked.
class Gallery : public UIBaseMenu {
 public:
  Gallery(int page, bool live, const char* layout = kOwnLayout) {
    Load(layout, "main");
    for (const std::string& section : IniListSections(layout)) {
      if (IniGetInt(layout, section.c_str(), "page") != page) continue;
      int st = IniGetInt(layout, section.c_str(), "state");
      if (live) {
        st = NameEquals(IniGetString(layout, section.c_str(), "type"), "text") ? 0 : 1;
      }
      UIWnd* w = CreateChildFromIni(layout, section.c_str(), st, -1);
      if (!w || live) continue;
      // Show each widget as it looks in that state while in use: a selector passes its
      // state to its arrows and item, a switch's press and change set its current item's,
      // and an editor being typed in has its caret at the end.
      if (dynamic_cast<UISwitchSelect*>(w)) {
        w->SetState(st);
      } else if (dynamic_cast<UISwitch*>(w) && w->Focused()) {
        w->Focused()->state = int8_t(st);
      } else if (dynamic_cast<UIEditIE*>(w)) {
        w->SetValue(float(w->TextLength()));
      }
    }
    if (!live) {
      // The framed slider shows its frame while it is its menu's focused child.
      const int framed = IndexOfChild("framed2");
      if (framed >= 0) focus = int8_t(framed);
    }
    // Hints follow their buttons' states.
    OnFocusChange();
  }
  int OnCommand(UIWnd* source) override {
    CommandLog().push_back(source ? source->name : "?");
    return 1;
  }
};

class GalleryTest : public UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    grReset();
    IniFlushCache();
    CommandLog().clear();
    namespace fs = std::filesystem;
    const fs::path src = fs::path(TEAHOUSE_SOURCE_DIR) / "tests/ui/gallery";
    fs::create_directories("gallery");
    for (const auto& entry : fs::directory_iterator(src)) {
      fs::copy_file(entry.path(), fs::path("gallery") / entry.path().filename(),
                    fs::copy_options::overwrite_existing);
    }
    WriteGalleryArt("gallery_art");
    menuFont_ = grLoadFont("gallery_art/font.tga");
    UISetMenuFont(menuFont_);
    screen_ = grCreateSprite(640, 480, "");
    grSetTarget(screen_);
  }
  void TearDown() override {
    root_.children.clear();
    UIResetGlobals();
    grRelease(menuFont_);
    UITest::TearDown();
    IniFlushCache();
    grReset();
  }
  void Show(int page, bool live, const char* layout = kOwnLayout) {
    root_.children.clear();
    root_.focus = -1;
    root_.Add(std::make_unique<Gallery>(page, live, layout));
  }
  // Shows a page as laid out, half a second on, sliders at different values.
  void ShowStill(int page, const char* layout) {
    Show(page, false, layout);
    Gallery* g = static_cast<Gallery*>(root_.Child(0));
    // Half a second of steps: the editor's caret is lit, the movers are on their way.
    for (int i = 0; i < 21; i++) root_.Update(25);
    if (page == 2) {
      const float values[4] = {0.2f, 0.45f, 0.7f, 1.0f};
      for (int s = 0; s < 4; s++) {
        g->FindChild(("slider" + std::to_string(s)).c_str())->SetValue(values[s]);
        g->FindChild(("framed" + std::to_string(s)).c_str())->SetValue(values[3 - s]);
      }
    }
    Frame();
  }
  void Frame() {
    grFillRect(0, 0, 640, 480, 0xFF080808);
    root_.Draw();
  }

  UIWnd root_;
  Font* menuFont_ = nullptr;
  Sprite* screen_ = nullptr;
};

TEST_F(GalleryTest, EveryWidgetLoadsFromTheLayout) {
  Show(1, false);
  UIWnd* page = root_.Child(0);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->ChildCount(), 1 + 29);
  Show(2, false);
  page = root_.Child(0);
  EXPECT_EQ(page->ChildCount(), 1 + 24);
  const struct {
    const char* name;
    bool (*is)(UIWnd*);
  } kinds[] = {
      {"switch1", [](UIWnd* w) { return dynamic_cast<UISwitch*>(w) != nullptr; }},
      {"slider1", [](UIWnd* w) { return dynamic_cast<UIProgress*>(w) != nullptr; }},
      {"framed1", [](UIWnd* w) { return dynamic_cast<UIProgressExt*>(w) != nullptr; }},
      {"select1", [](UIWnd* w) { return dynamic_cast<UISwitchSelect*>(w) != nullptr; }},
  };
  for (const auto& k : kinds) {
    UIWnd* w = page->FindChild(k.name);
    ASSERT_NE(w, nullptr) << k.name;
    EXPECT_TRUE(k.is(w)) << k.name;
    EXPECT_EQ(w->state, UISTATE_NORMAL) << k.name;
  }
  EXPECT_EQ(page->FindChild("switch2")->ChildCount(), 3);
  EXPECT_EQ(page->FindChild("slider3")->ChildCount(), 3);
  // Every picture the layout names was found: nothing has a zero size.
  for (int i = 0; i < grRegistrySize(); i++) {
    if (Sprite* s = grRegistrySlot(i)) {
      EXPECT_GT(s->width, 0) << s->fileName;
    }
  }
}

TEST_F(GalleryTest, PagesMatchTheirGoldenPictures) {
  for (int page : {1, 2}) {
    ShowStill(page, kOwnLayout);
    ExpectMatchesGolden(screen_, "gallery_page" + std::to_string(page));
  }
}

// FNV-1a over the pictures the kit layout names (with their alpha pictures) and the menu
// font: the artwork the kit gallery's golden pictures belong to.
uint64_t HashKitInputs(const std::filesystem::path& data) {
  std::vector<std::string> files = {"menu_font_n.tga", "_menu_font_n.tga", "menu_font_n.fh"};
  std::ifstream layout(kKitLayout);
  std::string line;
  while (std::getline(layout, line)) {
    const size_t at = line.find("=kit/");
    if (at == std::string::npos) continue;
    std::string name = line.substr(at + 5);
    while (!name.empty() && (name.back() == '\r' || name.back() == ' ')) name.pop_back();
    files.push_back(name);
    files.push_back(grAlphaNameFor(name.c_str()));
  }
  std::sort(files.begin(), files.end());
  files.erase(std::unique(files.begin(), files.end()), files.end());
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](uint8_t b) { h = (h ^ b) * 1099511628211ull; };
  for (const std::string& f : files) {
    for (char c : f) mix(uint8_t(c));
    for (uint8_t b : ReadBytes((data / f).string())) mix(b);
  }
  return h;
}

// The same gallery on the game's generated UI kit from the build's data tree. Its golden
// pictures belong to one version of the artwork: when the artwork changes the test fails
// until the pictures are made again (and looked at).
TEST_F(GalleryTest, KitPagesMatchTheirGoldenPictures) {
  namespace fs = std::filesystem;
  const fs::path data = fs::path(TEAHOUSE_BINARY_DIR) / "data";
  ASSERT_TRUE(fs::exists(data / "ui" / "button_center_normal.tga") &&
              fs::exists(data / "menu_font_n.tga"))
      << "no generated UI kit in " << data << " (build the target teahouse_data)";
  std::error_code ec;
  fs::remove("kit", ec);
  fs::create_directory_symlink(data, "kit", ec);
  ASSERT_FALSE(ec) << ec.message();
  const uint64_t inputs = HashKitInputs(data);
  const std::string stamp = GoldenDir() + "/gallery_kit.inputs";
  char hex[32];
  std::snprintf(hex, sizeof hex, "%016llx", (unsigned long long)inputs);
  if (UpdatingGoldens()) {
    std::ofstream(stamp) << hex << "\n";
  } else {
    std::string recorded;
    std::ifstream(stamp) >> recorded;
    ASSERT_EQ(recorded, hex)
        << "the UI kit differs from the one the kit gallery's pictures were made from: run "
           "tests/ui/regen_golden.sh, look at the new pictures and commit them";
  }
  grRelease(menuFont_);
  menuFont_ = grLoadFont("kit/menu_font_n.tga");
  UISetMenuFont(menuFont_);
  for (int page : {1, 2}) {
    ShowStill(page, kKitLayout);
    ExpectMatchesGolden(screen_, "gallery_kit_page" + std::to_string(page));
  }
}

// ---- Scripted drive -------------------------------------------------------------------------
//
// One command a line, '#' starts a comment; input commands as the shell's scripts spell them:
//   page N                 show gallery page N, every widget normal
//   move X Y | down X Y | up X Y | click X Y    the left mouse button
//   key down VK | key up VK | key tap VK        virtual-key codes in decimal
//   type TEXT              one character event per byte
//   wait MS                run 25 ms steps
//   shot NAME              compare the frame with golden/NAME.png
// and checks of what happened since the previous check:
//   expect command NAME    the next command reported came from NAME
//   expect sound NAME      the next sound played was NAME
//   expect quiet           no command or sound is waiting
//   expect focus NAME | expect state NAME S | expect value NAME V | expect text NAME TEXT
//   expect item NAME ITEM  the current item of switch NAME

class DriveTest : public GalleryTest {
 protected:
  UIWnd* Page() { return root_.Child(0); }
  UIWnd* Named(const std::string& n) {
    UIWnd* w = Page() ? Page()->FindChild(n.c_str()) : nullptr;
    EXPECT_NE(w, nullptr) << "no widget " << n;
    return w;
  }
  void Run(const std::string& script) {
    std::ifstream in(script);
    ASSERT_TRUE(in) << script;
    std::string line;
    int number = 0;
    bool held = false;
    size_t soundsSeen = 0;
    while (std::getline(in, line)) {
      number++;
      if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
      std::istringstream words(line);
      std::string cmd;
      if (!(words >> cmd)) continue;
      SCOPED_TRACE(script + ":" + std::to_string(number) + ": " + line);
      int x = 0, y = 0;
      if (cmd == "page") {
        int page = 0;
        words >> page;
        Show(page, true);
        root_.Update(25);
      } else if (cmd == "move") {
        words >> x >> y;
        root_.OnMouseMove(held ? 1 : 0, UIPackPos(x, y));
      } else if (cmd == "down" || cmd == "up" || cmd == "click") {
        words >> x >> y;
        if (cmd != "up") {
          held = true;
          root_.OnKeyDown(kKeyLeftButton, UIPackPos(x, y));
        }
        if (cmd != "down") {
          held = false;
          root_.OnKeyUp(kKeyLeftButton, UIPackPos(x, y));
        }
      } else if (cmd == "key") {
        std::string how;
        int vk = 0;
        words >> how >> vk;
        if (how == "down" || how == "tap") root_.OnKeyDown(vk, 0);
        if (how == "up" || how == "tap") root_.OnKeyUp(vk, 0);
      } else if (cmd == "type") {
        std::string rest;
        std::getline(words, rest);
        if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
        for (unsigned char c : rest) root_.OnChar(c, 0);
      } else if (cmd == "wait") {
        int ms = 0;
        words >> ms;
        for (int t = 0; t < ms; t += 25) root_.Update(25);
      } else if (cmd == "shot") {
        std::string name;
        words >> name;
        Frame();
        ExpectMatchesGolden(screen_, name);
      } else if (cmd == "expect") {
        std::string what, name;
        words >> what >> name;
        if (what == "command") {
          ASSERT_FALSE(CommandLog().empty()) << "no command";
          EXPECT_EQ(CommandLog().front(), name);
          CommandLog().pop_front();
        } else if (what == "sound") {
          ASSERT_LT(soundsSeen, Sounds().size()) << "no sound";
          EXPECT_EQ(Sounds()[soundsSeen++], name);
        } else if (what == "quiet") {
          EXPECT_TRUE(CommandLog().empty()) << "command from " << CommandLog().front();
          EXPECT_EQ(soundsSeen, Sounds().size()) << "sound " << Sounds().back();
        } else if (what == "focus") {
          UIWnd* f = Page()->Focused();
          EXPECT_EQ(f ? std::string(f->name) : "(none)", name);
        } else if (what == "state") {
          int s = -1;
          words >> s;
          if (UIWnd* w = Named(name)) {
            EXPECT_EQ(w->state, s);
          }
        } else if (what == "item") {
          std::string item;
          words >> item;
          UIWnd* w = Named(name);
          UIWnd* current = w ? w->Focused() : nullptr;
          EXPECT_EQ(current ? std::string(current->name) : "(none)", item);
        } else if (what == "value") {
          float v = 0;
          words >> v;
          if (UIWnd* w = Named(name)) {
            EXPECT_NEAR(w->GetValue(), v, 1e-4);
          }
        } else if (what == "text") {
          std::string rest;
          std::getline(words, rest);
          if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
          char got[130] = {};
          if (UIWnd* w = Named(name)) w->GetTextNarrow(got, sizeof got);
          EXPECT_EQ(std::string(got), rest);
        } else {
          ADD_FAILURE() << "unknown check " << what;
        }
      } else {
        ADD_FAILURE() << "unknown command " << cmd;
      }
    }
  }
};

TEST_F(DriveTest, KeysAndMouseWorkTheGallery) {
  Run(std::string(TEAHOUSE_SOURCE_DIR) + "/tests/ui/gallery/drive.txt");
}

}  // namespace
