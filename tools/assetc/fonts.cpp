// Bitmap fonts: glyphs rendered with FreeType, given a fill gradient, an outline and a soft
// shadow per variant row, packed side by side in one line per row.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/assetc/render.h"

namespace assetc {

namespace {

struct Rgb {
  int r, g, b;
};

Rgb Hex(const char* s) {
  unsigned v = 0;
  std::sscanf(s + (s[0] == '#'), "%x", &v);
  return {int(v >> 16) & 255, int(v >> 8) & 255, int(v) & 255};
}

struct RowLook {
  const char* top;      // fill colour at the top of the glyph row
  const char* bottom;   // fill colour at the bottom
  const char* outline;  // outline colour
  float outlineAlpha;
  float shadowAlpha;
};

struct Style {
  const char* name;
  int outline;  // outline radius in pixels (0 = none)
  int shadow;   // shadow offset to the lower right (light comes from the upper left)
  std::vector<RowLook> rows;
};

// Row order of button fonts: state 0 (labels, the HUD and disabled widgets all draw with it, so
// it must read well on paper and on dark ground), normal, active (under the pointer), pressed.
const Style kStyles[] = {
    {"menu",
     1,
     1,
     {{"#fffaf0", "#efe0c4", "#3b1710", 0.95f, 0.5f},
      {"#fff0c8", "#e8c27a", "#3b1710", 0.95f, 0.5f},
      {"#fff6c0", "#f6c14a", "#6a140c", 1.0f, 0.55f},
      {"#f7d27a", "#d99a2b", "#3b0d08", 1.0f, 0.45f}}},
    {"game",
     1,
     1,
     {{"#fffaf0", "#efe2c8", "#2d1a12", 0.9f, 0.45f},
      {"#fff0c8", "#e8c680", "#2d1a12", 0.9f, 0.45f},
      {"#fff0a8", "#f4bd45", "#4a130b", 1.0f, 0.5f},
      {"#f3cd77", "#d2922b", "#3b0d08", 1.0f, 0.4f}}},
    // Dark ink for text on paper and silk (panels, scrolls, help pages): no outline, and no
    // shadow either (it would add a row, and so widen every word space, for a faint emboss).
    {"ink",
     0,
     0,
     {{"#4a3226", "#3a2218", "#000000", 0.0f, 0.0f},
      {"#2a140c", "#2a140c", "#000000", 0.0f, 0.0f},
      {"#c8302a", "#9a1a16", "#000000", 0.0f, 0.0f},
      {"#7a1016", "#5a0a10", "#000000", 0.0f, 0.0f}}},
    // Typed text in edit fields: the fields are pale cream in every state, so every row keeps
    // dark ink (a cream or red caption would fade into the field); a disabled field is greyer.
    {"field",
     0,
     0,
     {{"#6a5448", "#5a4438", "#000000", 0.0f, 0.0f},
      {"#2a140c", "#2a140c", "#000000", 0.0f, 0.0f},
      {"#1e0c06", "#1e0c06", "#000000", 0.0f, 0.0f},
      {"#3a0c0a", "#300a08", "#000000", 0.0f, 0.0f}}},
    {"title", 1, 1, {{"#c01820", "#7a1016", "#f3cf72", 0.9f, 0.25f}}},
    {"digits", 2, 2, {{"#fff7c9", "#f2b43a", "#4b1a08", 1.0f, 0.5f}}},
    {"welcome", 2, 2, {{"#fffaf0", "#f6dfb0", "#6d1410", 0.9f, 0.5f}}},
    {"combo", 3, 3, {{"#fff3a6", "#e8553a", "#3d0b0b", 1.0f, 0.55f}}},
    {"broom", 2, 2, {{"#ffffff", "#ffe08a", "#3b2410", 1.0f, 0.5f}}},
};

const Style* FindStyle(const std::string& name) {
  for (auto& s : kStyles)
    if (name == s.name) return &s;
  return nullptr;
}

struct Glyph {
  int code = 0;
  int cellW = 0;           // cell width in the image
  int pre = 0, post = 0;   // signed offsets, |v| <= 7
  int inkX = 0, inkY = 0;  // where the coverage bitmap goes in the cell
  int bw = 0, bh = 0;
  std::vector<uint8_t> cov;
};

// Over-composite of straight colour c with alpha a onto dst (straight).
void Over(float* dst, float r, float g, float b, float a) {
  float da = dst[3];
  float oa = a + da * (1 - a);
  if (oa <= 0) return;
  dst[0] = (r * a + dst[0] * da * (1 - a)) / oa;
  dst[1] = (g * a + dst[1] * da * (1 - a)) / oa;
  dst[2] = (b * a + dst[2] * da * (1 - a)) / oa;
  dst[3] = oa;
}

// Renders a glyph into the face's slot, scaled upright about the baseline where its ink would
// rise above asc or hang below desc, so that it fits the row. False when the face has no glyph.
bool LoadFitted(FT_Face face, int code, int asc, int desc) {
  const FT_Int32 flags = FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT;
  if (FT_Load_Char(face, FT_ULong(code), flags)) return false;
  auto top = [&] { return face->glyph->bitmap_top; };
  auto below = [&] { return int(face->glyph->bitmap.rows) - face->glyph->bitmap_top; };
  double k = 1;
  if (top() > asc) k = std::min(k, double(asc) / top());
  if (below() > desc) k = std::min(k, double(desc) / below());
  k = std::max(k, 0.5);  // never flatter than half: a face this odd keeps some ink outside
  // Anti-aliasing rounds outwards: shrink a little further until the ink fits.
  for (int tries = 0; k < 1 && tries < 12 && (top() > asc || below() > desc); ++tries) {
    FT_Matrix m = {0x10000, 0, 0, FT_Fixed(std::lround(k * 0x10000))};
    FT_Set_Transform(face, &m, nullptr);
    int failed = FT_Load_Char(face, FT_ULong(code), flags);
    FT_Set_Transform(face, nullptr, nullptr);
    if (failed) return false;
    k *= 0.97;
  }
  return true;
}

}  // namespace

bool RenderFont(const Entry& e, const std::filesystem::path& faceFile, Image& out,
                std::string& glyphFile, std::string* error) {
  auto param = [&](const char* k, const char* d) {
    auto it = e.params.find(k);
    return it == e.params.end() ? std::string(d) : it->second;
  };
  int size = std::atoi(param("size", "16").c_str());
  const Style* style = FindStyle(param("style", "game"));
  if (!style || size < 6 || size > 96) {
    if (error) *error = "bad font size or style";
    return false;
  }
  int rows = int(style->rows.size());
  FT_Library lib;
  if (FT_Init_FreeType(&lib)) {
    if (error) *error = "FreeType failed to start";
    return false;
  }
  FT_Face face;
  if (FT_New_Face(lib, faceFile.c_str(), 0, &face)) {
    FT_Done_FreeType(lib);
    if (error) *error = "cannot open font face " + faceFile.string();
    return false;
  }
  FT_Set_Pixel_Sizes(face, 0, FT_UInt(size));
  // The game makes a space half a row wide, so the row is as high as the ink of the printable
  // ASCII glyphs and no higher: the accents of Latin-1 capitals (and the few marks that hang
  // lower) would make it three pixels taller and every word space wider. Those glyphs are
  // squeezed upright into the row instead (see LoadFitted).
  int asc = 0, desc = 0;
  for (int code = 33; code < 127; ++code) {
    if (FT_Load_Char(face, FT_ULong(code), FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT)) continue;
    asc = std::max(asc, face->glyph->bitmap_top);
    desc = std::max(desc, int(face->glyph->bitmap.rows) - face->glyph->bitmap_top);
  }
  int pad = style->outline;
  int glyphH = asc + desc + 2 * pad + style->shadow;
  int baseline = pad + asc;

  std::vector<Glyph> glyphs;
  for (int code = 33; code < 256; ++code) {
    if (code >= 127 && code < 160) continue;  // control codes of Latin-1
    Glyph g;
    g.code = code;
    int advance = 0;
    if (LoadFitted(face, code, asc, desc)) {
      FT_GlyphSlot s = face->glyph;
      advance = int(std::lround(s->advance.x / 64.0));
      g.bw = int(s->bitmap.width);
      g.bh = int(s->bitmap.rows);
      g.cov.assign(size_t(g.bw) * g.bh, 0);
      for (int y = 0; y < g.bh; ++y)
        for (int x = 0; x < g.bw; ++x)
          g.cov[size_t(y) * g.bw + x] = s->bitmap.buffer[y * s->bitmap.pitch + x];
      int left = s->bitmap_left - pad;
      int right = s->bitmap_left + g.bw + pad + style->shadow;
      if (g.bw == 0) {
        left = 0;
        right = advance;
      }
      // The glyph table keeps offsets of at most 7 pixels: widen the cell where needed.
      int pre = std::clamp(left, -7, 7);
      int cellLeft = std::min(left, pre);
      int cellRight = std::max(right, cellLeft + 1);
      int post = advance - cellRight;
      if (post > 7) {
        cellRight += post - 7;
        post = 7;
      }
      if (post < -7) post = -7;
      g.pre = pre;
      g.post = post;
      g.cellW = std::min(cellRight - cellLeft, 255);
      g.inkX = s->bitmap_left - cellLeft;
      g.inkY = baseline - s->bitmap_top;
      if (cellLeft < pre) g.pre = pre;  // clamped: the glyph sits slightly right
    }
    if (g.cellW > 0) glyphs.push_back(std::move(g));
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);

  int imageW = 0;
  for (auto& g : glyphs) imageW += g.cellW + 1;
  if (imageW > 65535) {
    if (error) *error = "font image too wide";
    return false;
  }
  out = Image(imageW, glyphH * rows);
  char buf[96];
  std::snprintf(buf, sizeof buf, "%d %d %d\n", glyphH / 2, glyphH, int(glyphs.size()));
  glyphFile = buf;

  int x0 = 0;
  const int r = style->outline;
  for (auto& g : glyphs) {
    std::snprintf(buf, sizeof buf, "%d %d 0 %d %d %d\n", g.code, x0, g.pre, g.cellW, g.post);
    glyphFile += buf;
    // Coverage in cell coordinates.
    std::vector<float> cov(size_t(g.cellW) * glyphH, 0.f);
    for (int y = 0; y < g.bh; ++y)
      for (int x = 0; x < g.bw; ++x) {
        int cx = g.inkX + x, cy = g.inkY + y;
        if (cx >= 0 && cx < g.cellW && cy >= 0 && cy < glyphH)
          cov[size_t(cy) * g.cellW + cx] = g.cov[size_t(y) * g.bw + x] / 255.f;
      }
    // Outline: coverage dilated over a disc of radius r (soft edge from the distance).
    std::vector<float> outl(cov.size(), 0.f);
    for (int y = 0; y < glyphH; ++y)
      for (int x = 0; x < g.cellW; ++x) {
        float m = 0;
        for (int dy = -r - 1; dy <= r + 1; ++dy)
          for (int dx = -r - 1; dx <= r + 1; ++dx) {
            int sx = x + dx, sy = y + dy;
            if (sx < 0 || sy < 0 || sx >= g.cellW || sy >= glyphH) continue;
            float d = std::sqrt(float(dx * dx + dy * dy));
            float w = std::clamp(r + 0.5f - d, 0.f, 1.f);
            m = std::max(m, cov[size_t(sy) * g.cellW + sx] * w);
          }
        outl[size_t(y) * g.cellW + x] = m;
      }
    for (int row = 0; row < rows; ++row) {
      const RowLook& look = style->rows[size_t(row)];
      Rgb top = Hex(look.top), bot = Hex(look.bottom), ol = Hex(look.outline);
      for (int y = 0; y < glyphH; ++y)
        for (int x = 0; x < g.cellW; ++x) {
          float px[4] = {0, 0, 0, 0};
          int sx = x - style->shadow, sy = y - style->shadow;
          if (style->shadow > 0 && sx >= 0 && sy >= 0) {
            float s = r > 0 ? outl[size_t(sy) * g.cellW + sx] : cov[size_t(sy) * g.cellW + sx];
            Over(px, 10, 6, 4, s * look.shadowAlpha);
          }
          if (r > 0) Over(px, ol.r, ol.g, ol.b, outl[size_t(y) * g.cellW + x] * look.outlineAlpha);
          float t = float(y - pad) / float(std::max(1, asc + desc));
          t = std::clamp(t, 0.f, 1.f);
          // A touch of sheen above the middle, as if lit from above.
          float fr = top.r + (bot.r - top.r) * t, fg = top.g + (bot.g - top.g) * t,
                fb = top.b + (bot.b - top.b) * t;
          Over(px, fr, fg, fb, cov[size_t(y) * g.cellW + x]);
          uint8_t* o = out.At(x0 + x, row * glyphH + y);
          o[0] = uint8_t(std::lround(std::clamp(px[0], 0.f, 255.f)));
          o[1] = uint8_t(std::lround(std::clamp(px[1], 0.f, 255.f)));
          o[2] = uint8_t(std::lround(std::clamp(px[2], 0.f, 255.f)));
          o[3] = uint8_t(std::lround(std::clamp(px[3] * 255.f, 0.f, 255.f)));
        }
    }
    x0 += g.cellW + 1;
  }
  return true;
}

}  // namespace assetc
