// A menu built from any layout text: every section becomes a child by its type, and the
// menu is then updated, drawn and driven with keys, characters and the mouse. Pictures and a
// font the layouts may name ("a.tga", "b.tga", "f.tga") are made once in the scratch folder;
// slashes in the input are turned into '_' so that no layout names a file outside it.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/res/fuzz_setup.h"
#include "gfx/draw.h"
#include "gfx/font.h"
#include "gfx/sprite.h"
#include "gfx/state.h"
#include "res/ini.h"
#include "ui/menu.h"
#include "ui/widgets.h"

namespace {

void WriteTga(const char* name, int w, int h, uint8_t shade) {
  std::vector<uint8_t> b(18, 0);
  b[2] = 2;
  b[12] = uint8_t(w);
  b[14] = uint8_t(h);
  b[16] = 24;
  b[17] = 0x20;
  for (int i = 0; i < w * h; i++) {
    const uint8_t v = uint8_t(shade + (i % 7) * 9);
    b.insert(b.end(), {v, uint8_t(v / 2), uint8_t(255 - v)});
  }
  std::ofstream(name, std::ios::binary) << std::string(b.begin(), b.end());
}

void Quiet(const char*, const char*) {}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz_setup::EnterScratchDir(argc, argv);
  WriteTga("a.tga", 12, 10, 40);
  WriteTga("b.tga", 30, 8, 120);
  WriteTga("f.tga", 60, 16, 200);
  std::ofstream("f.fh") << "0 8 6 65 0 0 0 6 1 66 6 0 -1 6 2 67 12 0 1 6 -1 "
                           "97 18 0 0 6 0 98 24 0 0 6 0 99 30 0 0 6 0\n";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  for (char& c : text) {
    if (c == '/' || c == '\\') c = '_';
  }
  std::ofstream("l.ini", std::ios::binary | std::ios::trunc) << text;

  IniFlushCache();
  grReset();
  grState().messageBox = Quiet;
  Sprite* target = grCreateSprite(200, 150, "");
  grSetTarget(target);
  UISetMenuFont(grLoadFont("f.tga"));
  {
    UIWnd root;
    auto menu = std::make_unique<UIBaseMenu>();
    menu->Load("l.ini", "main");
    int made = 0;
    for (const std::string& s : IniListSections("l.ini")) {
      if (++made > 60) break;
      menu->CreateChildFromIni("l.ini", s.c_str(), IniGetInt("l.ini", s.c_str(), "state"),
                               IniGetInt("l.ini", s.c_str(), "select"));
    }
    UIBaseMenu* m = root.Add(std::move(menu));
    const int keys[] = {13, 37, 39, 38, 40, 36, 35, 8, 46, 1, 27};
    for (int step = 0; step < 6; step++) {
      root.Update(step == 3 ? 700 : 25);
      const uint8_t b = size ? data[step % size] : 0;
      const int32_t pos = UIPackPos(b % 200 - 20, (b * 7) % 150 - 10);
      root.OnMouseMove(step & 1, pos);
      for (int key : keys) {
        root.OnKeyDown(key, pos);
        root.OnChar('a' + step, 0);
        root.OnKeyUp(key, pos);
      }
      m->SetFocus(b % 50 - 5, step % 3 - 1);
      if (UIWnd* f = m->Focused()) {
        f->SetValue(float(b) / 100.0f - 0.5f);
        f->GetValue();
        f->SetColor(step & 1, 0, 0xFF00FF00u);
      }
      root.Draw();
    }
    m->Move(3, -2);
    root.Draw();
    while (m->ChildCount() > 0) m->RemoveChild(m->Child(m->ChildCount() - 1));
  }
  UIResetGlobals();
  grReset();
  return 0;
}
