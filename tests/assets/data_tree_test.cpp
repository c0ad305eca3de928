// The generated data tree: every file of the manifest is there and the game's own readers load
// it without a message, with the frame layout, alpha and glyphs the game expects; and every
// picture name the game asks for is in the manifest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gfx/font.h"
#include "gfx/sprite.h"
#include "gfx/state.h"
#include "res/image.h"
#include "res/ini.h"
#include "tests/assets/manifest_entries.h"
#include "tools/assetc/image.h"
#include "tools/assetc/manifest.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::pair<std::string, std::string>> gMessages;

void RecordMessage(const char* text, const char* caption) {
  gMessages.emplace_back(text ? text : "", caption ? caption : "");
}

// Runs in the build folder, where the data tree is generated (the tests' working folder).
class DataTree : public ::testing::Test {
 protected:
  void SetUp() override {
    ReadManifestEntries(entries_);
    if (HasFatalFailure()) return;
    grReset();
    gMessages.clear();
    grState().messageBox = RecordMessage;
    grState().refuseSurfaces = true;  // memory pixels: readable without a display
  }
  void TearDown() override { grReset(); }

  const assetc::Entry* Find(const std::string& out) const {
    for (auto& e : entries_)
      if (e.out == out) return &e;
    return nullptr;
  }

  std::vector<assetc::Entry> entries_;
};

bool IsAdditive(assetc::Mode m) {
  return m == assetc::Mode::kAdditive || m == assetc::Mode::kAdditiveAlpha;
}

TEST_F(DataTree, EveryPictureLoadsWithItsFrameLayoutAndAlpha) {
  for (const auto& e : entries_) {
    if (e.mode == assetc::Mode::kFont) continue;
    SCOPED_TRACE(e.out);
    ASSERT_TRUE(fs::exists(e.out));
    gMessages.clear();
    Sprite* s = grLoadSprite(e.out.c_str(), e.alpha.empty() ? nullptr : e.alpha.c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(gMessages.empty()) << gMessages[0].second << ": " << gMessages[0].first;
    EXPECT_TRUE(s->hasPixels());
    EXPECT_EQ(s->width, e.width);
    EXPECT_EQ(s->pixelCols, e.width);
    EXPECT_EQ(s->pixelRows, e.height * e.frames) << "frames stacked vertically";
    bool wantsAlpha = e.mode != assetc::Mode::kOpaque && e.mode != assetc::Mode::kAdditive &&
                      e.mode != assetc::Mode::kJpeg;
    EXPECT_EQ(s->alpha != nullptr, wantsAlpha);
    if (wantsAlpha) {
      EXPECT_EQ(s->alphaCols, e.width);
      EXPECT_EQ(s->alphaRows, e.height * e.frames);
    }
    // The colour key turns pure black transparent in pictures without alpha; only the
    // additive pictures (where black adds nothing) may have it.
    if (!IsAdditive(e.mode)) {
      EXPECT_FALSE(s->colorKey());
    }
    grRelease(s);
  }
}

TEST_F(DataTree, AlphaFilesAreGreyPicturesOfTheSameSize) {
  for (const auto& e : entries_) {
    if (e.alpha.empty()) continue;
    SCOPED_TRACE(e.alpha);
    auto reader = ImageForName(e.alpha.c_str());
    ASSERT_NE(reader, nullptr);
    ASSERT_EQ(reader->Load(e.alpha.c_str()), 0);
    EXPECT_EQ(reader->IsGrey(), 1);
    EXPECT_EQ(reader->bpp, 8);
    if (e.mode == assetc::Mode::kFont) continue;
    EXPECT_EQ(reader->width, e.width);
    EXPECT_EQ(reader->height, e.height * e.frames);
  }
}

TEST_F(DataTree, VisiblePixelsNeverTurnIntoTheTransparentColour) {
  for (const auto& e : entries_) {
    if (IsAdditive(e.mode) || e.mode == assetc::Mode::kJpeg || e.mode == assetc::Mode::kJpegAlpha)
      continue;
    SCOPED_TRACE(e.out);
    auto reader = ImageForName(e.out.c_str());
    ASSERT_NE(reader, nullptr);
    ASSERT_EQ(reader->Load(e.out.c_str()), 0);
    std::vector<uint8_t> px(size_t(reader->width) * reader->height * 2);
    ASSERT_EQ(reader->Convert(px, 0, 2, reader->width * 2, 5, 6, 5, 0, 11, 5, 0, 0, -1, -1), 0);
    size_t zeros = 0;
    for (size_t i = 0; i < px.size(); i += 2) zeros += px[i] == 0 && px[i + 1] == 0;
    EXPECT_EQ(zeros, 0u);
  }
}

TEST_F(DataTree, FontsHaveTheirVariantRowsAndLatin1Glyphs) {
  struct Case {
    const char* image;
    int rows;
  };
  const Case cases[] = {
      {"data/game_font_n.tga", 4}, {"data/menu_font_n.tga", 4},
      {"data/font_digits.tga", 1}, {"data/welcome_font.tga", 1},
      {"data/combo.tga", 1},       {"data/elements/bonuses/broom/broom_font.tga", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.image);
    const assetc::Entry* e = Find(c.image);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->mode, assetc::Mode::kFont);
    gMessages.clear();
    Font* f = grLoadFont(c.image, e->alpha.c_str());
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(gMessages.empty());
    EXPECT_GT(f->glyphHeight, 6);
    EXPECT_EQ(f->rows, c.rows);
    EXPECT_EQ(f->height, f->rows * f->glyphHeight) << "no partial row";
    EXPECT_NE(f->alpha, nullptr);
    for (int code = 33; code < 256; ++code) {
      if (code >= 127 && code < 160) {
        EXPECT_EQ(f->glyphWidth[code], 0) << code;
        continue;
      }
      EXPECT_GT(f->glyphWidth[code], 0) << "no glyph for " << code;
    }
    grRelease(f);

    // The glyph table keeps offsets of at most 7 pixels (larger ones wrap): the file must
    // not need more.
    std::string fh, d;
    fh = std::string(c.image);
    fh.replace(fh.size() - 3, 3, "fh");
    ASSERT_TRUE(assetc::ReadFile(fh, d));
    std::vector<int> n;
    for (const char* p = d.c_str(); *p;) {
      char* end = nullptr;
      long v = std::strtol(p, &end, 10);
      if (end == p) {
        ++p;
        continue;
      }
      n.push_back(int(v));
      p = end;
    }
    ASSERT_GE(n.size(), 3u);
    ASSERT_EQ(n.size(), 3 + size_t(n[2]) * 6);
    for (size_t k = 3; k < n.size(); k += 6) {
      EXPECT_LE(std::abs(n[k + 3]), 7) << "pre-offset of " << n[k];
      EXPECT_LE(std::abs(n[k + 5]), 7) << "post-offset of " << n[k];
      EXPECT_EQ(n[k + 2], 0) << "all glyphs in the row's first line";
    }
  }
}

