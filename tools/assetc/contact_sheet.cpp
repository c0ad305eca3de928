/*
 * Draws the converted pictures onto one PNG so they can be judged by eye. WriteContactSheet loads
 * each selected entry, measures it as an Item and lets Pack place the items twice: once as a
 * labelled list on grey, once as sprites over a softened level background. The surface is created
 * after both passes, because its height is their sum. Scene paints mock game screens above the
 * list from the same entries, keeping loaded pictures in a cache. WriteSheetPng then encodes the
 * finished surface, which must be flushed before its pixels are read.
 */
#include "tools/assetc/contact_sheet.h"

#include <cairo.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

#include "content/bonus_colours.h"
#include "tools/assetc/image.h"

namespace assetc {

namespace fs = std::filesystem;

namespace {

// Wide enough for two 640-pixel mock screens side by side with three gaps: 2 * 640 + 3 * 6 = 1298.
constexpr int kSheetW = 1300;
constexpr int kGap = 6;

// A premultiplied cairo surface of the picture as the game would composite it.
cairo_surface_t* ToSurface(const Image& img, bool additive) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, img.width, img.height);
  // Cairo requires a flush before its pixels are touched directly and a dirty mark afterwards, or
  // it may work from stale contents.
  cairo_surface_flush(s);
  uint8_t* d = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < img.height; ++y) {
    // Rows are found by cairo's stride, which may be larger than the width times four. A pixel is
    // a native 32-bit word with alpha in the top byte, so writing whole words works in either byte
    // order.
    auto* row = reinterpret_cast<uint32_t*>(d + size_t(y) * stride);
    for (int x = 0; x < img.width; ++x) {
      const uint8_t* p = img.At(x, y);
      uint32_t a = p[3];
      uint32_t r = p[0], g = p[1], b = p[2];
      if (additive) {
        // Colour is already weighted; for the sheet, draw it with the ADD operator.
        r = r * a / 255;
        g = g * a / 255;
        b = b * a / 255;
        // A premultiplied channel may not exceed its alpha, so alpha becomes the largest weighted
        // channel. For example (200, 100, 0) with alpha 128 gives (100, 50, 0) with alpha 100.
        a = std::max({r, g, b});
      } else {
        r = r * a / 255;
        g = g * a / 255;
        b = b * a / 255;
      }
      row[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  cairo_surface_mark_dirty(s);
  return s;
}

// One picture with its layout. The entry is a borrowed pointer into the caller's vector, which
// must stay in place while items exist, whereas the pixels are the item's own and are copied with
// it. Frames lie one below another in the picture.
struct Item {
  const Entry* e;
  Image img;
  bool additive;
  double scale;
  int fw, fh, frames;  // one frame, unscaled
  int boxW, boxH;      // on the sheet
  int x = 0, y = 0;
  bool background;
  int labelW = 0;  // the caption's width: the box is at least as wide
};

// Fails only when the picture itself can't be read. A separate alpha file that is unreadable or of
// another size is skipped, and the picture keeps the alpha it had.
bool Load(const Entry& e, const fs::path& root, Image& img) {
  if (!ReadPicture(root / e.out, img)) return false;
  // Shown as the game shows it: each channel cut to the top bits of RGB565.
  for (size_t i = 0; i < img.rgba.size(); i += 4) {
    // Five bits remain for red and blue and six for green, so 255 becomes 248 in red and 252 in
    // green.
    img.rgba[i] &= 0xF8;
    img.rgba[i + 1] &= 0xFC;
    img.rgba[i + 2] &= 0xF8;
  }
  if (!e.alpha.empty()) {
    Image a;
    if (ReadTga(root / e.alpha, a) && a.width == img.width && a.height == img.height) {
      // The mask's level is taken from its first channel. Both pictures have the same size here,
      // so one index serves both.
      for (size_t i = 0; i < img.rgba.size(); i += 4) img.rgba[i + 3] = a.rgba[i];
    }
  }
  if (e.mode == Mode::kOpaque || e.mode == Mode::kAdditive) {
    // Pure black is transparent in a picture without alpha.
    for (size_t i = 0; i < img.rgba.size(); i += 4)
      if (img.rgba[i] < 8 && img.rgba[i + 1] < 4 && img.rgba[i + 2] < 8) img.rgba[i + 3] = 0;
  }
  return true;
}

// A mock game screen at 1:1, built by the game's own placement rules, so the art can be judged
// together: background, board frame, cells, pieces, bonuses, locks, cursor frames, HUD pictures.
class Scene {
 public:
  // The entry list is held by reference, so it must outlive the scene.
  Scene(const std::vector<Entry>& entries, const fs::path& root) : entries_(entries), root_(root) {}
  ~Scene() {
    // Pic holds a bare surface pointer and frees nothing itself. The cache is the single owner,
    // and surfaces live until the scene ends.
    for (auto& [k, s] : cache_) cairo_surface_destroy(s.surface);
  }
  int Draw(cairo_t* cr, int ox, int oy);

 private:
  struct Pic {
    cairo_surface_t* surface = nullptr;
    int fw = 0, fh = 0;
    bool additive = false;
  };
  // Finds a picture by its full output path, loading it on first use. The returned pointer stays
  // valid while others are added, because a std::map doesn't move its elements. The result is null
  // for an unknown or unreadable name, and the drawing methods then skip that picture, so a
  // partial asset list still gives a screen.
  const Pic* Get(const std::string& name) {
    auto it = cache_.find(name);
    if (it != cache_.end()) return &it->second;
    for (const Entry& e : entries_) {
      if (e.out != name) continue;
      Image img;
      if (!Load(e, root_, img)) return nullptr;
      Pic p;
      p.additive = e.mode == Mode::kAdditive || e.mode == Mode::kAdditiveAlpha;
      p.surface = ToSurface(img, p.additive);
      // A font strip counts as a single frame of full size, because Text cuts out the glyphs
      // itself.
      p.fw = e.mode == Mode::kFont ? img.width : e.width;
      p.fh = e.mode == Mode::kFont ? img.height : e.height;
      return &(cache_[name] = p);
    }
    return nullptr;
  }
  void Put(cairo_t* cr, const std::string& name, double x, double y, int frame = 0) {
    const Pic* p = Get(name);
    if (!p) return;
    cairo_save(cr);
    // The clip is one frame in size and the picture is shifted up behind it. Frame 2 of a picture
    // with 30-pixel frames is drawn 60 pixels higher, which brings that frame into the window.
    // Save and restore keep the clip and operator from reaching later draws.
    cairo_rectangle(cr, x, y, p->fw, p->fh);
    cairo_clip(cr);
    cairo_set_source_surface(cr, p->surface, x, y - double(frame) * p->fh);
    cairo_set_operator(cr, p->additive ? CAIRO_OPERATOR_ADD : CAIRO_OPERATOR_OVER);
    cairo_paint(cr);
    cairo_restore(cr);
  }

  // The top-left sw x sh area of a picture stretched to w x h, as the game's scaled draws do.
  void Stretch(cairo_t* cr, const std::string& name, double x, double y, double w, double h,
               double sw, double sh) {
    const Pic* p = Get(name);
    // A zero size would give a scale that can't be inverted, which puts a cairo context into a
    // lasting error state.
    if (!p || w <= 0 || h <= 0) return;
    cairo_save(cr);
    // The clip is set before scaling, so it is in target pixels and hides whatever lies beyond the
    // sw x sh source area. A strip 2 wide drawn 300 wide is scaled by 150.
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, w / sw, h / sh);
    cairo_set_source_surface(cr, p->surface, 0, 0);
    // The filter belongs to the source pattern, so it has to be set again after each new source.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_set_operator(cr, p->additive ? CAIRO_OPERATOR_ADD : CAIRO_OPERATOR_OVER);
    cairo_paint(cr);
    cairo_restore(cr);
  }

 public:
  // Text with a generated font as the game draws it: glyph table from the .fh file, advance =
  // pre + width + post, spaces glyphHeight / 2, centred on (x, y) when centre is set.
  void Text(cairo_t* cr, const std::string& font, double x, double y, const std::string& text,
            int row, bool centre = true) {
    const Pic* p = Get(font);
    if (!p) return;
    // A height of 0 marks a table that isn't loaded yet. If reading fails it stays 0, and the next
    // call tries again.
    auto& g = glyphs_[font];
    if (g.height == 0) {
      fs::path fh = root_ / font;
      fh.replace_extension(".fh");
      std::string d;
      if (!ReadFile(fh, d)) return;
      std::vector<int> nums;
      // Collects the integers in the file in order and ignores whatever stands between them, so
      // separators and punctuation don't matter.
      for (size_t i = 0; i < d.size();) {
        if (d[i] == '-' || std::isdigit(static_cast<unsigned char>(d[i]))) {
          nums.push_back(std::atoi(d.c_str() + i));
          ++i;
          while (i < d.size() && std::isdigit(static_cast<unsigned char>(d[i]))) ++i;
        } else {
          ++i;
        }
      }
      // Three numbers come first, and the second is the glyph height.
      if (nums.size() < 3) return;
      g.height = nums[1];
      // Then six numbers follow for a glyph: code, x in the strip, one that is skipped here, space
      // before, width and space after. An incomplete last group is dropped, and the mask keeps the
      // code inside the 256-entry tables.
      for (size_t k = 3; k + 5 < nums.size(); k += 6) {
        int c = nums[k] & 255;
        g.x[c] = nums[k + 1];
        g.pre[c] = nums[k + 3];
        g.w[c] = nums[k + 4];
        g.post[c] = nums[k + 5];
      }
    }
    auto adv = [&](unsigned char c) {
      // Codes up to 32 advance like a space. A character missing from the table has zeros
      // throughout, so it takes no room and isn't drawn.
      return c <= 32 ? g.height / 2 : g.pre[c] + g.w[c] + g.post[c];
    };
    int width = 0;
    for (unsigned char c : text) width += adv(c);
    // Integer halves keep glyphs on whole pixels: a width of 15 moves the start by 7. The flag
    // affects x alone; y is the middle of the line in both cases.
    double px = centre ? x - width / 2 : x, py = y - g.height / 2;
    for (unsigned char c : text) {
      if (c > 32 && g.w[c] > 0) {
        cairo_save(cr);
        cairo_rectangle(cr, px + g.pre[c], py, g.w[c], g.height);
        cairo_clip(cr);
        // Places the strip so that the glyph's column falls on the clip and the wanted row on the
        // line. Rows are copies of the font stacked one glyph height apart, and row picks one of
        // them.
        cairo_set_source_surface(cr, p->surface, px + g.pre[c] - g.x[c],
                                 py - double(row) * g.height);
        cairo_paint(cr);
        cairo_restore(cr);
      }
      px += adv(c);
    }
  }

  // A second screen: a roll-out panel, the tutorial note and the HUD pictures.
  void DrawPanels(cairo_t* cr, int ox, int oy) {
    Put(cr, "data/bkgr/evening1.jpg", ox, oy);
    // Tutorial note, inside (140, 100) - (439, 149), as the game places it.
    const int X = ox + 130, Y = oy + 90, W = 300, H = 50;
    // Half the panel's width from its paper edge: 150 + 15 + 320 / 2 = 325. The texts below are
    // centred on it.
    const int PXC = ox + 150 + 15 + 160, PYC = oy + 300 + 4;  // the roll-out's middle
    const std::string t = "data/help/tutorial/";
    Put(cr, t + "leftcorner_top.tga", X, Y);
    // The corners are 10 pixels wide, so the edges start at X + 10 and the far corners at X + 10 +
    // W. With X = 130 that puts the inside at 140 to 439, as stated above.
    Stretch(cr, t + "upside.tga", X + 10, Y, W, 10, 2, 10);
    Put(cr, t + "rightcorner_top.tga", X + 10 + W, Y);
    Stretch(cr, t + "leftside.tga", X, Y + 10, 10, H, 10, 2);
    Put(cr, t + "leftcorner_bottom.tga", X, Y + 10 + H);
    Stretch(cr, t + "center.tga", X + 10, Y + 10, W, H, 10, 10);
    Stretch(cr, t + "bottomside.tga", X + 10, Y + 10 + H, W, 10, 2, 10);
    Put(cr, t + "rightcorner_bottom.tga", X + 10 + W, Y + 10 + H);
    Stretch(cr, t + "rightside.tga", X + 10 + W, Y + 10, 10, H, 10, 2);
    Put(cr, t + "pointer.tga", X + W - 74, Y + H + 19);
    Text(cr, "data/ui/ink_font_small.tga", X + 5, Y + 15, "Swap two pieces to line up", 0, false);
    Text(cr, "data/ui/ink_font_small.tga", X + 5, Y + 30, "three or more of a kind.", 0, false);
    Text(cr, "data/ui/ink_font_small.tga", X + 5, Y + 45, "Clear every gold cell!", 0, false);
    // Roll-out panel, half open.
    const int PX = ox + 150, PY = oy + 300, PW = 320, o = 70, L = PX + 15;
    const std::string r = "data/roll/";
    // The paper runs 70 pixels up and down from PY + 8. Its sides are repeated every 6 pixels,
    // while the centre is stretched in one draw.
    for (int row = PY + 8 - o; row < PY + 8 + o; row += 6) {
      Put(cr, r + "paper_left.tga", L, row);
      Put(cr, r + "paper_right.tga", PX + PW + 9, row);
    }
    Stretch(cr, r + "paper_center.tga", L + 6, PY + 8 - o, PW - 11, 2 * o, 6, 6);
    // The edge bars come after the paper and overlap it by 2 pixels at both ends: the lower bar
    // starts at PY + 76, the paper stops at PY + 78.
    for (int yy : {PY - o, PY + 6 + o}) {
      Put(cr, r + "left_brink.tga", PX, yy);
      Stretch(cr, r + "center_red_line.tga", PX + 11, yy, 4, 10, 2, 10);
      Stretch(cr, r + "center_line.tga", L, yy, PW, 10, 2, 10);
      Stretch(cr, r + "center_red_line.tga", L + PW, yy, 4, 10, 2, 10);
      Put(cr, r + "right_brink.tga", L + PW + 4, yy);
    }
    Text(cr, "data/ui/title_font.tga", PXC, PYC - 40, "Level complete", 0);
    Text(cr, "data/ui/ink_font.tga", PXC, PYC - 8, "Score   12 480", 0);
    Text(cr, "data/ui/ink_font.tga", PXC, PYC + 14, "Next bonus: bomb", 2);
    // A button of the UI kit, 160 wide, in each state, and a slider.
    const char* states[] = {"ignore", "normal", "active", "press"};
    for (int i = 0; i < 4; ++i) {
      int bx = ox + 490, by = oy + 40 + i * 40;
      std::string b = std::string("data/ui/button_");
      Put(cr, b + "left_" + states[i] + ".tga", bx, by);
      Stretch(cr, b + "center_" + states[i] + ".tga", bx + 14, by, 110, 32, 8, 32);
      Put(cr, b + "right_" + states[i] + ".tga", bx + 124, by);
      // The font row follows the button's state by index, and the pressed caption sits one pixel
      // lower. Its x is the middle of the stretched part: 14 + 110 / 2 = 69.
      Text(cr, "data/menu_font_n.tga", bx + 69, by + 16 + (i == 3), states[i], i);
    }
    Put(cr, "data/ui/slider_track.tga", ox + 210, oy + 230);
    // Source and target are both 120 x 12, so nothing is scaled. This just cuts the fill off at
    // 120 pixels, near the knob.
    Stretch(cr, "data/ui/slider_fill.tga", ox + 210, oy + 230, 120, 12, 120, 12);
    Put(cr, "data/ui/slider_knob_normal.tga", ox + 320, oy + 224);
    Put(cr, "data/ui/arrow_left_normal.tga", ox + 40, oy + 222);
    Put(cr, "data/ui/arrow_right_active.tga", ox + 150, oy + 222);
    Put(cr, "data/elements/bonuses/broom/disabled_broom.tga", ox + 490, oy + 310);
    Put(cr, "data/elements/bonuses/broom/broom_glow_fx.tga", ox + 478, oy + 359, 3);
    Put(cr, "data/elements/bonuses/broom/broomdynamic.tga", ox + 40, oy + 300, 2);
    Put(cr, "data/cursors/cursor2.tga", ox + 90, oy + 200);
    Put(cr, "data/fx/seasons/firefly.tga", ox + 60, oy + 150, 2);
    Put(cr, "data/fx/seasons/firefly.tga", ox + 420, oy + 40, 4);
  }

  // The loading screen (gates half open, name board) and a menu screen of the UI kit.
  void DrawMenus(cairo_t* cr, int ox, int oy) {
    Put(cr, "data/ui/bg_loading.jpg", ox, oy);
    Put(cr, "data/menu/gates.jpg", ox + 164, oy + 108, 6);
    Put(cr, "data/menu/mlogo.jpg", ox + 133, oy + 97);
    // The rest is drawn one screen to the right, so the caller has to leave room for two 640-pixel
    // screens.
    ox += 640 + kGap;
    Put(cr, "data/ui/bg_menu.jpg", ox, oy);
    Put(cr, "data/menu/glowname.tga", ox + 180, oy + 1);
    Put(cr, "data/ui/panel_large.tga", ox + 110, oy + 90);
    const char* states[] = {"normal", "active", "normal", "ignore"};
    const char* captions[] = {"Play", "Options", "Help", "Scores"};
    // Font rows for the states above, in the order the button loop of DrawPanels uses: 0 for
    // ignore, 1 for normal, 2 for active.
    const int rows[] = {1, 2, 1, 0};
    for (int i = 0; i < 4; ++i) {
      int bx = ox + 230, by = oy + 140 + i * 48;
      std::string b = std::string("data/ui/button_");
      Put(cr, b + "left_" + states[i] + ".tga", bx, by);
      // The left part takes 14 pixels and the centre 152, so the right part starts at 166 and the
      // caption's middle is 14 + 76 = 90.
      Stretch(cr, b + "center_" + states[i] + ".tga", bx + 14, by, 152, 32, 8, 32);
      Put(cr, b + "right_" + states[i] + ".tga", bx + 166, by);
      Text(cr, "data/menu_font_n.tga", bx + 90, by + 16, captions[i], rows[i]);
    }
    Text(cr, "data/welcome_font.tga", ox + 320, oy + 16, "Welcome, Player!", 0);
    Text(cr, "data/game_font_n.tga", ox + 420, oy + 425, "v1.1", 0);
    Text(cr, "data/game_font_n.tga", ox + 212, oy + 354, "Player", 1, false);
    std::string e = "data/ui/edit_";
    Put(cr, e + "left_active.tga", ox + 200, oy + 340);
    Stretch(cr, e + "center_active.tga", ox + 210, oy + 340, 220, 28, 8, 28);
    Put(cr, e + "right_active.tga", ox + 430, oy + 340);
  }

 private:
  const std::vector<Entry>& entries_;
  fs::path root_;
  std::map<std::string, Pic> cache_;
  struct Glyphs {
    int height = 0;
    int x[256] = {}, w[256] = {}, pre[256] = {}, post[256] = {};
  };
  std::map<std::string, Glyphs> glyphs_;
};

int Scene::Draw(cairo_t* cr, int ox, int oy) {
  // The mock board, 13 columns by 11 rows. A dot is no cell, '=' and '~' choose special cell
  // pictures below, and '#' is an ordinary cell. Each string must have 13 characters, as playable
  // indexes it by column.
  static const char* kMap[11] = {"..#########..", ".###########.", "#############", "####=====####",
                                 "####=====####", "#############", "#####...#####", "###~~###~~###",
                                 "#############", ".###########.", "..#########.."};
  // File stems of the pieces by piece code (1 = LAMP .. 11 = PITCHER).
  static const char* kPieces[] = {nullptr,  "lamp", "fan",     "sakura", "hat",       "pearl",
                                  "scroll", "tea",  "lampred", "fish",   "pearlblue", "pitcher"};
  // Coordinates off the board count as not playable, so the neighbour tests at the right and
  // bottom edges need no checks of their own.
  auto playable = [&](int c, int r) {
    return c >= 0 && c < 13 && r >= 0 && r < 11 && kMap[r][c] != '.';
  };
  Put(cr, "data/bkgr/spring1.jpg", ox, oy);
  const int left = ox + 24, top = oy + 43;
  // The board is painted in three passes: frame, cells, pieces. Frame parts are drawn around each
  // cell, and since the cells are painted later they lie over the parts that fall inside the
  // board.
  for (int r = 0; r < 11; ++r)
    for (int c = 0; c < 13; ++c) {
      if (!playable(c, r)) continue;
      int hx = left + 34 * c, hy = top + 34 * r;
      Put(cr, "data/elements/top.tga", hx - 1, hy - 4);
      Put(cr, "data/elements/bottom.tga", hx - 1, hy + 37);
      Put(cr, "data/elements/left.tga", hx - 3, hy - 1);
      Put(cr, "data/elements/right.tga", hx + 37, hy - 1);
      // With no cell to the right, one more piece 34 pixels after the first carries the edge on to
      // the outer corner. The test for the row below does the same downwards.
      if (!playable(c + 1, r)) {
        Put(cr, "data/elements/top.tga", hx + 33, hy - 4);
        Put(cr, "data/elements/bottom.tga", hx + 33, hy + 37);
      }
      if (!playable(c, r + 1)) {
        Put(cr, "data/elements/left.tga", hx - 3, hy + 33);
        Put(cr, "data/elements/right.tga", hx + 37, hy + 33);
      }
    }
  for (int r = 0; r < 11; ++r)
    for (int c = 0; c < 13; ++c) {
      if (!playable(c, r)) continue;
      char k = kMap[r][c];
      // The '=' cells are decided first, so the diagonal pattern of broken cells can't replace
      // them.
      const char* cell = k == '='                       ? "data/elements/full2x.tga"
                         : (r + c) % 5 == 0 || k == '~' ? "data/elements/broken.tga"
                                                        : "data/elements/normal.tga";
      Put(cr, cell, left + 34 * c, top + 34 * r);
    }
  for (int r = 0; r < 11; ++r)
    for (int c = 0; c < 13; ++c) {
      if (!playable(c, r)) continue;
      int x = left + 34 * c, y = top + 34 * r;
      // A fixed formula spreads the pieces without chance, so the same art gives the same board on
      // each run. Column 2, row 1 gives 14 + 3 + 2 = 19, 19 % 11 = 8, so kind 9, the fish. The
      // result lies between 1 and 11 and so skips the null entry of kPieces.
      int kind = 1 + (c * 7 + r * 3 + (c * r) % 4) % 11;
      // Columns 0 to 6 show the first style and the others the second, so both can be compared on
      // one board.
      int style = c >= 7 ? 2 : 1;
      // This bonus and the multicolor one below take the place of a piece, hence the continue.
      if (r == 6 && c == 3) {
        Put(cr, "data/elements/bonuses/trash/trash.tga", x + 5, y + 6);
        continue;
      }
      if (r == 2 && c == 9) {
        Put(cr, "data/elements/bonuses/multicolor/multicolor.tga", x + 7, y + 5);
        continue;
      }
      // Drawn before the piece, so it lies behind it. The bonuses and locks further down are drawn
      // after it and lie on top.
      if (r == 8 && c == 5) Put(cr, "data/elements/bonuses/random/random.tga", x - 8, y - 11);
      Put(cr, "data/elements/pieces/" + std::string(kPieces[kind]) + std::to_string(style) + ".tga",
          x - 4, y - 4);
      // Puts a coloured bonus on a scattered few cells, for example column 4, row 9, where 20 + 99
      // = 119 = 7 * 17. Its colour follows the piece's kind, so the pair is shown as it belongs
      // together.
      if ((c * 5 + r * 11) % 17 == 0)
        Put(cr,
            "data/elements/bonuses/" + std::string(kColouredBonusDirs[(c + r) % kColouredBonuses]) +
                "/" + kColourNames[BonusColourOf(kind)] + ".tga",
            x + 5, y + 5);
      if (r == 9 && c == 6) Put(cr, "data/elements/bonuses/time/time.tga", x + 5, y + 5);
      if ((c == 1 && r == 5) || (c == 10 && r == 3))
        Put(cr, "data/elements/lock.tga", x + 11, y + 9);
      if (c == 6 && r == 1) Put(cr, "data/elements/lock2.tga", x + 9, y + 9);
    }
  Put(cr, "data/cursors/ncursor.tga", left + 34 * 4 - 6, top + 34 * 5 - 6);
  Put(cr, "data/cursors/sframe.tga", left + 34 * 8 - 6, top + 34 * 7 - 6);
  Put(cr, "data/elements/blick.tga", left + 34 * 2 + 2, top + 34 * 8 + 1, 4);
  Put(cr, "data/fx/explosion2.tga", left + 34 * 11, top + 34 * 5, 2);
  Put(cr, "data/fx/explosion.tga", left + 34 * 11 + 6, top + 34 * 5 + 5, 1);
  Put(cr, "data/interface/bar_progress.tga", ox + 612, oy + 24);
  Put(cr, "data/elements/bonuses/broom/field_broom.tga", ox + 500, oy + 310);
  Put(cr, "data/fx/seasons/spring/sakura.tga", ox + 120, oy + 12, 2);
  Put(cr, "data/fx/seasons/spring/sakura.tga", ox + 330, oy + 20, 5);
  Put(cr, "data/cursors/cursor1.tga", ox + 300, oy + 300);
  Text(cr, "data/menu_font_n.tga", ox + 520, oy + 30, "Level", 0);
  Text(cr, "data/menu_font_n.tga", ox + 520, oy + 48, "12", 0);
  Text(cr, "data/menu_font_n.tga", ox + 520, oy + 118, "Score", 0);
  Text(cr, "data/menu_font_n.tga", ox + 520, oy + 136, "4 250", 0);
  Text(cr, "data/menu_font_n.tga", ox + 508, oy + 92, "Time", 0);
  Text(cr, "data/menu_font_n.tga", ox + 560, oy + 92, "02:35", 0);
  Text(cr, "data/elements/bonuses/broom/broom_font.tga", ox + 558, oy + 386, "3", 0);
  Text(cr, "data/font_digits.tga", left + 34 * 10, top + 34 * 4, "+30", 0);
  Text(cr, "data/combo.tga", left + 34 * 6, top + 34 * 9 + 10, "Combo x2", 0);
  // The height of the mock screen. The callers here use the fixed size and ignore it.
  return 480;
}

// Writes an RGB PNG with the best of the five row filters and the strongest compression: the
// sheet is kept in the repository, so its size matters more than the time it takes.
bool WriteSheetPng(cairo_surface_t* surf, const fs::path& path) {
  const int w = cairo_image_surface_get_width(surf), h = cairo_image_surface_get_height(surf);
  const int stride = cairo_image_surface_get_stride(surf);
  const uint8_t* data = cairo_image_surface_get_data(surf);
  const size_t rowBytes = size_t(w) * 3;
  // PNG treats the row above the first one as zeros, so prev starts that way.
  std::vector<uint8_t> raw, prev(rowBytes, 0), cur(rowBytes), best, trial(rowBytes);
  raw.reserve((rowBytes + 1) * h);
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
    for (int x = 0; x < w; ++x) {
      cur[size_t(x) * 3] = uint8_t(row[x] >> 16);
      cur[size_t(x) * 3 + 1] = uint8_t(row[x] >> 8);
      cur[size_t(x) * 3 + 2] = uint8_t(row[x]);
    }
    // The five filters are tried on the row and the one with the smallest sum of differences wins,
    // as small values tend to compress better. The final size itself isn't measured.
    uint64_t bestCost = ~0ull;
    int bestFilter = 0;
    for (int f = 0; f < 5; ++f) {
      uint64_t cost = 0;
      for (size_t i = 0; i < rowBytes; ++i) {
        // The neighbours are the same channel of the pixel to the left, above, and above left. A
        // pixel is 3 bytes, and positions left of the row count as 0.
        int a = i >= 3 ? cur[i - 3] : 0, b = prev[i], c = i >= 3 ? prev[i - 3] : 0;
        int pred = 0;
        if (f == 1) pred = a;
        if (f == 2) pred = b;
        if (f == 3) pred = (a + b) / 2;
        if (f == 4) {
          // The Paeth predictor: the neighbour closest to a + b - c. With a = 10, b = 20, c = 12
          // the target is 18, the distances are 8, 2 and 6, and b is taken. Ties must go to a,
          // then b, because decoders break them the same way.
          int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
          pred = pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
        }
        // The difference wraps modulo 256, and a decoder's addition undoes it. For the cost it
        // counts as signed, so 250 stands for -6 and costs 6.
        trial[i] = uint8_t(cur[i] - pred);
        cost += std::min<int>(trial[i], 256 - trial[i]);
      }
      if (cost < bestCost) {
        bestCost = cost;
        bestFilter = f;
        best = trial;
      }
    }
    // A PNG row begins with the number of its filter, which is why raw reserves rowBytes + 1 for a
    // row.
    raw.push_back(uint8_t(bestFilter));
    raw.insert(raw.end(), best.begin(), best.end());
    // Prediction works from unfiltered bytes, so the plain row is kept for the next one, not the
    // filtered one.
    std::swap(prev, cur);
  }
  // Starts as the largest size compression can need. The call below replaces it with the size
  // actually used, which is what goes into IDAT.
  uLongf zsize = compressBound(uLong(raw.size()));
  std::vector<uint8_t> z(zsize);
  if (compress2(z.data(), &zsize, raw.data(), uLong(raw.size()), 9) != Z_OK) return false;
  std::string out("\x89PNG\r\n\x1a\n", 8);
  // Appends one PNG chunk. The length counts the data alone, while the checksum also covers the
  // type. Both are written high byte first.
  auto chunk = [&](const char* type, const uint8_t* d, size_t n) {
    uint8_t len[4] = {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
    out.append(reinterpret_cast<char*>(len), 4);
    std::string body(type, 4);
    body.append(reinterpret_cast<const char*>(d), n);
    out += body;
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()));
    uint8_t c[4] = {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)};
    out.append(reinterpret_cast<char*>(c), 4);
  };
  // Width and height, high byte first, then 8 bits per channel, colour type 2 for RGB, and the
  // standard compression and filter methods without interlacing.
  uint8_t ihdr[13] = {uint8_t(w >> 24),
                      uint8_t(w >> 16),
                      uint8_t(w >> 8),
                      uint8_t(w),
                      uint8_t(h >> 24),
                      uint8_t(h >> 16),
                      uint8_t(h >> 8),
                      uint8_t(h),
                      8,
                      2,
                      0,
                      0,
                      0};
  chunk("IHDR", ihdr, 13);
  chunk("IDAT", z.data(), zsize);
  chunk("IEND", nullptr, 0);
  return WriteFileAtomic(path, out);
}

