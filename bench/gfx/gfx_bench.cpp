// The blitters, each draw mode on 143 sprites of 34 x 34 and on a full-screen layer, and a
// typical game frame, against memcpy of the same rectangles (in cache) and pixman on the same
// pixels. The ratios are printed at the end of the run, from the medians (CPU time, so that a
// shared machine's preemption does not count) of the same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/support/ratio.h"
#include "gfx/draw.h"
#include "gfx/font.h"
#include "gfx/internal.h"
#include "gfx/kernels.h"
#include "gfx/sprite.h"
#include "gfx/state.h"

#if TEAHOUSE_HAVE_PIXMAN
#include <pixman.h>
#endif

namespace {

// The 143 cells make 13 columns by 11 rows. They span x 99 to 541 and y 53 to 427, so no cell
// crosses the screen's edge.
constexpr int kScreenW = 640, kScreenH = 480, kCell = 34, kCells = 143;
constexpr int kParticle = 64, kParticles = 40, kGlyphW = 32, kGlyphH = 40, kGlyphs = 30;
constexpr uint32_t kColor = 0xA0FF8040;

// The last cell, 142, falls in column 142 % 13 = 12, at x = 99 + 12 x 34 = 507.
int CellX(int i) {
  return 99 + (i % 13) * kCell;
}
// Integer division gives the row: cell 142 is in row 10, at y = 53 + 10 x 34 = 393.
int CellY(int i) {
  return 53 + (i / 13) * kCell;
}
// Scatters the particles in a fixed pattern, so our frame, the memcpy frame and the pixman frame
// hit the same places. The modulus, 576, keeps the whole 64-pixel square on the screen: particle 6
// gives 582 % 576 = 6.
int ParticleX(int i) {
  return (i * 97) % (kScreenW - kParticle);
}
// The modulus here is 416, the last y at which a particle still fits: particle 7 gives 427 % 416 =
// 11.
int ParticleY(int i) {
  return (i * 61) % (kScreenH - kParticle);
}
// A step of 20 under a width of 32 makes neighbouring glyphs overlap by 12 pixels. The last one
// starts at 588 and ends at 620, inside the screen.
int GlyphX(int i) {
  return 8 + i * 20;
}
// The glyphs cover y 420 to 460, so they also overlap the last row of cells, which ends at 427.
constexpr int kGlyphY = 420;

// A picture with a round, soft-edged alpha plane like the game's pieces (mostly opaque,
// transparent corners, a blended rim).
void Fill(Sprite* s, std::mt19937& rng, bool withAlpha, bool keyed) {
  const int w = s->pixelCols, h = s->pixelRows;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The OR sets the lowest bit of red, green and blue in r5g6b5, so a random pixel is never 0.
      // Zero is left to the keyed pixels below.
      uint16_t v = uint16_t(rng() | 0x0821);
      // Clears every seventh diagonal, so about one pixel in seven is a hole. The random number is
      // drawn either way, which keeps the sequence independent of the keying.
      if (keyed && ((x + y) % 7 == 0)) v = 0;
      // The pitch is in bytes and pixels are 16 bits wide, hence the division by 2.
      s->pixels[size_t(y) * (s->pitch / 2) + x] = v;
    }
  if (!withAlpha) return;
  // The alpha plane is packed, one byte per pixel with rows of exactly w bytes, unlike the pixel
  // rows, which follow the pitch.
  s->alpha = std::make_unique<uint8_t[]>(size_t(w) * h);
  s->alphaCols = w;
  s->alphaRows = h;
  // The circle takes its radius from the shorter side. On the 640 x 480 layer it is 480 across, so
  // about two fifths of that picture is fully transparent.
  const float cx = (w - 1) / 2.0f, cy = (h - 1) / 2.0f, r = std::min(w, h) / 2.0f;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) / r;
      // Opaque up to 0.85 of the radius, then a linear fade to 0 at the edge. A distance of 0.925
      // gives 0.075 / 0.15 = 0.5, stored as 127.
      float a = d < 0.85f ? 1.0f : d > 1.0f ? 0.0f : (1.0f - d) / 0.15f;
      s->alpha[size_t(y) * w + x] = uint8_t(a * 255.0f);
    }
}

