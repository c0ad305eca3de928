// Shared helpers of the UI tests: a recorder for the sounds the tree plays and a probe
// window that logs what reaches it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ui/wnd.h"

namespace uitest {

inline std::vector<std::string>& Sounds() {
  static std::vector<std::string> sounds;
  return sounds;
}
inline void RecordSound(const char* name) {
  Sounds().push_back(name);
}

// Bounded copy into a fixed 16-character field.
inline void CopyField(char (&dst)[16], const std::string& src) {
  const size_t n = src.size() < 15 ? src.size() : 15;
  src.copy(dst, n);
  dst[n] = 0;
}

// A button that counts what it is told.
class Probe : public UIWndSprite {
 public:
  explicit Probe(const char* n = "", int s = UISTATE_NORMAL, bool* destroyed = nullptr)
      : destroyed_(destroyed) {
    SetName(n);
    state = int8_t(s);
  }
  ~Probe() override {
    if (destroyed_) *destroyed_ = true;
  }
  void OnFocusChange() override {
    focusChanges++;
    UIWndSprite::OnFocusChange();
  }
  int OnCommand(UIWnd* source) override {
    commands.push_back(source);
    return parent ? parent->OnCommand(source) : commandResult;
  }
  int Update(int ms) override {
    updates++;
    UIWndSprite::Update(ms);
    return covers;
  }
  int Draw() override {
    draws++;
    return covers;
  }

  int focusChanges = 0;
  int updates = 0;
  int draws = 0;
  int covers = 0;
  int commandResult = 1;
  std::vector<UIWnd*> commands;

 private:
  bool* destroyed_;
};

// Every test starts with a clean UI layer and a sound recorder, in a scratch folder of its
// own (CTest runs the cases in parallel, and many of them write fixture files).
class UITest : public ::testing::Test {
 protected:
  void SetUp() override {
    UIResetGlobals();
    UISetSoundPlayer(RecordSound);
    Sounds().clear();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string folder = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : folder) {
      if (c == '/') c = '_';
    }
    home_ = std::filesystem::current_path();
    const auto scratch = home_ / "ui_scratch" / folder;
    std::filesystem::create_directories(scratch);
    std::filesystem::current_path(scratch);
  }
  void TearDown() override {
    UIResetGlobals();
    std::filesystem::current_path(home_);
  }

 private:
  std::filesystem::path home_;
};

// A container with children in the given states, named c0, c1, ...
inline std::vector<Probe*> AddProbes(UIWnd& parent, std::vector<int> states) {
  std::vector<Probe*> out;
  for (size_t i = 0; i < states.size(); i++) {
    std::string n = "c" + std::to_string(i);
    auto p = std::make_unique<Probe>(n.c_str(), states[i]);
    out.push_back(parent.Add(std::move(p)));
  }
  return out;
}

}  // namespace uitest