// The game makes a word space half a row wide, so a row taller than the letters need widens
// every space. Each font's row is exactly as high as the ink of its printable ASCII glyphs
// (outline and shadow included), and the Latin-1 capitals that carry accents still show them:
// ink above the top of their plain letter.
TEST_F(DataTree, FontRowsAreAsHighAsTheLettersAndAccentsStillShow) {
  int fonts = 0;
  for (const auto& e : entries_) {
    if (e.mode != assetc::Mode::kFont) continue;
    ++fonts;
    SCOPED_TRACE(e.out);
    Font* f = grLoadFont(e.out.c_str(), e.alpha.c_str());
    ASSERT_NE(f, nullptr);
    ASSERT_NE(f->alpha, nullptr);
    ASSERT_GE(f->alphaRows, f->glyphHeight);
    // Topmost and lowest inked line of a glyph in the first variant row; -1 when blank.
    auto inkSpan = [&](int code) {
      int top = -1, bottom = -1;
      for (int y = 0; y < f->glyphHeight; ++y)
        for (int x = f->glyphX[code]; x < f->glyphX[code] + f->glyphWidth[code]; ++x) {
          if (x >= f->alphaCols || f->alpha[size_t(y) * f->alphaCols + x] == 0) continue;
          if (top < 0) top = y;
          bottom = y;
        }
      return std::pair<int, int>(top, bottom);
    };
    int top = f->glyphHeight, bottom = -1;
    for (int code = 33; code < 127; ++code) {
      auto [t, b] = inkSpan(code);
      if (t < 0) continue;
      top = std::min(top, t);
      bottom = std::max(bottom, b);
    }
    EXPECT_EQ(top, 0) << "blank lines above the letters";
    EXPECT_EQ(bottom, f->glyphHeight - 1) << "blank lines below the letters";
    // Squeezed into the row, an accented capital must still differ from its plain letter in
    // the row's top third, where the accent sits (a cut-off accent would leave them alike).
    auto topDifference = [&](int a, int b) {
      const int w = std::min(f->glyphWidth[a], f->glyphWidth[b]), h = f->glyphHeight / 3;
      long sum = 0;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const size_t row = size_t(y) * f->alphaCols;
          sum += std::abs(int(f->alpha[row + f->glyphX[a] + x]) -
                          int(f->alpha[row + f->glyphX[b] + x]));
        }
      return w > 0 && h > 0 ? double(sum) / (w * h) : 0.0;
    };
    const std::pair<int, int> accented[] = {{192, 'A'}, {201, 'E'}, {206, 'I'}, {214, 'O'},
                                            {220, 'U'}, {209, 'N'}, {197, 'A'}};
    for (auto [code, plain] : accented) {
      EXPECT_GT(topDifference(code, plain), 8.0) << "the accent of " << code << " is lost";
    }
    grRelease(f);
  }
  EXPECT_GT(fonts, 0) << "the manifest lists no fonts";
}

