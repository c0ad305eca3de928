// Shared by the roll-out panel tests: a fresh working folder whose data/ is this build's
// generated tree, the game's resource set and menu font loaded, a 640 x 480 picture as the
// render target, a recorder for the sounds the panels play, and a root window.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/log.h"
#include "content/panel_hooks.h"
#include "content/resources.h"
#include "gfx/display.h"
#include "gfx/draw.h"
#include "gfx/font.h"
#include "gfx/sprite.h"
#include "gfx/state.h"
#include "res/ini.h"
#include "ui/wnd.h"

namespace paneltest {

inline std::vector<std::string>& Sounds() {
  static std::vector<std::string> sounds;
  return sounds;
}

class PanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    old_ = fs::current_path();
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : test) {
      if (c == '/') c = '_';
    }
    dir_ =
        fs::temp_directory_path() / ("teahouse-panels-" + std::to_string(::getpid()) + "-" + test);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::create_symlink(fs::path(TEAHOUSE_BINARY_DIR) / "data", dir_ / "data");
    fs::current_path(dir_);
    LogReset();
    IniFlushCache();
    grReset();
    grState().messageBox = [](const char* text, const char* caption) {
      ADD_FAILURE() << "message box " << caption << ": " << text;
    };
    grInit(640, 480, 16, 0, nullptr);
    ResetPanelHooks();
    UIResetGlobals();
    Sounds().clear();
    UISetSoundPlayer([](const char* name) { Sounds().push_back(name); });
    LoadGameResources();
    menuFont_ = LoadFont("data/menu_font_n.tga");
    UISetMenuFont(menuFont_.get());
    screen_ = CreateSprite(640, 480);
    grSetTarget(screen_.get());
  }
  void TearDown() override {
    root_.children.clear();
    ResetPanelHooks();
    UIResetGlobals();
    menuFont_.reset();
    screen_.reset();
    ReleaseGameResources();
    grDone();
    grReset();
    IniFlushCache();
    LogReset();
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }

  // Writes a preset (or any INI file) into the working folder.
  static void WriteFile(const std::string& name, const std::string& text) {
    std::ofstream(name, std::ios::binary) << text;
    IniFlushCache();
  }
  static std::string ReadLog() {
    std::ifstream in("gerr.log");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The caption of a window as 8-bit text ("(none)" without the window).
  static std::string TextOf(const UIWnd* w) {
    if (!w) return "(none)";
    char buffer[130] = {};
    w->GetTextNarrow(buffer, sizeof buffer);
    return buffer;
  }
  uint16_t Pixel(int x, int y) {
    grLock(screen_.get());
    return screen_->pixels[size_t(y) * (screen_->pitch / 2) + size_t(x)];
  }

  UIWnd root_;
  FontRef menuFont_;
  SpriteRef screen_;

 private:
  std::filesystem::path old_, dir_;
};

}  // namespace paneltest