struct Scene {
  Sprite* screen = nullptr;
  Sprite* piece = nullptr;       // 34 x 34 with alpha
  Sprite* cell = nullptr;        // 34 x 34 opaque, keyed
  Sprite* layer = nullptr;       // 640 x 480 with alpha
  Sprite* background = nullptr;  // 640 x 480 opaque
  Sprite* particle = nullptr;    // 64 x 64 opaque
  Sprite* glyph = nullptr;       // 32 x 40 with alpha
};

// Builds the pictures on the first call and returns the same ones afterwards. The fixed seed and
// the fixed order of the Fill calls give the same pixels in each run; a Fill added in between
// would change those after it.
Scene& Get() {
  static Scene scene = [] {
    Scene s;
    std::mt19937 rng(7);
    s.screen = grCreateSprite(kScreenW, kScreenH, "");
    // Each sprite is locked before Fill, which writes straight through its pixel pointer.
    grLock(s.screen);
    s.piece = grCreateSprite(kCell, kCell, "");
    grLock(s.piece);
    Fill(s.piece, rng, true, false);
    s.cell = grCreateSprite(kCell, kCell, "");
    grLock(s.cell);
    Fill(s.cell, rng, false, true);
    // The particle is filled with the same zero diagonals but does not get this flag.
    s.cell->flags |= 1;
    s.layer = grCreateSprite(kScreenW, kScreenH, "");
    grLock(s.layer);
    Fill(s.layer, rng, true, false);
    s.background = grCreateSprite(kScreenW, kScreenH, "");
    grLock(s.background);
    Fill(s.background, rng, false, false);
    s.particle = grCreateSprite(kParticle, kParticle, "");
    grLock(s.particle);
    Fill(s.particle, rng, false, true);
    s.glyph = grCreateSprite(kGlyphW, kGlyphH, "");
    grLock(s.glyph);
    Fill(s.glyph, rng, true, false);
    // grDraw and grFillRect are given no destination, so the target must be set before the first
    // draw.
    grSetTarget(s.screen);
    return s;
  }();
  return scene;
}

// ---- Ours ---------------------------------------------------------------------------------

void Small(benchmark::State& state, Sprite* Scene::*which, uint32_t mode) {
  // Fetched before the loop, so that building the scene is not part of the measured time.
  Scene& s = Get();
  // The picture comes as a pointer to member because main registers the benchmarks before the
  // scene exists; it is resolved here, when the benchmark runs.
  Sprite* sp = s.*which;
  for (auto _ : state) {
    // One iteration is the whole set of 143 draws, so the reported time covers 143 x 34 x 34 =
    // 165308 pixels and not one sprite.
    for (int i = 0; i < kCells; ++i)
      grDraw(mode, CellX(i), CellY(i), kCell, kCell, sp, 0, 0, kCell, kCell, kColor, 0);
    // Makes the compiler treat the written pixels as read, so the drawing cannot be optimised
    // away.
    benchmark::ClobberMemory();
  }
}
// One iteration is a single draw of 307200 pixels, almost twice what Small covers. Compare each
// only with benchmarks of its own size.
void Full(benchmark::State& state, Sprite* Scene::*which, uint32_t mode) {
  Scene& s = Get();
  Sprite* sp = s.*which;
  for (auto _ : state) {
    grDraw(mode, 0, 0, kScreenW, kScreenH, sp, 0, 0, kScreenW, kScreenH, kColor, 0);
    benchmark::ClobberMemory();
  }
}