// An opaque picture's pixels as 8-bit grey levels (the game's RGB565 widened), row by row.
std::vector<int> GreyPixels(const std::string& name, int& w, int& h) {
  std::vector<int> grey;
  Sprite* s = grLoadSprite(name.c_str(), nullptr);
  if (!s || !s->hasPixels() || !s->pixels) {
    if (s) grRelease(s);
    w = h = 0;
    return grey;
  }
  w = s->pixelCols;
  h = s->pixelRows;
  const int stride = s->pitch / 2;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint16_t p = s->pixels[size_t(y) * stride + x];
      const int r = (p >> 11) << 3, g = ((p >> 5) & 63) << 2, b = (p & 31) << 3;
      grey.push_back((r * 299 + g * 587 + b * 114) / 1000);
    }
  grRelease(s);
  return grey;
}

std::vector<std::string> LevelBackgrounds(const char* set) {
  std::vector<std::string> backs;
  for (int level = 1; level <= 40; ++level)
    backs.push_back(std::string("data/bkgr/") +
                    IniGetString(set, std::to_string(level).c_str(), "BACK"));
  return backs;
}

// A player goes through the levels in order: two neighbours never show the same scene, nor
// two scenes that differ only by a tint or a moved hill. Measured around the board's silk
// tray, where the scene shows plainly, as the root-mean-square difference in grey levels: a
// change of tint and hill lines alone stays below 16, different landmarks and skies give 20
// and more.
TEST_F(DataTree, NeighbouringLevelsShowDifferentScenes) {
  for (const char* set : {"data/levels/arcade.ini", "data/levels/puzzle.ini"}) {
    const std::vector<std::string> backs = LevelBackgrounds(set);
    for (size_t i = 0; i + 1 < backs.size(); ++i) {
      SCOPED_TRACE(std::string(set) + " level " + std::to_string(i + 1));
      ASSERT_NE(backs[i], backs[i + 1]) << "the same background twice in a row";
      int w1, h1, w2, h2;
      const std::vector<int> a = GreyPixels(backs[i], w1, h1), b = GreyPixels(backs[i + 1], w2, h2);
      ASSERT_FALSE(a.empty()) << backs[i];
      ASSERT_EQ(a.size(), b.size()) << backs[i + 1];
      // Only where the scene shows plainly: around the board's silk tray.
      double sum = 0;
      int n = 0;
      for (int y = 0; y < h1; ++y)
        for (int x = 0; x < w1; ++x) {
          if (x >= 16 && x < 474 && y >= 33 && y < 429) continue;
          const size_t k = size_t(y) * w1 + x;
          sum += double(a[k] - b[k]) * (a[k] - b[k]);
          ++n;
        }
      EXPECT_GE(std::sqrt(sum / n), 18.0) << backs[i] << " and " << backs[i + 1] << " look alike";
    }
  }
}