// Places boxes left to right and starts a new row when one would cross the right edge. After a box
// 700 wide, x is 712, and a 600-wide one would need 712 + 600 + 6 = 1318, so it wraps. A row is as
// high as its tallest box. Skipped backgrounds keep their old position. Returns the y below the
// last row.
int Pack(std::vector<Item>& items, bool withBackgrounds, int top) {
  int x = kGap, y = top, rowH = 0;
  for (auto& it : items) {
    if (!withBackgrounds && it.background) continue;
    if (x + it.boxW + kGap > kSheetW) {
      x = kGap;
      y += rowH + kGap;
      rowH = 0;
    }
    it.x = x;
    it.y = y;
    x += it.boxW + kGap;
    rowH = std::max(rowH, it.boxH);
  }
  return y + rowH + kGap;
}

constexpr double kLabelSize = 9;

// The caption under a picture: its folder and name.
std::string LabelOf(const Entry& e) {
  // For example "data/cursors/cursor2.tga" becomes "cursors/cursor2".
  return fs::path(e.out).parent_path().filename().string() + "/" + fs::path(e.out).stem().string();
}

// Width of a caption in the sheet's label font, so that a small picture's box makes room for
// its caption instead of letting it run into the next one.
int LabelWidth(const std::string& text) {
  // Nothing is drawn here; the tiny surface exists because cairo measures text through a context.
  // Face and size must match those used for drawing the captions, or the boxes won't fit them.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
  cairo_t* cr = cairo_create(s);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, kLabelSize);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, text.c_str(), &ext);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  return int(std::ceil(ext.x_advance)) + 4;
}

