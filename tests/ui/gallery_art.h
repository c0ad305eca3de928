// The gallery's own small pictures, drawn by code: lacquer buttons with gold edges, dark
// editor fields, sliders with a lantern knob, arrows, a focus frame and a blossom, on a
// dark teal ground. Written under dir/ with the names the gallery layout uses.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>

#include "tests/ui/ui_files.h"

namespace uitest {

struct Palette {
  Rgba fill, edge;
};

// Button colours by state: disabled, normal, active, pressed.
inline const Palette kLacquer[4] = {{{80, 72, 70}, {104, 96, 92}},
                                    {{164, 38, 34}, {222, 178, 88}},
                                    {{204, 62, 42}, {252, 218, 126}},
                                    {{116, 26, 24}, {196, 146, 70}}};
inline const Palette kField[4] = {{{44, 40, 40}, {96, 90, 86}},
                                  {{36, 28, 26}, {150, 110, 70}},
                                  {{44, 34, 30}, {252, 218, 126}},
                                  {{28, 20, 18}, {212, 90, 60}}};

inline uint8_t Clamp8(int v) {
  return uint8_t(std::clamp(v, 8, 255));
}  // never pure black

inline Rgba Shade(Rgba c, int d) {
  return {Clamp8(c.r + d), Clamp8(c.g + d), Clamp8(c.b + d), c.a};
}

// A rounded box W x H: a one-pixel edge, a fill lit from the top. Corners outside the radius
// are pure black, which the renderer leaves transparent.
inline Rgba BoxPixel(int x, int y, int W, int H, int radius, const Palette& p) {
  const int cx = x < radius ? radius - 1 - x : (x >= W - radius ? x - (W - radius) : -1);
  const int cy = y < radius ? radius - 1 - y : (y >= H - radius ? y - (H - radius) : -1);
  if (cx >= 0 && cy >= 0) {
    const int d2 = cx * cx + cy * cy;
    if (d2 >= radius * radius) return {0, 0, 0};
    if (d2 >= (radius - 1) * (radius - 1)) return p.edge;
  }
  if (x == 0 || y == 0 || x == W - 1 || y == H - 1) return p.edge;
  const int light = 34 - (y * 56) / std::max(1, H - 1);
  Rgba c = Shade(p.fill, light);
  if (y == 1) c = Shade(c, 30);  // a glint under the top edge
  return c;
}

// Columns [from, from + w) of a box of width W written as one piece.
inline void WriteBoxSlice(const std::string& path, int from, int w, int W, int H, int radius,
                          const Palette& p) {
  WriteTga(path, w, H, false, [&](int x, int y) { return BoxPixel(from + x, y, W, H, radius, p); });
}

inline void WriteGalleryArt(const std::string& dir) {
  const std::string d = dir + "/";
  // The ground: a dark teal wash with a gold rule under the column heads.
  WriteTga(d + "bg.tga", 640, 480, false, [](int x, int y) {
    if (y == 30 && x > 8 && x < 632) return Rgba{170, 130, 60};
    const int t = (y * 24) / 480;
    const int band = ((y / 4) % 2) ? 2 : 0;
    return Rgba{Clamp8(22 - t / 2 + band), Clamp8(48 - t + band), Clamp8(52 - t + band)};
  });
  for (int s = 0; s < 4; s++) {
    const std::string n = std::to_string(s);
    WriteTga(d + "btn" + n + ".tga", 110, 26, false,
             [&](int x, int y) { return BoxPixel(x, y, 110, 26, 6, kLacquer[s]); });
    // Three-piece buttons: end pieces of 8 columns and a 4-column centre to stretch.
    WriteBoxSlice(d + "ie_l" + n + ".tga", 0, 8, 24, 26, 6, kLacquer[s]);
    WriteBoxSlice(d + "ie_c" + n + ".tga", 10, 4, 24, 26, 6, kLacquer[s]);
    WriteBoxSlice(d + "ie_r" + n + ".tga", 16, 8, 24, 26, 6, kLacquer[s]);
    WriteBoxSlice(d + "ed_l" + n + ".tga", 0, 8, 24, 26, 3, kField[s]);
    WriteBoxSlice(d + "ed_c" + n + ".tga", 10, 4, 24, 26, 3, kField[s]);
    WriteBoxSlice(d + "ed_r" + n + ".tga", 16, 8, 24, 26, 3, kField[s]);
    // Lantern knob: a red body between gold caps.
    WriteTga(d + "knob" + n + ".tga", 12, 20, false, [&](int x, int y) {
      if (y < 3 || y > 16) return (x >= 3 && x <= 8) ? kLacquer[s].edge : Rgba{0, 0, 0};
      return BoxPixel(x, y - 3, 12, 14, 5, kLacquer[s]);
    });
    // Arrows: triangles pointing out of the selector.
    for (int dir2 = 0; dir2 < 2; dir2++) {
      WriteTga(d + (dir2 ? "arrow_r" : "arrow_l") + n + ".tga", 16, 26, false, [&](int x, int y) {
        const int fx = dir2 ? x : 15 - x;  // distance from the base of the triangle
        const int half = 8 - (fx * 8) / 12;
        if (fx < 2 || fx > 13 || std::abs(y - 13) > half) return Rgba{0, 0, 0};
        return std::abs(y - 13) == half ? kLacquer[s].edge : Shade(kLacquer[s].fill, 20);
      });
    }
    // A cherry blossom: five petals round a gold heart, duller when disabled.
    WriteTga(d + "blossom" + n + ".tga", 18, 18, false, [&](int x, int y) {
      const double dx = x - 8.5, dy = y - 8.5;
      const double r = std::sqrt(dx * dx + dy * dy), a = std::atan2(dy, dx);
      const double petal = 5.5 + 3.0 * std::cos(5 * a);
      if (r < 2.2) return Rgba{240, 190, 70};
      if (r > petal) return Rgba{0, 0, 0};
      const int k = int(40 * r / 9);
      const Rgba petalBase = s == 0   ? Rgba{170, 150, 156}
                             : s == 3 ? Rgba{230, 120, 150}
                                      : Rgba{250, 190, 206};
      return Shade(petalBase, s == 2 ? 10 - k / 2 : -k / 2);
    });
  }
  // Hint panel: teal with a gold edge (shown in its own disabled state).
  const Palette hint{{40, 74, 78}, {200, 160, 80}};
  WriteBoxSlice(d + "hint_l.tga", 0, 8, 24, 22, 4, hint);
  WriteBoxSlice(d + "hint_c.tga", 10, 4, 24, 22, 4, hint);
  WriteBoxSlice(d + "hint_r.tga", 16, 8, 24, 22, 4, hint);
  // Slider tracks: a dark groove and a gold fill.
  WriteTga(d + "track.tga", 110, 8, false, [](int, int y) {
    return y == 0 ? Rgba{14, 10, 10} : (y == 7 ? Rgba{90, 70, 60} : Rgba{34, 24, 22});
  });
  WriteTga(d + "fill.tga", 110, 8, false, [](int, int y) {
    return y == 0 ? Rgba{120, 80, 30} : Shade({232, 184, 76}, 12 - y * 4);
  });
  // Focus frame: gold brackets and rules above and below.
  const Rgba gold{236, 196, 96};
  WriteTga(d + "frame_l.tga", 16, 38, false, [&](int x, int y) {
    if ((x == 12 || x == 13) && y > 0 && y < 37) return gold;
    if ((y <= 1 || y >= 36) && x >= 12) return gold;
    return Rgba{0, 0, 0};
  });
  WriteTga(d + "frame_c.tga", 2, 38, false, [&](int, int y) {
    return (y <= 1 || y >= 36) ? gold : Rgba{0, 0, 0};
  });
  WriteTga(d + "frame_r.tga", 16, 38, false, [&](int x, int y) {
    if ((x == 2 || x == 3) && y > 0 && y < 37) return gold;
    if ((y <= 1 || y >= 36) && x <= 3) return gold;
    return Rgba{0, 0, 0};
  });
  WriteBlockFont(d + "font.tga");
}

}  // namespace uitest