// One draw mode with the picture for each size. The name follows "Small/" or "Full/" both when
// main registers the benchmark and when it looks up the result.
struct ModeCase {
  const char* name;
  Sprite* Scene::*small;
  Sprite* Scene::*full;
  uint32_t mode;
};
// Modes that use an alpha plane take piece and layer, the others cell and background. The first
// two rows share one mode and differ only in the picture. The names NormalAlpha, NormalCopy and
// Add are also spelled out in main's pixman ratios, so rename them in both places.
const ModeCase kModeCases[] = {
    {"NormalAlpha", &Scene::piece, &Scene::layer, DRAW_NORMAL},
    {"NormalCopy", &Scene::cell, &Scene::background, DRAW_NORMAL},
    {"Add", &Scene::cell, &Scene::background, DRAW_ADD},
    {"Opacity", &Scene::cell, &Scene::background, DRAW_OPACITY},
    {"AlphaOpacity", &Scene::piece, &Scene::layer, DRAW_ALPHA_OPACITY},
    {"Tint", &Scene::cell, &Scene::background, DRAW_TINT},
    {"TintAlpha", &Scene::piece, &Scene::layer, DRAW_TINT_ALPHA},
    {"SurfaceOpacity", &Scene::cell, &Scene::background, DRAW_SURFACE_OPACITY},
    {"SurfaceAlphaOpacity", &Scene::piece, &Scene::layer, DRAW_SURFACE_ALPHA_OPACITY},
};

void FillSmall(benchmark::State& state, uint32_t color) {
  // Called only for its effect: it makes sure the scene is built and the target set before timing
  // starts.
  Get();
  for (auto _ : state) {
    for (int i = 0; i < kCells; ++i)
      grFillRect(CellX(i), CellY(i), CellX(i) + kCell, CellY(i) + kCell, color);
    benchmark::ClobberMemory();
  }
}
void FillFull(benchmark::State& state, uint32_t color) {
  Get();
  for (auto _ : state) {
    grFillRect(0, 0, kScreenW, kScreenH, color);
    benchmark::ClobberMemory();
  }
}

// Paints from back to front: background, cells, pieces, additive particles, glyphs. MemcpyFrame
// and BM_FramePixman repeat the same rectangles in the same order, so a change here must be made
// in all three or the frame ratios compare different work.
void DrawFrame() {
  Scene& s = Get();
  grDraw(0, 0, s.background, 0);
  for (int i = 0; i < kCells; ++i) grDraw(CellX(i), CellY(i), s.cell, 0);
  for (int i = 0; i < kCells; ++i) grDraw(CellX(i), CellY(i), s.piece, 0);
  for (int i = 0; i < kParticles; ++i) grDraw(DRAW_ADD, ParticleX(i), ParticleY(i), s.particle, 0);
  for (int i = 0; i < kGlyphs; ++i) grDraw(GlyphX(i), kGlyphY, s.glyph, 0);
}
void BM_Frame(benchmark::State& state) {
  for (auto _ : state) {
    DrawFrame();
    benchmark::ClobberMemory();
  }
}

// ---- memcpy of the same rectangles --------------------------------------------------------
// The floor: each draw's rectangle copied row by row from its picture into the screen, as a
// copy with no key, no blend and no clipping would, while both sit in the cache.

struct Plain {
  int w, h;
  std::vector<uint16_t> pixels;
  // Filling with a non-zero value writes to all the memory up front, so page faults do not fall in
  // the timed copies. The value itself does not matter to memcpy.
  Plain(int width, int height) : w(width), h(height), pixels(size_t(width) * height, 0x1234) {}
};
// Has the sizes of the pictures in Scene, but without alpha planes, since only the 16-bit pixels
// are copied.
struct PlainScene {
  Plain screen{kScreenW, kScreenH}, background{kScreenW, kScreenH}, cell{kCell, kCell},
      piece{kCell, kCell}, particle{kParticle, kParticle}, glyph{kGlyphW, kGlyphH};
};
PlainScene& GetPlain() {
  static PlainScene scene;
  return scene;
}