void DrawItem(cairo_t* cr, const Item& it, bool label) {
  cairo_surface_t* s = ToSurface(it.img, it.additive);
  // Must stay the same formula as the one that sized the box in WriteContactSheet, or frames would
  // spill out of it. A frame 64 wide at scale 1 gives 1288 / 66, so 19 in a row.
  int perRow = std::max(1, int((kSheetW - 2 * kGap) / (it.fw * it.scale + 2)));
  for (int f = 0; f < it.frames; ++f) {
    double dx = it.x + (f % perRow) * (it.fw * it.scale + 2);
    double dy = it.y + (f / perRow) * (it.fh * it.scale + 2);
    cairo_save(cr);
    cairo_rectangle(cr, dx, dy, it.fw * it.scale, it.fh * it.scale);
    cairo_clip(cr);
    cairo_translate(cr, dx, dy);
    cairo_scale(cr, it.scale, it.scale);
    // The context is scaled already, so the frame offset is in the picture's own pixels.
    cairo_set_source_surface(cr, s, 0, -double(f) * it.fh);
    if (it.scale > 1) cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_set_operator(cr, it.additive ? CAIRO_OPERATOR_ADD : CAIRO_OPERATOR_OVER);
    cairo_paint(cr);
    cairo_restore(cr);
  }
  cairo_surface_destroy(s);
  if (label) {
    cairo_set_source_rgb(cr, 0.12, 0.12, 0.14);
    cairo_set_font_size(cr, kLabelSize);
    // The baseline sits 2 pixels above the bottom, in the 11 pixels the box height reserves for
    // the caption. The font face comes from the caller's context.
    cairo_move_to(cr, it.x, it.y + it.boxH - 2);
    cairo_show_text(cr, LabelOf(*it.e).c_str());
  }
}

}  // namespace