// The HUD's level, time and score stand in the column's top (the layout of
// data/interface/interface.ini): what lies behind them is calm, with no branch, leaf or
// landmark under the numbers. Measured as the spread of grey levels there (the pictures'
// dither alone makes neighbouring pixels differ a little, so the spread, not the steps): a
// dark branch across the column spreads it over 80 levels.
TEST_F(DataTree, TheHudColumnIsCalmBehindItsTexts) {
  std::set<std::string> backs;
  for (const char* set : {"data/levels/arcade.ini", "data/levels/puzzle.ini"})
    for (const std::string& b : LevelBackgrounds(set)) backs.insert(b);
  for (const std::string& name : backs) {
    SCOPED_TRACE(name);
    int w, h;
    const std::vector<int> g = GreyPixels(name, w, h);
    ASSERT_GE(w, 606);
    ASSERT_GE(h, 158);
    int lo = 255, hi = 0;
    for (int y = 26; y < 158; ++y)
      for (int x = 488; x < 606; ++x) {
        lo = std::min(lo, g[size_t(y) * w + x]);
        hi = std::max(hi, g[size_t(y) * w + x]);
      }
    EXPECT_LE(hi - lo, 64) << "grey levels from " << lo << " to " << hi << " behind the HUD texts";
  }
}

// The score table's rows (data/score.ini: number, name and score, ten rows 30 px apart, each
// line centred on its y) stand on calm paper: no branch or blossom behind the names and
// scores. Measured as in the HUD column: a dark branch spreads the grey levels over 150.
TEST_F(DataTree, TheScoreTableIsCalmBehindItsRows) {
  const char* layout = "data/score.ini";
  const std::string back = IniGetString(layout, "main", "normal");
  ASSERT_FALSE(back.empty()) << layout << " names no background";
  int left = 640, right = 0, top = 480, bottom = 0;
  for (const char* column : {"number", "name", "score"}) {
    const int x = IniGetInt(layout, column, "x"), y = IniGetInt(layout, column, "y");
    const int xs = IniGetInt(layout, column, "xs"), ys = IniGetInt(layout, column, "ys");
    ASSERT_GT(xs, 0) << column;
    left = std::min(left, x);
    right = std::max(right, x + xs);
    top = std::min(top, y - ys / 2);
    bottom = std::max(bottom, y + 9 * 30 + ys / 2);
  }
  int w, h;
  const std::vector<int> g = GreyPixels(back, w, h);
  ASSERT_GE(w, right) << back;
  ASSERT_GE(h, bottom) << back;
  int lo = 255, hi = 0;
  for (int y = std::max(top, 0); y < bottom; ++y)
    for (int x = std::max(left, 0); x < right; ++x) {
      lo = std::min(lo, g[size_t(y) * w + x]);
      hi = std::max(hi, g[size_t(y) * w + x]);
    }
  EXPECT_LE(hi - lo, 64) << back << ": grey levels from " << lo << " to " << hi
                         << " behind the score table's rows";
}

// The rows and columns where a sprite's first image is visible (alpha at least 16 of 255:
// fainter shadow edges do not show on paper), drawn with its top-left corner at (x, y).
struct Box {
  int left = 0, top = 0, right = -1, bottom = -1;  // inclusive; empty while right < left
};
Box VisibleBox(const Sprite& s, int x, int y) {
  Box b{s.width, s.height, -1, -1};
  for (int row = 0; row < s.height && row < s.alphaRows; ++row)
    for (int col = 0; col < s.width && col < s.alphaCols; ++col) {
      if (s.alpha[size_t(row) * s.alphaCols + col] < 16) continue;
      b.left = std::min(b.left, col);
      b.right = std::max(b.right, col);
      b.top = std::min(b.top, row);
      b.bottom = std::max(b.bottom, row);
    }
  return {b.left + x, b.top + y, b.right + x, b.bottom + y};
}