// Does no bounds check: the rectangle must lie wholly on the screen, as the positions used here
// do. A cell is 34 copies of 68 bytes, the background 480 copies of 1280.
void CopyRect(Plain& screen, const Plain& from, int x, int y) {
  for (int r = 0; r < from.h; ++r)
    std::memcpy(screen.pixels.data() + size_t(y + r) * screen.w + x,
                from.pixels.data() + size_t(r) * from.w, size_t(from.w) * 2);
}
void MemcpySmall(benchmark::State& state) {
  PlainScene& s = GetPlain();
  for (auto _ : state) {
    for (int i = 0; i < kCells; ++i) CopyRect(s.screen, s.cell, CellX(i), CellY(i));
    benchmark::ClobberMemory();
  }
}
void MemcpyFull(benchmark::State& state) {
  PlainScene& s = GetPlain();
  for (auto _ : state) {
    CopyRect(s.screen, s.background, 0, 0);
    benchmark::ClobberMemory();
  }
}
// Copies 307200 + 2 x 165308 + 40 x 4096 + 30 x 1280 = 840056 pixels, about 2.7 screens, in
// DrawFrame's order.
void MemcpyFrame(benchmark::State& state) {
  PlainScene& s = GetPlain();
  for (auto _ : state) {
    CopyRect(s.screen, s.background, 0, 0);
    for (int i = 0; i < kCells; ++i) CopyRect(s.screen, s.cell, CellX(i), CellY(i));
    for (int i = 0; i < kCells; ++i) CopyRect(s.screen, s.piece, CellX(i), CellY(i));
    for (int i = 0; i < kParticles; ++i) CopyRect(s.screen, s.particle, ParticleX(i), ParticleY(i));
    for (int i = 0; i < kGlyphs; ++i) CopyRect(s.screen, s.glyph, GlyphX(i), kGlyphY);
    benchmark::ClobberMemory();
  }
}

// The frame with the row loops of one width (the others are measured with the widest).
void BM_FrameWidth(benchmark::State& state, kern::Width w) {
  // The width is a global setting, so the one in use is saved here and put back after the loop;
  // otherwise the benchmarks that follow would run with w.
  const kern::Width chosen = kern::ActiveWidth();
  kern::SetWidth(w);
  for (auto _ : state) {
    DrawFrame();
    benchmark::ClobberMemory();
  }
  kern::SetWidth(chosen);
}

// ---- pixman on the same pixels ------------------------------------------------------------

#if TEAHOUSE_HAVE_PIXMAN
struct PixImage {
  std::vector<uint32_t> bits;
  pixman_image_t* image = nullptr;
};

// A pixman copy of a sprite's pixels (r5g6b5) or alpha plane (a8), rows padded to 4 bytes.
pixman_image_t* Wrap(Sprite* s, bool alpha, std::vector<std::vector<uint32_t>>& keep) {
  const int w = s->pixelCols, h = s->pixelRows;
  // Pixman wants strides in multiples of 4 bytes. For a width of 34 the alpha rows grow from 34 to
  // 36 bytes, while the colour rows are already 68.
  const int stride = alpha ? (w + 3) / 4 * 4 : (w * 2 + 3) / 4 * 4;
  // The image refers to this buffer and does not copy it, so keep must live as long as the image.
  // When the outer vector grows, the inner buffers are moved without changing address, so earlier
  // images stay valid.
  keep.emplace_back(size_t(stride / 4) * h);
  auto* bytes = reinterpret_cast<uint8_t*>(keep.back().data());
  for (int y = 0; y < h; ++y) {
    if (alpha) {
      std::memcpy(bytes + size_t(y) * stride, s->alpha.get() + size_t(y) * w, size_t(w));
    } else {
      // Source and destination rows have their own strides, so the copy goes row by row.
      std::memcpy(bytes + size_t(y) * stride, s->pixels + size_t(y) * (s->pitch / 2),
                  size_t(w) * 2);
    }
  }
  return pixman_image_create_bits(alpha ? PIXMAN_a8 : PIXMAN_r5g6b5, w, h, keep.back().data(),
                                  stride);
}