bool WriteContactSheet(const std::vector<Entry>& entries, const fs::path& outRoot,
                       const fs::path& png, std::string* error, double zoom,
                       const std::string& only) {
  // A non-empty filter keeps entries whose path contains it. "scene" is special: enlarged, it
  // gives one mock screen and returns here; at normal size it goes on below and adds the mock
  // screens.
  if (only == "scene" && zoom > 1) {
    // One mock screen enlarged, pixels kept sharp, for looking closely.
    int w = int(640 * zoom), h = int(480 * zoom);
    cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(surf);
    cairo_surface_t* one = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 640, 480);
    cairo_t* c1 = cairo_create(one);
    Scene sc(entries, outRoot);
    // Drawn at 1:1 on its own surface and enlarged afterwards, so glyph and frame positions are
    // exactly those of the normal size.
    sc.Draw(c1, 0, 0);
    cairo_destroy(c1);
    cairo_scale(cr, zoom, zoom);
    cairo_set_source_surface(cr, one, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surf);
    bool ok = WriteSheetPng(surf, png);
    cairo_surface_destroy(one);
    cairo_surface_destroy(surf);
    return ok;
  }
  std::vector<Item> items;
  Image ground;
  for (const Entry& e : entries) {
    if (!only.empty() && e.out.find(only) == std::string::npos) continue;
    // The values follow the order of Item's fields, so a field added in the middle has to be added
    // here too. labelW keeps its default until the caption is measured.
    Item it{&e, {}, false, 1.0, 0, 0, 1, 0, 0, 0, 0, false};
    // One unreadable picture ends the whole run, and no sheet is written.
    if (!Load(e, outRoot, it.img)) {
      if (error) *error = "cannot read " + e.out;
      return false;
    }
    it.additive = e.mode == Mode::kAdditive || e.mode == Mode::kAdditiveAlpha;
    // Only the sprites are shown again over a level background; the big pictures and the
    // font strips once are enough (and keep the sheet small).
    it.background = e.out.find("data/bkgr/") == 0 || e.out.find("data/ui/bg_") == 0 ||
                    e.mode == Mode::kFont || e.width > 300 || e.out.find("data/menu/gates") == 0;
    if (e.mode == Mode::kFont) {
      // Fonts: the strip cut into lines that fit the sheet.
      it.fw = std::min(it.img.width, 470);
      it.fh = it.img.height;
      int parts = 1;  // the first glyphs of each row are enough to judge the look
      Image cut(it.fw, it.fh * parts);
      for (int p = 0; p < parts; ++p)
        for (int y = 0; y < it.fh; ++y)
          for (int x = 0; x < it.fw && p * it.fw + x < it.img.width; ++x)
            std::copy_n(it.img.At(p * it.fw + x, y), 4, cut.At(x, p * it.fh + y));
      // From here the item holds the cut strip, so frame size and pixels agree again: at most 470
      // wide, with the full height and so with all font rows.
      it.img = std::move(cut);
      it.frames = parts;
    } else {
      it.fw = e.width;
      it.fh = e.height;
      it.frames = e.frames;
    }
    // Large pictures are shrunk: 640 wide becomes about 115 pixels, and anything from 301 to 639 a
    // quarter of its size.
    if (e.mode != Mode::kFont && it.fw > 300) it.scale = it.fw >= 640 ? 0.18 : 0.25;
    it.scale *= zoom;
    int perRow = std::max(1, int((kSheetW - 2 * kGap) / (it.fw * it.scale + 2)));
    // Rows are rounded up: 20 frames with 19 in a row give (20 + 18) / 19 = 2 rows.
    int cols = std::min(it.frames, perRow), rows = (it.frames + perRow - 1) / perRow;
    it.boxW = int(std::ceil(cols * (it.fw * it.scale + 2)));
    it.boxH = int(std::ceil(rows * (it.fh * it.scale + 2))) + 11;
    it.labelW = LabelWidth(LabelOf(e));
    it.boxW = std::max(it.boxW, it.labelW);
    // Copied before the item is moved into the list on the next line, since the move takes its
    // pixels away. If the filter leaves this picture out, ground stays empty.
    if (e.out == "data/bkgr/spring2.jpg") ground = it.img;
    items.push_back(std::move(it));
  }
  const bool scene = only.empty() || only == "scene";
  // Two rows of mock screens with their gaps, 978 pixels, or nothing when the filter excludes
  // them.
  const int sceneH = scene ? 2 * 480 + 3 * kGap : 0;
  int h1 = Pack(items, true, kGap + sceneH);
  // A full copy, pixels included, because the second half needs its own positions and frame
  // counts.
  std::vector<Item> second = items;
  for (auto& it : second) {
    // Over the background a few frames of each animation show how it sits there.
    if (it.frames > 4) {
      it.frames = 4;
      // The box is one row high. At zoom 1 the four frames do fit in a row, as sprites wider than
      // 300 count as backgrounds: 4 * 302 = 1208.
      it.boxW = std::max(int(std::ceil(4 * (it.fw * it.scale + 2))), it.labelW);
      it.boxH = int(std::ceil(it.fh * it.scale + 2)) + 11;
    }
  }
  // Packed from y = 0, so these positions are relative to the second half. They are moved down by
  // h1 just before drawing.
  int h2 = Pack(second, false, 0);
  int total = h1 + h2;
  cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSheetW, total);
  cairo_t* cr = cairo_create(surf);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_source_rgb(cr, 0.62, 0.62, 0.64);
  cairo_paint(cr);
  if (scene) {
    Scene sc(entries, outRoot);
    sc.Draw(cr, kGap, kGap);
    sc.DrawPanels(cr, 2 * kGap + 640, kGap);
    sc.DrawMenus(cr, kGap, 2 * kGap + 480);
  }
  for (auto& it : items) DrawItem(cr, it, true);
  // The second half: the same pictures over a level background, as in the game.
  cairo_save(cr);
  cairo_rectangle(cr, 0, h1, kSheetW, h2);
  cairo_clip(cr);
  // Without the background picture the lower half keeps the plain grey.
  if (ground.width > 0) {
    // The level background softened (drawn small, then enlarged): it shows the colours the
    // sprites sit on in the game while keeping the sheet small.
    cairo_surface_t* g = ToSurface(ground, false);
    cairo_surface_t* small = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 64, 48);
    cairo_t* sc = cairo_create(small);
    // A tenth in both directions takes a 640 x 480 background to the 64 x 48 of the small surface.
    cairo_scale(sc, 0.1, 0.1);
    cairo_set_source_surface(sc, g, 0, 0);
    cairo_paint(sc);
    cairo_destroy(sc);
    cairo_pattern_t* pat = cairo_pattern_create_for_surface(small);
    cairo_pattern_set_extend(pat, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pat, CAIRO_FILTER_BILINEAR);
    cairo_matrix_t m;  // stretched over the whole lower half
    // A pattern matrix maps sheet pixels to picture pixels, so it holds the inverse of the
    // enlargement: 64 / 1300 across. Moving by -h1 makes the top of the lower half meet row 0 of
    // the picture, and y = h1 + h2 meet row 48.
    cairo_matrix_init_scale(&m, 64.0 / kSheetW, 48.0 / std::max(1, h2));
    cairo_matrix_translate(&m, 0, -h1);
    cairo_pattern_set_matrix(pat, &m);
    cairo_set_source(cr, pat);
    cairo_paint(cr);
    cairo_pattern_destroy(pat);
    // Cairo counts references, so these calls give up the handles held here and leave the drawing
    // already made as it is.
    cairo_surface_destroy(small);
    cairo_surface_destroy(g);
  }
  for (auto& it : second) {
    if (it.background) continue;
    it.y += h1;
    DrawItem(cr, it, false);
  }
  cairo_restore(cr);
  cairo_destroy(cr);
  // Finishes pending drawing, since WriteSheetPng reads the pixel memory directly.
  cairo_surface_flush(surf);
  bool ok = WriteSheetPng(surf, png);
  cairo_surface_destroy(surf);
  if (!ok && error) *error = "cannot write " + png.string();
  return ok;
}

}  // namespace assetc