// Help page 5 lists the double, triple and bomb coins one under another: the help screen
// draws them at (140, 102), (140, 122) and (140, 142). Each coin must stand clear of the
// next, and sit beside the first line of its own text (data/help4.ini; a text widget centres
// its first line on its y), nearer to it than to any other line of the page.
TEST_F(DataTree, HelpCoinsStandClearBesideTheirOwnText) {
  struct Coin {
    const char* picture;
    const char* alpha;
    int y;
    const char* text;
  };
  const Coin coins[] = {
      {"data/elements/bonuses/x2/blue.tga", "data/elements/bonuses/x2/_x2.tga", 102, "x2"},
      {"data/elements/bonuses/x3/blue.tga", "data/elements/bonuses/x3/_x3.tga", 122, "x3"},
      {"data/elements/bonuses/bomb/blue.tga", "data/elements/bonuses/bomb/_bomb.tga", 142, "bomb1"},
  };
  const char* page = "data/help4.ini";
  const char* lines[] = {"x2",          "x3",      "bomb1",   "bomb2",  "multicolor1",
                         "multicolor2", "random1", "random2", "quake1", "quake2",
                         "time1",       "time2",   "move1",   "move2"};
  Box above;
  for (const Coin& coin : coins) {
    SCOPED_TRACE(coin.picture);
    Sprite* s = grLoadSprite(coin.picture, coin.alpha);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->alpha, nullptr);
    const Box box = VisibleBox(*s, 140, coin.y);
    grRelease(s);
    ASSERT_GE(box.right, box.left) << "nothing visible";
    EXPECT_LT(above.bottom + 1, box.top)
        << "touches the coin above, which ends at row " << above.bottom;
    above = box;
    const int middle = (box.top + box.bottom) / 2;
    const int own = IniGetInt(page, coin.text, "y");
    for (const char* line : lines) {
      if (std::string(line) == coin.text) continue;
      const int other = IniGetInt(page, line, "y");
      EXPECT_LT(std::abs(own - middle), std::abs(other - middle))
          << "the coin's middle (row " << middle << ") is no nearer its text at " << own << " than "
          << line << " at " << other;
    }
    EXPECT_LE(std::abs(own - middle), 3)
        << "the coin's middle (row " << middle << ") is not level with its text at " << own;
  }
}

