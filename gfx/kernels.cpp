/*
 * Runs the draw-mode row loops and colour fills on RGB565 pixels at the widest vector width that
 * both the build and the processor offer. The first draw picks a table of function pointers into
 * one shared choice, and later draws go through that table until SetWidth replaces it. The
 * per-pixel loops here serve as the fallback table and define the result each mode must give.
 * Fills are split: the table's function does whole blocks and a scalar loop finishes the rest. The
 * plain opaque copy bypasses the table altogether.
 */
#include "gfx/kernels.h"

#include <cstring>

#include "gfx/pixel.h"

namespace kern {

namespace detail {
// Defined by the files compiled for each instruction set (null when the build has none).
const Kernels* Sse2Kernels();
const Kernels* Avx2Kernels();
const Kernels* Avx512Kernels();
}  // namespace detail

namespace {

// The plain loops: the per-pixel definitions, one pixel after the other.
#define TEAHOUSE_PLAIN(name, scalar)                                                              \
  void name(uint16_t* dRows, int dPitch, const uint16_t* sRows, int sPitch, const uint8_t* aRows, \
            int aPitch, int n, int rows, const Params& p) {                                       \
    for (int r = 0; r < rows; ++r) {                                                              \
      uint16_t* d = dRows + size_t(r) * dPitch;                                                   \
      const uint16_t* s = sRows + size_t(r) * sPitch;                                             \
      const uint8_t* a = aRows ? aRows + size_t(r) * aPitch : nullptr;                            \
      for (int i = 0; i < n; ++i) {                                                               \
        scalar;                                                                                   \
      }                                                                                           \
      (void)a;                                                                                    \
    }                                                                                             \
    (void)p;                                                                                      \
  }

// Each scalar body must keep its commas inside parentheses, since the macro takes two arguments. A
// zero source pixel is the colour key in the modes that test s[i]. Where alpha and opacity
// combine, e = (a x A) >> 8: a = 128 with A = 128 gives 64, a blend, while a = 20 with A = 128
// gives 10, below 16, so d stays.
TEAHOUSE_PLAIN(PlainKeyedCopy, if (s[i]) d[i] = s[i])
TEAHOUSE_PLAIN(PlainAlphaBlend, if (a[i] >= 240) d[i] = s[i];
               else if (a[i] >= 16) d[i] = px::Lerp(d[i], s[i], a[i]))
TEAHOUSE_PLAIN(PlainOpacityAll, d[i] = px::Lerp(d[i], s[i], p.opacity))
TEAHOUSE_PLAIN(PlainOpacityKeyed, if (s[i]) d[i] = px::Lerp(d[i], s[i], p.opacity))
TEAHOUSE_PLAIN(PlainAlphaOpacityKeyed, const int e = (a[i] * p.opacity) >> 8;
               if (a[i] >= 16 && e >= 16 && s[i]) d[i] = px::Lerp(d[i], s[i], e))
TEAHOUSE_PLAIN(PlainAlphaOpacityAll, const int e = (a[i] * p.opacity) >> 8;
               if (e >= 240) d[i] = s[i]; else if (e >= 16) d[i] = px::Lerp(d[i], s[i], e))
TEAHOUSE_PLAIN(PlainAdd, if (s[i]) d[i] = px::Add(d[i], s[i]))
TEAHOUSE_PLAIN(PlainAddTint, if (s[i]) d[i] = px::AddTint(d[i], s[i], p.color))
TEAHOUSE_PLAIN(PlainTint, if (s[i]) d[i] = px::Tint(s[i], p.color))
TEAHOUSE_PLAIN(PlainTintAlpha, const int e = (a[i] * p.opacity) >> 8;
               if (a[i] >= 16 && e >= 16 && s[i]) d[i] = px::TintLerp(d[i], s[i], e, p.color))
TEAHOUSE_PLAIN(PlainTintOpacityKeyed, if (s[i]) d[i] = px::TintLerp(d[i], s[i], p.opacity, p.color))
#undef TEAHOUSE_PLAIN

int NoBlocksBlend(uint16_t*, uint16_t, int32_t, int) {
  // Zero pixels done, so the scalar loop in FillBlendWith does the whole row.
  return 0;
}
int NoBlocks(uint16_t*, uint16_t, int) {
  return 0;
}

// Filled by position, so the order must match the fields of Kernels. The first eleven share one
// type, and a swapped pair would still compile.
const Kernels kPlain = {PlainKeyedCopy,    PlainAlphaBlend,        PlainOpacityAll,
                        PlainOpacityKeyed, PlainAlphaOpacityKeyed, PlainAlphaOpacityAll,
                        PlainAdd,          PlainAddTint,           PlainTint,
                        PlainTintAlpha,    PlainTintOpacityKeyed,  NoBlocksBlend,
                        NoBlocks};

// Answers for the processor only; whether the build contains the loops shows in the null or
// non-null table KernelsFor gets.
bool Supports(Width w) {
#if defined(__x86_64__) || defined(__i386__)
  switch (w) {
    case Width::kPlain:
    case Width::kSse2:
      return true;
    case Width::kAvx2:
      return __builtin_cpu_supports("avx2");
    case Width::kAvx512:
      // Its file is compiled with the 128- and 256-bit forms of the AVX-512 instructions too.
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
             __builtin_cpu_supports("avx512vl");
  }
  return false;
#else
  return w == Width::kPlain;
#endif
}

// Relies on kWidths running from narrowest to widest, so the last one available wins. The plain
// table is there on every processor, so the result always has loops.
Width ChooseWidth() {
  Width best = Width::kPlain;
  for (Width w : kWidths)
    if (KernelsFor(w)) best = w;
  return best;
}

// Both members change together, so the reported width always matches the loops that run.
struct Choice {
  Width width;
  const Kernels* kernels;
};
// Chosen once, the first time a loop runs; SetWidth may change it.
Choice& Current() {
  static Choice c = [] {
    const Width w = ChooseWidth();
    return Choice{w, KernelsFor(w)};
  }();
  return c;
}
// Needs no null check: ChooseWidth falls back to plain, and SetWidth refuses a width without a
// table.
const Kernels& Active() {
  return *Current().kernels;
}

}  // namespace

const char* WidthName(Width w) {
  switch (w) {
    case Width::kPlain:
      return "plain";
    case Width::kSse2:
      return "sse2";
    case Width::kAvx2:
      return "avx2";
    case Width::kAvx512:
      return "avx512";
  }
  return "?";
}

const Kernels* KernelsFor(Width w) {
  // Must come before the calls below: those functions build their tables in code compiled for the
  // wider instruction set, which a processor lacking it may be unable to execute.
  if (!Supports(w)) return nullptr;
  switch (w) {
    case Width::kPlain:
      return &kPlain;
    case Width::kSse2:
      return detail::Sse2Kernels();
    case Width::kAvx2:
      return detail::Avx2Kernels();
    case Width::kAvx512:
      return detail::Avx512Kernels();
  }
  return nullptr;
}

Width ActiveWidth() {
  return Current().width;
}

bool SetWidth(Width w) {
  const Kernels* k = KernelsFor(w);
  if (!k) return false;
  Current() = Choice{w, k};
  return true;
}

void Copy(uint16_t* d, int dPitch, const uint16_t* s, int sPitch, const uint8_t*, int, int n,
          int rows, const Params&) {
  // A negative n would turn into a huge byte count once cast to size_t.
  if (n <= 0) return;
  for (int r = 0; r < rows; ++r)  // a sprite drawn onto itself may overlap: memmove
    std::memmove(d + size_t(r) * dPitch, s + size_t(r) * sPitch, size_t(n) * 2);
}

// The table is looked up once per call, not per row or pixel, so a SetWidth takes effect from the
// next draw.
#define TEAHOUSE_DISPATCH(name, field)                                                            \
  void name(uint16_t* d, int dPitch, const uint16_t* s, int sPitch, const uint8_t* a, int aPitch, \
            int n, int rows, const Params& p) {                                                   \
    Active().field(d, dPitch, s, sPitch, a, aPitch, n, rows, p);                                  \
  }
TEAHOUSE_DISPATCH(KeyedCopy, keyedCopy)
TEAHOUSE_DISPATCH(AlphaBlend, alphaBlend)
TEAHOUSE_DISPATCH(OpacityAll, opacityAll)
TEAHOUSE_DISPATCH(OpacityKeyed, opacityKeyed)
TEAHOUSE_DISPATCH(AlphaOpacityKeyed, alphaOpacityKeyed)
TEAHOUSE_DISPATCH(AlphaOpacityAll, alphaOpacityAll)
TEAHOUSE_DISPATCH(Add, add)
TEAHOUSE_DISPATCH(AddTint, addTint)
TEAHOUSE_DISPATCH(Tint, tint)
TEAHOUSE_DISPATCH(TintAlpha, tintAlpha)
TEAHOUSE_DISPATCH(TintOpacityKeyed, tintOpacityKeyed)
#undef TEAHOUSE_DISPATCH

void FillBlendWith(const Kernels& k, uint16_t* d, uint16_t c, int32_t opacity, int n) {
  // The scalar loop starts where the blocks stopped. With n = 45 the AVX-512 fill does 32 pixels,
  // then 8 in a narrower block, and returns 40; the last 5 are done here. For n <= 0 neither part
  // runs.
  for (int i = n > 0 ? k.fillBlend(d, c, opacity, n) : 0; i < n; ++i)
    d[i] = px::FillBlend(d[i], c, opacity);
}
void FillWith(const Kernels& k, uint16_t* d, uint16_t c, int n) {
  for (int i = n > 0 ? k.fill(d, c, n) : 0; i < n; ++i) d[i] = c;
}
void FillBlend(uint16_t* d, uint16_t c, int32_t opacity, int n) {
  FillBlendWith(Active(), d, c, opacity, n);
}
void Fill(uint16_t* d, uint16_t c, int n) {
  FillWith(Active(), d, c, n);
}

}  // namespace kern
