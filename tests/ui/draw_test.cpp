// What the windows put on the screen: state images (mirrored for negative sizes), caption
// anchors and font variants, three-piece buttons, slider bars, the editor's caret and
// wrapped labels. Small pictures are drawn into a small target and read back.
#include "gfx/draw.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "gfx/state.h"
#include "res/ini.h"
#include "tests/ui/ui_files.h"
#include "tests/ui/ui_fixture.h"
#include "ui/widgets.h"

using namespace uitest;

namespace {

uint16_t To565(Rgba c) {
  return uint16_t(((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3));
}

const Rgba kRed{220, 40, 40}, kGreen{40, 200, 60}, kBlue{40, 60, 220}, kGold{230, 190, 40};
const Rgba kBack{16, 16, 16};
// The block font's inks by variant row.
const Rgba kInk[4] = {{120, 120, 128}, {250, 246, 232}, {255, 208, 64}, {232, 72, 56}};

class DrawTest : public UITest {
 protected:
  static constexpr int kW = 160, kH = 80;
  void SetUp() override {
    UITest::SetUp();
    grReset();
    IniFlushCache();
    dir_ = std::filesystem::path("files");
    target_ = grCreateSprite(kW, kH, "");
    grSetTarget(target_);
    Clear();
  }
  void TearDown() override {
    UITest::TearDown();
    IniFlushCache();
    grReset();
  }
  std::string File(const std::string& name) const { return (dir_ / name).string(); }
  void Clear() { grFillRect(0, 0, kW, kH, 0xFF000000 | 0x101010); }
  uint16_t At(int x, int y) {
    grLock(target_);
    return target_->pixels[y * (target_->pitch / 2) + x];
  }
  SpriteRef Solid(const std::string& name, int w, int h, Rgba c) {
    WriteSolidTga(File(name), w, h, c);
    return LoadSprite(File(name).c_str());
  }
  // Columns and rows holding the given colour: {left, top, right, bottom}, or all -1.
  std::array<int, 4> Extent(Rgba c) {
    std::array<int, 4> e{-1, -1, -1, -1};
    const uint16_t v = To565(c);
    for (int y = 0; y < kH; y++) {
      for (int x = 0; x < kW; x++) {
        if (At(x, y) != v) continue;
        if (e[0] < 0 || x < e[0]) e[0] = x;
        if (e[1] < 0) e[1] = y;
        if (x > e[2]) e[2] = x;
        e[3] = y;
      }
    }
    return e;
  }
  Font* BlockFont() {
    WriteBlockFont(File("block.tga"));
    return grLoadFont(File("block.tga").c_str());
  }

  std::filesystem::path dir_;
  Sprite* target_ = nullptr;
};

TEST_F(DrawTest, StateImageFollowsTheState) {
  const Rgba colours[4] = {kRed, kGreen, kBlue, kGold};
  UIWndSprite w;
  for (int i = 0; i < 4; i++) {
    w.images[i] = Solid("state" + std::to_string(i) + ".tga", 6, 6, colours[i]);
  }
  w.x = 10;
  w.y = 10;
  for (int s = 0; s < 4; s++) {
    w.state = int8_t(s);
    EXPECT_EQ(w.Draw(), 0);
    EXPECT_EQ(At(12, 12), To565(colours[s])) << s;
    EXPECT_EQ(At(16, 12), To565(kBack)) << s;  // drawn at its own size
  }
}

TEST_F(DrawTest, NegativeSizesMirrorTheStateImage) {
  // Left half red, right half blue; top row green in column 0.
  WriteTga(File("halves.tga"), 8, 4, false, [](int x, int y) {
    if (y == 0 && x == 0) return kGreen;
    return x < 4 ? kRed : kBlue;
  });
  Sprite* pic = grLoadSprite(File("halves.tga").c_str());
  const struct {
    int w, h;
    Rgba topLeft, topRight, bottomLeft;
  } cases[] = {
      {8, 4, kGreen, kBlue, kRed},
      {-8, 4, kBlue, kGreen, kBlue},
      {8, -4, kRed, kBlue, kGreen},
  };
  for (const auto& c : cases) {
    Clear();
    UIWndSprite w;
    w.SetImage(UISTATE_NORMAL, pic);
    w.x = 20;
    w.y = 20;
    w.width = int16_t(c.w);
    w.height = int16_t(c.h);
    w.Draw();
    EXPECT_EQ(At(20, 20), To565(c.topLeft)) << c.w << "x" << c.h;
    EXPECT_EQ(At(27, 20), To565(c.topRight)) << c.w << "x" << c.h;
    EXPECT_EQ(At(20, 23), To565(c.bottomLeft)) << c.w << "x" << c.h;
    EXPECT_EQ(At(28, 20), To565(kBack));
  }
  grRelease(pic);
}

TEST_F(DrawTest, CaptionVariantIsStatePlusSelect) {
  Font* font = BlockFont();
  const struct {
    int state, select, variant;
  } cases[] = {{1, 0, 1}, {2, 0, 2}, {3, 0, 3}, {0, 0, 0},
               {1, 2, 3}, {2, 2, 0}, {3, 2, 1}, {1, -2, 3}};
  for (const auto& c : cases) {
    Clear();
    UIWndSprite w;
    w.SetFont(font);
    w.SetText("HI");
    w.width = 60;
    w.height = 20;
    w.state = int8_t(c.state);
    w.select = int8_t(c.select);
    w.Draw();
    for (int v = 0; v < 4; v++) {
      const bool shown = Extent(kInk[v])[0] >= 0;
      EXPECT_EQ(shown, v == c.variant) << "state " << c.state << " select " << c.select;
    }
  }
  grRelease(font);
}

TEST_F(DrawTest, CaptionAnchorFollowsTheAlignment) {
  // "H" is 5 pixels of ink and advances by 6; the window's centre is x 40, y 20.
  Font* font = BlockFont();
  const struct {
    int xalign, width, left;
  } cases[] = {{-1, 60, 10}, {0, 60, 37}, {1, 60, 34}, {0, -60, 37}, {-5, -60, 10}};
  for (const auto& c : cases) {
    Clear();
    UIWndSprite w;
    w.SetFont(font);
    w.SetText("H");
    w.x = 10;
    w.y = 10;
    w.width = int16_t(c.width);
    w.height = 20;
    w.xalign = int8_t(c.xalign);
    w.Draw();
    const auto e = Extent(kInk[1]);
    EXPECT_EQ(e[0], c.left) << c.xalign << " " << c.width;
    EXPECT_EQ(e[2], c.left + 4) << c.xalign << " " << c.width;
    EXPECT_EQ(e[1], 17);  // centred on y 20: the 9-row cell starts at 16, ink one row lower
    EXPECT_EQ(e[3], 23);
  }
  grRelease(font);
}

TEST_F(DrawTest, HiddenWindowsDrawNothingOfTheirSubtree) {
  UIWndSprite w;
  w.images[1] = Solid("red.tga", 4, 4, kRed);
  UIWndSprite* child = w.Add(std::make_unique<UIWndSprite>());
  child->images[1] = Solid("blue.tga", 4, 4, kBlue);
  child->x = 30;
  w.Draw();
  EXPECT_EQ(At(1, 1), To565(kRed));
  EXPECT_EQ(At(31, 1), To565(kBlue));
  Clear();
  w.hidden = 1;
  w.Draw();
  EXPECT_EQ(Extent(kRed)[0], -1);
  EXPECT_EQ(Extent(kBlue)[0], -1);
}

TEST_F(DrawTest, ThreePieceButtonStretchesItsCentre) {
  UIWndButtonIE b;
  b.images[1] = Solid("centre.tga", 2, 10, kGreen);
  b.images[UIWndButtonIE::kLeftImages + 1] = Solid("left.tga", 4, 10, kRed);
  b.images[UIWndButtonIE::kRightImages + 1] = Solid("right.tga", 5, 10, kBlue);
  b.AddChild(std::make_unique<UIWndSprite>())->images[1] = Solid("gold.tga", 4, 4, kGold);
  b.x = 10;
  b.y = 5;
  b.width = 30;
  b.Draw();
  EXPECT_EQ(Extent(kRed), (std::array<int, 4>{10, 5, 13, 14}));
  EXPECT_EQ(Extent(kGreen), (std::array<int, 4>{14, 5, 34, 14}));
  EXPECT_EQ(Extent(kBlue), (std::array<int, 4>{35, 5, 39, 14}));
  EXPECT_EQ(Extent(kGold)[0], -1);  // children of a three-piece button are not drawn
}

TEST_F(DrawTest, SliderBarSplitsAtTheValue) {
  WriteSolidTga(File("track.tga"), 100, 6, kBlue);
  WriteSolidTga(File("fill.tga"), 100, 6, kGold);
  WriteSolidTga(File("knob.tga"), 10, 14, kRed);
  WriteText(File("slider.ini"),
            "[vol]\nx=20\ny=30\nxs=100\nys=20\n0=track\n1=fill\n2=knob\n"
            "[track]\nnormal=" +
                File("track.tga") +
                "\n"
                "[fill]\nnormal=" +
                File("fill.tga") +
                "\n"
                "[knob]\nnormal=" +
                File("knob.tga") + "\n");
  UIProgress p;
  p.Load(File("slider.ini").c_str(), "vol");
  p.state = UISTATE_NORMAL;
  // span 100 - 10/2 = 95; fill = 0.5 x 95 rounded = 48; the knob starts 10/4 before it.
  p.SetValue(0.5f);
  p.Draw();
  // The knob (drawn last) covers columns 66..75 of both tracks.
  EXPECT_EQ(Extent(kGold), (std::array<int, 4>{20, 37, 65, 42}));
  EXPECT_EQ(Extent(kBlue), (std::array<int, 4>{76, 37, 119, 42}));
  // The knob's window takes the picture's height (14): centred on the slider's 20 rows.
  EXPECT_EQ(Extent(kRed), (std::array<int, 4>{66, 33, 75, 46}));
  Clear();
  p.SetValue(0.0f);
  p.Draw();
  EXPECT_EQ(Extent(kGold)[0], -1);
  EXPECT_EQ(Extent(kBlue), (std::array<int, 4>{28, 37, 119, 42}));
  EXPECT_EQ(Extent(kRed)[0], 18);
}

TEST_F(DrawTest, EditorCaretBlinksWhileActive) {
  Font* font = BlockFont();
  UIEditIE e;
  e.SetFont(font);
  e.SetText("HH");
  e.x = 10;
  e.y = 10;
  e.width = 100;
  e.height = 20;
  e.xalign = -1;
  e.caret = 1;
  e.caretColor = 0xFF28C83C;  // kGreen
  const struct {
    int state, time;
    bool caret;
  } cases[] = {{2, 512, true},   {3, 600, true},  {2, 0, false},
               {2, 1024, false}, {1, 512, false}, {2, 1536, true}};
  for (const auto& c : cases) {
    Clear();
    e.state = int8_t(c.state);
    e.time = c.time;
    e.Draw();
    const auto ext = Extent(kGreen);
    if (!c.caret) {
      EXPECT_EQ(ext[0], -1) << c.state << " " << c.time;
      continue;
    }
    // After one "H" (6 pixels), three wide, the line's 9 rows centred in the 20.
    EXPECT_EQ(ext, (std::array<int, 4>{16, 15, 18, 23})) << c.state << " " << c.time;
  }
  grRelease(font);
}

TEST_F(DrawTest, WrappedLinesStepDownByTheFontHeight) {
  Font* font = BlockFont();
  UITextStatic t;
  t.SetFont(font);
  t.SetText("HH HH HH");  // each word 12 wide, a space 4
  t.x = 10;
  t.y = 20;
  t.width = 20;  // "HH HH" is 28 wide: the second word overflows and stays
  t.xalign = -1;
  t.Draw();
  const auto e = Extent(kInk[1]);
  // Two lines: centred on y 20 and y 29.
  EXPECT_EQ(e[1], 17);
  EXPECT_EQ(e[3], 23 + 9);
  EXPECT_EQ(e[0], 10);
  EXPECT_EQ(e[2], 10 + 6 + 6 + 4 + 6 + 4);  // "HH HH": the last H ends 2 before 28
  grRelease(font);
}

}  // namespace