// The colours of a sprite as linear-light relative luminance (RGB565 widened, sRGB curve),
// averaged over the pixels of rows [top, bottom) whose alpha is at least minAlpha.
double MeanLuminance(const Sprite& s, int top, int bottom, int minAlpha) {
  auto linear = [](int c) {
    const double v = c / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  double sum = 0;
  int n = 0;
  const int stride = s.pitch / 2;
  for (int y = top; y < bottom && y < s.pixelRows; ++y)
    for (int x = 0; x < s.pixelCols; ++x) {
      if (s.alpha &&
          (y >= s.alphaRows || x >= s.alphaCols || s.alpha[size_t(y) * s.alphaCols + x] < minAlpha))
        continue;
      const uint16_t p = s.pixels[size_t(y) * stride + x];
      const int r = (p >> 11) << 3, g = ((p >> 5) & 63) << 2, b = (p & 31) << 3;
      sum += 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
      ++n;
    }
  return n ? sum / n : -1;
}

// A name typed into a new-player field reads clearly on the field in every state it is typed
// in (normal, active under the pointer, pressed): the caption row the field draws with (its
// state; the fields are never highlighted) against the middle of the field's picture, at a
// contrast ratio of 4.5 or more. Cream lettering on the cream field gives about 1.2.
TEST_F(DataTree, TypedNamesStandOutOnTheirFields) {
  const std::pair<const char*, const char*> fields[] = {
      {"data/player.ini", "edit"},
      {"data/roll/presets/newplayer.ini", "edit"},
  };
  const std::pair<int, const char*> states[] = {{1, "normal"}, {2, "active"}, {3, "press"}};
  for (const auto& [layout, section] : fields) {
    SCOPED_TRACE(std::string(layout) + " [" + section + "]");
    const std::string fontName = IniGetString(layout, section, "font");
    ASSERT_FALSE(fontName.empty()) << "no font: the field would take its screen's";
    Font* f = grLoadFont(fontName.c_str());
    ASSERT_NE(f, nullptr) << fontName;
    ASSERT_NE(f->alpha, nullptr) << fontName;
    for (const auto& [state, key] : states) {
      SCOPED_TRACE(key);
      const std::string picture = IniGetString(layout, section, key);
      Sprite* field = grLoadSprite(picture.c_str());
      ASSERT_NE(field, nullptr) << picture;
      const double ground = MeanLuminance(*field, field->height / 4, field->height * 3 / 4, 255);
      grRelease(field);
      const int row = state % f->rows;
      const double ink = MeanLuminance(*f, row * f->glyphHeight, (row + 1) * f->glyphHeight, 192);
      ASSERT_GE(ground, 0) << picture << " shows nothing in its middle";
      ASSERT_GE(ink, 0) << fontName << " row " << row << " has no solid letters";
      const double ratio = (std::max(ground, ink) + 0.05) / (std::min(ground, ink) + 0.05);
      EXPECT_GE(ratio, 4.5) << fontName << " row " << row << " on " << picture;
    }
    grRelease(f);
  }
}

// The sprite lists name pictures of the manifest, with the frames the manifest gives them.
TEST_F(DataTree, SpriteListsMatchTheManifest) {
  const std::pair<const char*, std::vector<const char*>> lists[] = {
      {"data/cursors/cursor.ini", {"ncursor", "sframe"}},
      {"data/elem.ini",
       {"sprLampSubset1",      "sprHatSubset1",       "sprSakuraSubset1",  "sprFanSubset1",
        "sprPearlSubset1",     "sprScrollSubset1",    "sprTeaSubset1",     "sprLampRedSubset1",
        "sprFishSubset1",      "sprPearlBlueSubset1", "sprPitcherSubset1", "sprLampSubset2",
        "sprHatSubset2",       "sprSakuraSubset2",    "sprFanSubset2",     "sprPearlSubset2",
        "sprScrollSubset2",    "sprTeaSubset2",       "sprLampRedSubset2", "sprFishSubset2",
        "sprPearlBlueSubset2", "sprPitcherSubset2"}},
      {"data/roll/roll.ini",
       {"left_brink", "right_brink", "center_line", "center_red_line", "paper_left", "paper_right",
        "paper_center"}},
      {"data/help/tutorial/tut.ini",
       {"leftside", "rightside", "upside", "bottomside", "leftcorner_top", "leftcorner_bottom",
        "rightcorner_top", "rightcorner_bottom", "center", "pointer"}},
  };
  for (const auto& [file, sections] : lists) {
    SCOPED_TRACE(file);
    gMessages.clear();
    grLoadSpriteList(file);
    EXPECT_TRUE(gMessages.empty());
    for (const char* name : sections) {
      SCOPED_TRACE(name);
      Sprite* s = grFindSprite(name);
      ASSERT_NE(s, nullptr);
      const assetc::Entry* e = Find(s->fileName);
      ASSERT_NE(e, nullptr) << s->fileName << " is not made by the asset compiler";
      EXPECT_TRUE(s->hasPixels());
      EXPECT_EQ(s->length, e->frames);
      EXPECT_EQ(s->height, e->height);
      if (e->frames > 1) {
        EXPECT_EQ(s->time, e->period);
      }
    }
    grReleaseSpriteList(file);
  }
}

// The names the game loads by file (start-up fonts, the resource set, effects, menus), with
// the frame counts it gives them; the level backgrounds the level sets use.
TEST_F(DataTree, ManifestHoldsEveryPictureTheGameNames) {
  struct Want {
    std::string file;
    int frames;
    int period;
  };
  std::vector<Want> wants = {
      {"data/fx/explosion.tga", 5, 1000},
      {"data/fx/explosion2.tga", 7, 1400},
      {"data/cursors/cursor1.tga", 1, 0},
      {"data/cursors/cursor2.tga", 1, 0},
      {"data/menu/glowname.tga", 1, 0},
      {"data/elements/bonuses/time/time.tga", 1, 0},
      {"data/elements/bonuses/multicolor/multicolor.tga", 1, 0},
      {"data/elements/bonuses/random/random.tga", 18, 1000},
      {"data/help/anim_random.tga", 2, 1000},
      {"data/elements/broken.tga", 1, 0},
      {"data/elements/normal.tga", 1, 0},
      {"data/elements/full2x.tga", 1, 0},
      {"data/elements/blick.tga", 9, 1000},
      {"data/elements/left.tga", 1, 0},
      {"data/elements/right.tga", 1, 0},
      {"data/elements/top.tga", 1, 0},
      {"data/elements/bottom.tga", 1, 0},
      {"data/elements/bonuses/broom/field_broom.tga", 1, 0},
      {"data/elements/bonuses/broom/broomdynamic.tga", 9, 1000},
      {"data/elements/bonuses/broom/disabled_broom.tga", 1, 0},
      {"data/elements/bonuses/broom/broom_fx.tga", 8, 1000},
      {"data/elements/bonuses/broom/broom_glow_fx.tga", 8, 8000},
      {"data/elements/lock.tga", 1, 0},
      {"data/elements/lock2.tga", 1, 0},
      {"data/elements/bonuses/trash/trash.tga", 24, 1000},
      {"data/interface/bar_progress.tga", 1, 0},
      {"data/interface/bar_fx.tga", 1, 0},
      {"data/fx/seasons/autumn/leaf.tga", 15, 1000},
      {"data/fx/seasons/autumn/leaf1.tga", 15, 1000},
      {"data/fx/seasons/autumn/leaf2.tga", 15, 1000},
      {"data/fx/seasons/winter/snowflake.tga", 11, 1000},
      {"data/fx/seasons/spring/sakura.tga", 7, 1000},
      {"data/fx/seasons/firefly.tga", 6, 1000},
      {"data/fx/breakup/fire.tga", 9, 1000},
      {"data/fx/breakup/lock.tga", 4, 1000},
      {"data/fx/breakup/lock2.tga", 5, 1000},
      {"data/fx/spark1.tga", 14, 1000},
      {"data/fx/spark2.tga", 14, 1000},
      {"data/menu/gates.jpg", 11, 1005},
      {"data/menu/mlogo.jpg", 1, 0},
  };
  for (int i = 1; i <= 4; ++i)
    wants.push_back({"data/fx/seasons/summer/butterfly" + std::to_string(i) + ".tga", 6, 1000});
  const int breakupFrames[4] = {6, 5, 6, 6};
  for (int i = 1; i <= 4; ++i) {
    wants.push_back(
        {"data/fx/breakup/normal/" + std::to_string(i) + ".tga", breakupFrames[i - 1], 1000});
    wants.push_back(
        {"data/fx/breakup/full2x/" + std::to_string(i) + ".tga", breakupFrames[i - 1], 1000});
  }
  for (const char* kind : {"x2", "x3", "bomb", "quake", "move"})
    for (const char* family : {"blue", "bluelight", "green", "orange", "sakura", "red"})
      wants.push_back({std::string("data/elements/bonuses/") + kind + "/" + family + ".tga", 1, 0});
  for (const auto& w : wants) {
    SCOPED_TRACE(w.file);
    const assetc::Entry* e = Find(w.file);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->frames, w.frames);
    if (w.frames > 1) {
      EXPECT_EQ(e->period, w.period);
    }
  }
  // Alpha files the game names explicitly rather than by the rule.
  const std::pair<const char*, const char*> alphas[] = {
      {"data/elements/broken.tga", "data/elements/_border.tga"},
      {"data/elements/bonuses/x2/red.tga", "data/elements/bonuses/x2/_x2.tga"},
      {"data/elements/bonuses/x3/green.tga", "data/elements/bonuses/x3/_x3.tga"},
      {"data/elements/bonuses/bomb/sakura.tga", "data/elements/bonuses/bomb/_bomb.tga"},
      {"data/elements/bonuses/quake/blue.tga", "data/elements/bonuses/quake/_quake.tga"},
      {"data/elements/bonuses/move/orange.tga", "data/elements/bonuses/move/_move.tga"},
      {"data/fx/breakup/full2x/3.tga", "data/fx/breakup/_3.tga"},
      {"data/menu/gates.jpg", "data/menu/_gates.tga"},
      {"data/menu/mlogo.jpg", "data/menu/_mlogo.tga"},
  };
  for (const auto& [file, alpha] : alphas) {
    const assetc::Entry* e = Find(file);
    ASSERT_NE(e, nullptr) << file;
    EXPECT_EQ(e->alpha, alpha) << file;
  }
  // Every background a level set names.
  std::set<std::string> backs;
  for (const char* set : {"data/levels/arcade.ini", "data/levels/puzzle.ini"}) {
    if (!fs::exists(set)) continue;
    for (int level = 1; level <= 40; ++level) {
      std::string back = IniGetString(set, std::to_string(level).c_str(), "BACK");
      if (!back.empty()) backs.insert("data/bkgr/" + back);
    }
  }
  for (const auto& b : backs) EXPECT_NE(Find(b), nullptr) << b;
}

}  // namespace