struct PixScene {
  // Owns the memory behind the images made by Wrap and behind cellMask; the screen image uses the
  // sprite's own memory instead.
  std::vector<std::vector<uint32_t>> keep;
  pixman_image_t *screen, *piece, *pieceMask, *cell, *cellMask, *layer, *layerMask, *background,
      *particle, *glyph, *glyphMask;
};

// Built on first use from the same sprites our blitters draw, so both sides work on equal pixels.
PixScene& GetPix() {
  static PixScene p = [] {
    Scene& s = Get();
    // Device blits unlock surfaces; pixman needs the memory behind them.
    for (Sprite* sp : {s.screen, s.piece, s.cell, s.layer, s.background, s.particle, s.glyph})
      grLock(sp);
    PixScene q;
    // Wraps the screen sprite's memory directly, so pixman writes to the same surface as our own
    // draws.
    q.screen =
        pixman_image_create_bits(PIXMAN_r5g6b5, kScreenW, kScreenH,
                                 reinterpret_cast<uint32_t*>(s.screen->pixels), s.screen->pitch);
    // The r5g6b5 format has no alpha, so a picture with an alpha plane becomes two images, colour
    // and mask.
    q.piece = Wrap(s.piece, false, q.keep);
    q.pieceMask = Wrap(s.piece, true, q.keep);
    q.cell = Wrap(s.cell, false, q.keep);
    // The colour key as pixman can take it: a mask of 0 and 255.
    q.keep.emplace_back(size_t((kCell + 3) / 4) * kCell);
    // The mask has 34 rows of 36 bytes, of which the last two are padding. A pixel of 0 becomes
    // mask 0 and stays transparent; all others become 255.
    auto* m = reinterpret_cast<uint8_t*>(q.keep.back().data());
    for (int y = 0; y < kCell; ++y)
      for (int x = 0; x < kCell; ++x)
        m[y * ((kCell + 3) / 4 * 4) + x] = s.cell->pixels[y * kCell + x] ? 255 : 0;
    q.cellMask = pixman_image_create_bits(PIXMAN_a8, kCell, kCell, q.keep.back().data(),
                                          (kCell + 3) / 4 * 4);
    q.layer = Wrap(s.layer, false, q.keep);
    q.layerMask = Wrap(s.layer, true, q.keep);
    q.background = Wrap(s.background, false, q.keep);
    // The particle needs no mask: it is composited with ADD, where a zero pixel changes nothing.
    q.particle = Wrap(s.particle, false, q.keep);
    q.glyph = Wrap(s.glyph, false, q.keep);
    q.glyphMask = Wrap(s.glyph, true, q.keep);
    return q;
  }();
  return p;
}

