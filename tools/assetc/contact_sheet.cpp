#include "tools/assetc/contact_sheet.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "tools/assetc/image.h"

namespace assetc {

namespace fs = std::filesystem;

namespace {

constexpr int kSheetW = 1280;
constexpr int kGap = 6;

// A premultiplied cairo surface of the picture as the game would composite it.
cairo_surface_t* ToSurface(const Image& img, bool additive) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, img.width, img.height);
  cairo_surface_flush(s);
  uint8_t* d = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < img.height; ++y) {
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

struct Item {
  const Entry* e;
  Image img;
  bool additive;
  double scale;
  int fw, fh, frames;  // one frame, unscaled
  int boxW, boxH;      // on the sheet
  int x = 0, y = 0;
  bool background;
};

bool Load(const Entry& e, const fs::path& root, Image& img) {
  if (!ReadPicture(root / e.out, img)) return false;
  if (!e.alpha.empty()) {
    Image a;
    if (ReadTga(root / e.alpha, a) && a.width == img.width && a.height == img.height) {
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
  Scene(const std::vector<Entry>& entries, const fs::path& root) : entries_(entries), root_(root) {}
  ~Scene() {
    for (auto& [k, s] : cache_) cairo_surface_destroy(s.surface);
  }
  int Draw(cairo_t* cr, int ox, int oy);

 private:
  struct Pic {
    cairo_surface_t* surface = nullptr;
    int fw = 0, fh = 0;
    bool additive = false;
  };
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
      p.fw = e.width;
      p.fh = e.height;
      return &(cache_[name] = p);
    }
    return nullptr;
  }
  void Put(cairo_t* cr, const std::string& name, double x, double y, int frame = 0) {
    const Pic* p = Get(name);
    if (!p) return;
    cairo_save(cr);
    cairo_rectangle(cr, x, y, p->fw, p->fh);
    cairo_clip(cr);
    cairo_set_source_surface(cr, p->surface, x, y - double(frame) * p->fh);
    cairo_set_operator(cr, p->additive ? CAIRO_OPERATOR_ADD : CAIRO_OPERATOR_OVER);
    cairo_paint(cr);
    cairo_restore(cr);
  }

  const std::vector<Entry>& entries_;
  fs::path root_;
  std::map<std::string, Pic> cache_;
};

int Scene::Draw(cairo_t* cr, int ox, int oy) {
  static const char* kMap[11] = {"..#########..", ".###########.", "#############", "####=====####",
                                 "####=====####", "#############", "#####...#####", "###~~###~~###",
                                 "#############", ".###########.", "..#########.."};
  static const char* kPieces[] = {"lamp", "fan",     "sakura", "hat",       "pearl",  "scroll",
                                  "tea",  "lampred", "fish",   "pearlblue", "pitcher"};
  static const char* kFamily[] = {"blue",   "red",   "sakura", "orange", "bluelight", "sakura",
                                  "orange", "green", "red",    "orange", "blue",      "sakura"};
  auto playable = [&](int c, int r) {
    return c >= 0 && c < 13 && r >= 0 && r < 11 && kMap[r][c] != '.';
  };
  Put(cr, "data/bkgr/spring1.jpg", ox, oy);
  const int left = ox + 24, top = oy + 43;
  for (int r = 0; r < 11; ++r)
    for (int c = 0; c < 13; ++c) {
      if (!playable(c, r)) continue;
      int hx = left + 34 * c, hy = top + 34 * r;
      Put(cr, "data/elements/top.tga", hx - 1, hy - 4);
      Put(cr, "data/elements/bottom.tga", hx - 1, hy + 37);
      Put(cr, "data/elements/left.tga", hx - 3, hy - 1);
      Put(cr, "data/elements/right.tga", hx + 37, hy - 1);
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
      const char* cell = k == '='                       ? "data/elements/full2x.tga"
                         : (r + c) % 5 == 0 || k == '~' ? "data/elements/broken.tga"
                                                        : "data/elements/normal.tga";
      Put(cr, cell, left + 34 * c, top + 34 * r);
    }
  for (int r = 0; r < 11; ++r)
    for (int c = 0; c < 13; ++c) {
      if (!playable(c, r)) continue;
      int x = left + 34 * c, y = top + 34 * r;
      int kind = (c * 7 + r * 3 + (c * r) % 4) % 11;
      int style = c >= 7 ? 2 : 1;
      if (r == 6 && c == 3) {
        Put(cr, "data/elements/bonuses/trash/trash.tga", x + 5, y + 6);
        continue;
      }
      if (r == 2 && c == 9) {
        Put(cr, "data/elements/bonuses/multicolor/multicolor.tga", x + 7, y + 5);
        continue;
      }
      if (r == 8 && c == 5) Put(cr, "data/elements/bonuses/random/random.tga", x - 8, y - 11);
      Put(cr, "data/elements/pieces/" + std::string(kPieces[kind]) + std::to_string(style) + ".tga",
          x - 4, y - 4);
      static const char* kBonus[] = {"x2", "x3", "bomb", "quake", "move"};
      if ((c * 5 + r * 11) % 17 == 0)
        Put(cr,
            "data/elements/bonuses/" + std::string(kBonus[(c + r) % 5]) + "/" + kFamily[kind] +
                ".tga",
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
  Put(cr, "data/interface/bar_progress.tga", ox + 596, oy + 40);
  Put(cr, "data/elements/bonuses/broom/field_broom.tga", ox + 500, oy + 310);
  Put(cr, "data/fx/seasons/spring/sakura.tga", ox + 120, oy + 12, 2);
  Put(cr, "data/fx/seasons/spring/sakura.tga", ox + 330, oy + 20, 5);
  Put(cr, "data/cursors/cursor1.tga", ox + 300, oy + 300);
  return 480;
}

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

void DrawItem(cairo_t* cr, const Item& it, bool label) {
  cairo_surface_t* s = ToSurface(it.img, it.additive);
  int perRow = std::max(1, int((kSheetW - 2 * kGap) / (it.fw * it.scale + 2)));
  for (int f = 0; f < it.frames; ++f) {
    double dx = it.x + (f % perRow) * (it.fw * it.scale + 2);
    double dy = it.y + (f / perRow) * (it.fh * it.scale + 2);
    cairo_save(cr);
    cairo_rectangle(cr, dx, dy, it.fw * it.scale, it.fh * it.scale);
    cairo_clip(cr);
    cairo_translate(cr, dx, dy);
    cairo_scale(cr, it.scale, it.scale);
    cairo_set_source_surface(cr, s, 0, -double(f) * it.fh);
    if (it.scale > 1) cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_set_operator(cr, it.additive ? CAIRO_OPERATOR_ADD : CAIRO_OPERATOR_OVER);
    cairo_paint(cr);
    cairo_restore(cr);
  }
  cairo_surface_destroy(s);
  if (label) {
    std::string name = fs::path(it.e->out).parent_path().filename().string() + "/" +
                       fs::path(it.e->out).stem().string();
    cairo_set_source_rgb(cr, 0.12, 0.12, 0.14);
    cairo_set_font_size(cr, 9);
    cairo_move_to(cr, it.x, it.y + it.boxH - 2);
    cairo_show_text(cr, name.c_str());
  }
}

}  // namespace

bool WriteContactSheet(const std::vector<Entry>& entries, const fs::path& outRoot,
                       const fs::path& png, std::string* error, double zoom,
                       const std::string& only) {
  std::vector<Item> items;
  Image ground;
  for (const Entry& e : entries) {
    if (!only.empty() && e.out.find(only) == std::string::npos) continue;
    Item it{&e, {}, false, 1.0, 0, 0, 1, 0, 0, 0, 0, false};
    if (!Load(e, outRoot, it.img)) {
      if (error) *error = "cannot read " + e.out;
      return false;
    }
    it.additive = e.mode == Mode::kAdditive || e.mode == Mode::kAdditiveAlpha;
    it.background = e.out.find("data/bkgr/") == 0 || e.out.find("data/ui/bg_") == 0;
    if (e.mode == Mode::kFont) {
      // Fonts: the strip cut into lines that fit the sheet.
      it.fw = std::min(it.img.width, kSheetW - 2 * kGap);
      it.fh = it.img.height;
      int parts = std::min(2, (it.img.width + it.fw - 1) / it.fw);  // enough to judge the look
      Image cut(it.fw, it.fh * parts);
      for (int p = 0; p < parts; ++p)
        for (int y = 0; y < it.fh; ++y)
          for (int x = 0; x < it.fw && p * it.fw + x < it.img.width; ++x)
            std::copy_n(it.img.At(p * it.fw + x, y), 4, cut.At(x, p * it.fh + y));
      it.img = std::move(cut);
      it.frames = parts;
    } else {
      it.fw = e.width;
      it.fh = e.height;
      it.frames = e.frames;
    }
    if (e.mode != Mode::kFont && it.fw > 300) it.scale = it.fw >= 600 ? 0.25 : 0.5;
    it.scale *= zoom;
    int perRow = std::max(1, int((kSheetW - 2 * kGap) / (it.fw * it.scale + 2)));
    int cols = std::min(it.frames, perRow), rows = (it.frames + perRow - 1) / perRow;
    it.boxW = int(std::ceil(cols * (it.fw * it.scale + 2)));
    it.boxH = int(std::ceil(rows * (it.fh * it.scale + 2))) + 11;
    if (e.out == "data/bkgr/spring2.jpg") ground = it.img;
    items.push_back(std::move(it));
  }
  const bool scene = only.empty() || only == "scene";
  const int sceneH = scene ? 480 + 2 * kGap : 0;
  int h1 = Pack(items, true, kGap + sceneH);
  std::vector<Item> second = items;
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
  }
  for (auto& it : items) DrawItem(cr, it, true);
  // The second half: the same pictures over a level background, as in the game.
  cairo_save(cr);
  cairo_rectangle(cr, 0, h1, kSheetW, h2);
  cairo_clip(cr);
  if (ground.width > 0) {
    cairo_surface_t* g = ToSurface(ground, false);
    cairo_pattern_t* pat = cairo_pattern_create_for_surface(g);
    cairo_pattern_set_extend(pat, CAIRO_EXTEND_REPEAT);
    cairo_matrix_t m;
    cairo_matrix_init_translate(&m, 0, -h1);
    cairo_pattern_set_matrix(pat, &m);
    cairo_set_source(cr, pat);
    cairo_paint(cr);
    cairo_pattern_destroy(pat);
    cairo_surface_destroy(g);
  }
  for (auto& it : second) {
    if (it.background) continue;
    it.y += h1;
    DrawItem(cr, it, false);
  }
  cairo_restore(cr);
  cairo_destroy(cr);
  cairo_surface_flush(surf);
  bool ok = cairo_surface_write_to_png(surf, png.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surf);
  if (!ok && error) *error = "cannot write " + png.string();
  return ok;
}

}  // namespace assetc