// ADD takes the cell, as our Add case does; other operators take the piece. Without a mask the
// source counts as opaque, so SRC is a plain copy with no key test.
void PixSmall(benchmark::State& state, pixman_op_t op, bool mask) {
  PixScene& p = GetPix();
  for (auto _ : state) {
    for (int i = 0; i < kCells; ++i)
      pixman_image_composite32(op, op == PIXMAN_OP_ADD ? p.cell : p.piece,
                               mask ? p.pieceMask : nullptr, p.screen, 0, 0, 0, 0, CellX(i),
                               CellY(i), kCell, kCell);
    benchmark::ClobberMemory();
  }
}
// Chooses pictures as PixSmall does, with background in place of cell and layer in place of piece.
void PixFull(benchmark::State& state, pixman_op_t op, bool mask) {
  PixScene& p = GetPix();
  for (auto _ : state) {
    pixman_image_composite32(op, op == PIXMAN_OP_ADD ? p.background : p.layer,
                             mask ? p.layerMask : nullptr, p.screen, 0, 0, 0, 0, 0, 0, kScreenW,
                             kScreenH);
    benchmark::ClobberMemory();
  }
}
void PixFillSmall(benchmark::State& state) {
  PixScene& p = GetPix();
  // Pixman's channels have 16 bits, so each byte is doubled: 0x80 becomes 0x8080. This is the
  // colour 0xFFFF8040 of our opaque fills.
  pixman_color_t c = {0xFFFF, 0x8080, 0x4040, 0xFFFF};
  std::vector<pixman_box32_t> boxes;
  for (int i = 0; i < kCells; ++i)
    boxes.push_back({CellX(i), CellY(i), CellX(i) + kCell, CellY(i) + kCell});
  for (auto _ : state) {
    // One call fills all 143 boxes, whereas FillSmall makes a call for each cell.
    pixman_image_fill_boxes(PIXMAN_OP_SRC, p.screen, &c, int(boxes.size()), boxes.data());
    benchmark::ClobberMemory();
  }
}
void PixFillFull(benchmark::State& state) {
  PixScene& p = GetPix();
  pixman_color_t c = {0xFFFF, 0x8080, 0x4040, 0xFFFF};
  pixman_box32_t box = {0, 0, kScreenW, kScreenH};
  for (auto _ : state) {
    pixman_image_fill_boxes(PIXMAN_OP_SRC, p.screen, &c, 1, &box);
    benchmark::ClobberMemory();
  }
}
// DrawFrame's counterpart. The cells go through OVER with the key mask, since SRC would also copy
// the holes over the background.
void BM_FramePixman(benchmark::State& state) {
  PixScene& p = GetPix();
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, p.background, nullptr, p.screen, 0, 0, 0, 0, 0, 0,
                             kScreenW, kScreenH);
    for (int i = 0; i < kCells; ++i)
      pixman_image_composite32(PIXMAN_OP_OVER, p.cell, p.cellMask, p.screen, 0, 0, 0, 0, CellX(i),
                               CellY(i), kCell, kCell);
    for (int i = 0; i < kCells; ++i)
      pixman_image_composite32(PIXMAN_OP_OVER, p.piece, p.pieceMask, p.screen, 0, 0, 0, 0, CellX(i),
                               CellY(i), kCell, kCell);
    for (int i = 0; i < kParticles; ++i)
      pixman_image_composite32(PIXMAN_OP_ADD, p.particle, nullptr, p.screen, 0, 0, 0, 0,
                               ParticleX(i), ParticleY(i), kParticle, kParticle);
    for (int i = 0; i < kGlyphs; ++i)
      pixman_image_composite32(PIXMAN_OP_OVER, p.glyph, p.glyphMask, p.screen, 0, 0, 0, 0,
                               GlyphX(i), kGlyphY, kGlyphW, kGlyphH);
    benchmark::ClobberMemory();
  }
}
#endif

}  // namespace

int main(int argc, char** argv) {
  std::printf("Row loops: %s\n", kern::WidthName(kern::ActiveWidth()));
  // Runs before the registrations, so the benchmark options are already taken from the command
  // line.
  benchsupport::InitializeWithMedians(argc, argv);

  // These strings are the keys for the ratios below, which rebuild them from the same parts; the
  // two must stay equal.
  for (const ModeCase& m : kModeCases) {
    benchmark::RegisterBenchmark((std::string("Small/") + m.name).c_str(), Small, m.small, m.mode)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((std::string("Full/") + m.name).c_str(), Full, m.full, m.mode)
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::RegisterBenchmark("Small/FillOpaque", FillSmall, 0xFFFF8040u)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Full/FillOpaque", FillFull, 0xFFFF8040u)
      ->Unit(benchmark::kMicrosecond);
  // Differs from the opaque fill only in the top byte, 0x80 in place of 0xFF.
  benchmark::RegisterBenchmark("Small/FillBlend", FillSmall, 0x80FF8040u)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Full/FillBlend", FillFull, 0x80FF8040u)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Small/Memcpy", MemcpySmall)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Full/Memcpy", MemcpyFull)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Frame/Ours", BM_Frame)->Unit(benchmark::kMicrosecond);
  // Widths without row loops on this machine are not registered, so BM_FrameWidth is never asked
  // to select one.
  for (kern::Width w : kern::kWidths)
    if (kern::KernelsFor(w))
      benchmark::RegisterBenchmark((std::string("Frame/Width/") + kern::WidthName(w)).c_str(),
                                   BM_FrameWidth, w)
          ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Frame/Memcpy", MemcpyFrame)->Unit(benchmark::kMicrosecond);
#if TEAHOUSE_HAVE_PIXMAN
  benchmark::RegisterBenchmark("Small/PixmanOverA8", PixSmall, PIXMAN_OP_OVER, true)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Full/PixmanOverA8", PixFull, PIXMAN_OP_OVER, true)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Small/PixmanAdd", PixSmall, PIXMAN_OP_ADD, false)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Full/PixmanAdd", PixFull, PIXMAN_OP_ADD, false)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Small/PixmanSrc", PixSmall, PIXMAN_OP_SRC, false)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Full/PixmanSrc", PixFull, PIXMAN_OP_SRC, false)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Small/PixmanFill", PixFillSmall)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Full/PixmanFill", PixFillFull)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Frame/Pixman", BM_FramePixman)->Unit(benchmark::kMicrosecond);
#endif

  // Must be the reporter passed to the run, since the ratios are read from it afterwards.
  benchsupport::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nRatios (medians of this run; above 1 = the first is slower):\n");
  for (const char* size : {"Small", "Full"}) {
    const std::string s = size;
    // Here pixman is the first name, so a ratio above 1 means our blitter is faster and higher is
    // better. In the memcpy ratios our own draw comes first, so lower is better.
    benchsupport::PrintRatio(reporter, s + " pixman OVER / NormalAlpha", s + "/PixmanOverA8",
                             s + "/NormalAlpha", "goal >= 4");
    benchsupport::PrintRatio(reporter, s + " pixman ADD / Add", s + "/PixmanAdd", s + "/Add",
                             "goal >= 4");
    benchsupport::PrintRatio(reporter, s + " pixman SRC / NormalCopy", s + "/PixmanSrc",
                             s + "/NormalCopy", "");
    benchsupport::PrintRatio(reporter, s + " pixman fill / FillOpaque", s + "/PixmanFill",
                             s + "/FillOpaque", "");
    for (const ModeCase& m : kModeCases)
      benchsupport::PrintRatio(reporter, s + " " + m.name + " / memcpy", s + "/" + m.name,
                               s + "/Memcpy", "");
    benchsupport::PrintRatio(reporter, s + " FillOpaque / memcpy", s + "/FillOpaque", s + "/Memcpy",
                             "");
    benchsupport::PrintRatio(reporter, s + " FillBlend / memcpy", s + "/FillBlend", s + "/Memcpy",
                             "");
  }
  // For example, 500 microseconds for our frame against 250 for memcpy gives 2.0, which meets the
  // goal.
  benchsupport::PrintRatio(reporter, "Frame / memcpy", "Frame/Ours", "Frame/Memcpy", "goal <= 2.5");
  benchsupport::PrintRatio(reporter, "Frame pixman / ours", "Frame/Pixman", "Frame/Ours",
                           "goal >= 8");
  // Goes through all the widths, including those not registered above, for which there is no
  // result to compare.
  for (kern::Width w : kern::kWidths) {
    const std::string name = std::string("Frame/Width/") + kern::WidthName(w);
    benchsupport::PrintRatio(reporter, name + " / memcpy", name, "Frame/Memcpy", "");
  }
  benchmark::Shutdown();
  return 0;
}
