#include "gfx/kernels.h"

#include <cstring>

#include "gfx/pixel.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#define TEAHOUSE_GFX_SSE2 1
#endif

namespace kern {

#if TEAHOUSE_GFX_SSE2
namespace {

inline __m128i Load8(const uint16_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void Store8(uint16_t* p, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}
inline __m128i LoadAlpha8(const uint8_t* a) {
  return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a)),
                           _mm_setzero_si128());
}
inline __m128i Select(__m128i mask, __m128i yes, __m128i no) {
  return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

// The channels are worked on shifted down to 5, 6 and 5 bits, where every product fits a
// 16-bit lane; the bits kept are exactly those the in-place arithmetic keeps.
inline __m128i Lerp8(__m128i d, __m128i s, __m128i e) {
  const __m128i m5 = _mm_set1_epi16(0x1F), m6 = _mm_set1_epi16(0x3F);
  __m128i dr = _mm_srli_epi16(d, 11), sr = _mm_srli_epi16(s, 11);
  __m128i dg = _mm_and_si128(_mm_srli_epi16(d, 5), m6),
          sg = _mm_and_si128(_mm_srli_epi16(s, 5), m6);
  __m128i db = _mm_and_si128(d, m5), sb = _mm_and_si128(s, m5);
  __m128i tr = _mm_and_si128(_mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(sr, dr), e), 8), m5);
  __m128i tg = _mm_and_si128(_mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(sg, dg), e), 8), m6);
  __m128i tb = _mm_and_si128(_mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(sb, db), e), 8), m5);
  __m128i r = _mm_add_epi16(_mm_slli_epi16(tr, 11), _mm_slli_epi16(dr, 11));
  __m128i g = _mm_add_epi16(_mm_slli_epi16(tg, 5), _mm_slli_epi16(dg, 5));
  __m128i b = _mm_add_epi16(tb, db);
  return _mm_or_si128(_mm_or_si128(r, g), b);
}

struct TintVec {
  __m128i rr, gg, bb;
  explicit TintVec(uint32_t color)
      : rr(_mm_set1_epi16(int16_t((color >> 16) & 0xFF))),
        gg(_mm_set1_epi16(int16_t((color >> 8) & 0xFF))),
        bb(_mm_set1_epi16(int16_t(color & 0xFF))) {}
};

// Tinted channels, shifted down (5, 6, 5 bits).
inline void TintChannels8(__m128i s, const TintVec& t, __m128i& r, __m128i& g, __m128i& b) {
  const __m128i m5 = _mm_set1_epi16(0x1F), m6 = _mm_set1_epi16(0x3F);
  r = _mm_srli_epi16(_mm_mullo_epi16(_mm_srli_epi16(s, 11), t.rr), 8);
  g = _mm_and_si128(
      _mm_srli_epi16(_mm_mullo_epi16(_mm_and_si128(_mm_srli_epi16(s, 5), m6), t.gg), 8), m6);
  b = _mm_srli_epi16(_mm_mullo_epi16(_mm_and_si128(s, m5), t.bb), 8);
}

inline __m128i Tint8(__m128i s, const TintVec& t) {
  __m128i r, g, b;
  TintChannels8(s, t, r, g, b);
  return _mm_or_si128(_mm_or_si128(_mm_slli_epi16(r, 11), _mm_slli_epi16(g, 5)), b);
}

inline __m128i Add8(__m128i d, __m128i s) {
  const __m128i m = _mm_set1_epi16(int16_t(0xF7DF));
  __m128i a = _mm_and_si128(s, m), b = _mm_and_si128(d, m);
  __m128i sum = _mm_add_epi16(a, b);
  // Red's carry leaves the 16 bits: the saturating sum differs from the wrapped one exactly then.
  __m128i redCarry =
      _mm_andnot_si128(_mm_cmpeq_epi16(sum, _mm_adds_epu16(a, b)), _mm_set1_epi16(int16_t(0xF800)));
  __m128i k = _mm_and_si128(sum, _mm_set1_epi16(0x0820));
  return _mm_or_si128(_mm_or_si128(sum, _mm_sub_epi16(k, _mm_srli_epi16(k, 5))), redCarry);
}

inline __m128i AddTint8(__m128i d, __m128i s, const TintVec& t) {
  const __m128i m5 = _mm_set1_epi16(0x1F), m6 = _mm_set1_epi16(0x3F);
  __m128i r, g, b;
  TintChannels8(s, t, r, g, b);
  r = _mm_min_epi16(_mm_add_epi16(r, _mm_srli_epi16(d, 11)), m5);
  g = _mm_min_epi16(_mm_add_epi16(g, _mm_and_si128(_mm_srli_epi16(d, 5), m6)), m6);
  b = _mm_min_epi16(_mm_add_epi16(b, _mm_and_si128(d, m5)), m5);
  return _mm_or_si128(_mm_or_si128(_mm_slli_epi16(r, 11), _mm_slli_epi16(g, 5)), b);
}

inline __m128i NonZero(__m128i s) {
  return _mm_xor_si128(_mm_cmpeq_epi16(s, _mm_setzero_si128()), _mm_set1_epi16(-1));
}

// e = (a x A) >> 8 in 16-bit lanes (a x A <= 65025 fits unsigned: use the high/low product).
inline __m128i Coverage8(__m128i a, __m128i opacity) {
  return _mm_srli_epi16(_mm_mullo_epi16(a, opacity), 8);
}

}  // namespace
#endif

// Each mode is an operation on blocks of 8 pixels; the driver runs it along a row and
// finishes the row's last pixels through a padded block instead of a scalar loop, so that
// short rows (34-pixel pieces) stay fast. Without SSE2 the same modes run pixel by pixel.
namespace {

#if TEAHOUSE_GFX_SSE2
// Lanes j >= 8 - rest of Load8(kTailMask + rest) are set: the row's last `rest` pixels.
alignas(16) const uint16_t kTailMask[16] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};

template <typename Op>
void Row(const Op& op, uint16_t* d, const uint16_t* s, const uint8_t* a, int n) {
  int i = 0;
  for (; i + 8 <= n; i += 8) op.Block(d + i, s + i, a ? a + i : nullptr);
  const int rest = n - i;
  if (rest == 0) return;
  alignas(16) uint16_t td[8] = {}, ts[8] = {};
  alignas(16) uint8_t ta[8] = {};
  if (n >= 8) {
    // The last 8 pixels again, on copies; only the ones not yet drawn are kept.
    const int at = n - 8;
    Store8(td, Load8(d + at));
    Store8(ts, Load8(s + at));
    if (a) std::memcpy(ta, a + at, 8);
    op.Block(td, ts, a ? ta : nullptr);
    const __m128i fresh = Load8(kTailMask + rest);
    Store8(d + at, Select(fresh, Load8(td), Load8(d + at)));
    return;
  }
  for (int j = 0; j < rest; ++j) {
    td[j] = d[j];
    ts[j] = s[j];
    if (a) ta[j] = a[j];
  }
  op.Block(td, ts, a ? ta : nullptr);
  for (int j = 0; j < rest; ++j) d[j] = td[j];
}

template <typename Op>
void Run(uint16_t* d, int dPitch, const uint16_t* s, int sPitch, const uint8_t* a, int aPitch,
         int n, int rows, const Params& p) {
  const Op op(p);
  for (int r = 0; r < rows; ++r)
    Row(op, d + size_t(r) * dPitch, s + size_t(r) * sPitch, a ? a + size_t(r) * aPitch : nullptr,
        n);
}

struct KeyedCopyOp {
  explicit KeyedCopyOp(const Params&) {}
  void Block(uint16_t* d, const uint16_t* s, const uint8_t*) const {
    __m128i sv = Load8(s);
    __m128i zero = _mm_cmpeq_epi16(sv, _mm_setzero_si128());
    int m = _mm_movemask_epi8(zero);
    if (m == 0xFFFF) return;
    Store8(d, m == 0 ? sv : Select(zero, Load8(d), sv));
  }
};

struct AlphaBlendOp {
  __m128i c239 = _mm_set1_epi16(239), c15 = _mm_set1_epi16(15);
  explicit AlphaBlendOp(const Params&) {}
  void Block(uint16_t* d, const uint16_t* s, const uint8_t* a) const {
    __m128i av = LoadAlpha8(a);
    __m128i full = _mm_cmpgt_epi16(av, c239), some = _mm_cmpgt_epi16(av, c15);
    int ms = _mm_movemask_epi8(some);
    if (ms == 0) return;
    __m128i sv = Load8(s);
    if (_mm_movemask_epi8(full) == 0xFFFF) {
      Store8(d, sv);
      return;
    }
    __m128i dv = Load8(d);
    Store8(d, Select(full, sv, Select(some, Lerp8(dv, sv, av), dv)));
  }
};

struct OpacityAllOp {
  __m128i e;
  explicit OpacityAllOp(const Params& p) : e(_mm_set1_epi16(int16_t(p.opacity))) {}
  void Block(uint16_t* d, const uint16_t* s, const uint8_t*) const {
    Store8(d, Lerp8(Load8(d), Load8(s), e));
  }
};

struct OpacityKeyedOp {
  __m128i e;
  explicit OpacityKeyedOp(const Params& p) : e(_mm_set1_epi16(int16_t(p.opacity))) {}
  void Block(uint16_t* d, const uint16_t* s, const uint8_t*) const {
    __m128i sv = Load8(s), dv = Load8(d);
    Store8(d, Select(NonZero(sv), Lerp8(dv, sv, e), dv));
  }
};

struct AlphaOpacityKeyedOp {
  __m128i op, c15 = _mm_set1_epi16(15);
  explicit AlphaOpacityKeyedOp(const Params& p) : op(_mm_set1_epi16(int16_t(p.opacity))) {}
  void Block(uint16_t* d, const uint16_t* s, const uint8_t* a) const {
    __m128i e = Coverage8(LoadAlpha8(a), op);
    __m128i sv = Load8(s);
    // a >= 16 is implied by e >= 16, as A <= 255.
    __m128i on = _mm_and_si128(_mm_cmpgt_epi16(e, c15), NonZero(sv));
    if (_mm_movemask_epi8(on) == 0) return;
    __m128i dv = Load8(d);
    Store8(d, Select(on, Lerp8(dv, sv, e), dv));
  }
};

struct AlphaOpacityAllOp {
  __m128i op, c239 = _mm_set1_epi16(239), c15 = _mm_set1_epi16(15);
  explicit AlphaOpacityAllOp(const Params& p) : op(_mm_set1_epi16(int16_t(p.opacity))) {}
  void Block(uint16_t* d, const uint16_t* s, const uint8_t* a) const {
    __m128i e = Coverage8(LoadAlpha8(a), op);
    __m128i full = _mm_cmpgt_epi16(e, c239), some = _mm_cmpgt_epi16(e, c15);
    if (_mm_movemask_epi8(some) == 0) return;
    __m128i sv = Load8(s), dv = Load8(d);
    Store8(d, Select(full, sv, Select(some, Lerp8(dv, sv, e), dv)));
  }
};

struct AddOp {
  __m128i lowBits = _mm_set1_epi16(0x0820);
  explicit AddOp(const Params&) {}
  void Block(uint16_t* d, const uint16_t* s, const uint8_t*) const {
    __m128i sv = Load8(s), dv = Load8(d);
    // A zero source adds nothing but drops d's carry-position bits: put those back.
    __m128i keep = _mm_and_si128(_mm_cmpeq_epi16(sv, _mm_setzero_si128()), lowBits);
    Store8(d, _mm_or_si128(Add8(dv, sv), _mm_and_si128(dv, keep)));
  }
};

struct AddTintOp {
  TintVec t;
  explicit AddTintOp(const Params& p) : t(p.color) {}
  void Block(uint16_t* d, const uint16_t* s, const uint8_t*) const {
    __m128i sv = Load8(s), dv = Load8(d);
    Store8(d, Select(NonZero(sv), AddTint8(dv, sv, t), dv));
  }
};

struct TintOp {
  TintVec t;
  explicit TintOp(const Params& p) : t(p.color) {}
  void Block(uint16_t* d, const uint16_t* s, const uint8_t*) const {
    __m128i sv = Load8(s);
    Store8(d, Select(NonZero(sv), Tint8(sv, t), Load8(d)));
  }
};

struct TintAlphaOp {
  TintVec t;
  __m128i op, c15 = _mm_set1_epi16(15);
  explicit TintAlphaOp(const Params& p) : t(p.color), op(_mm_set1_epi16(int16_t(p.opacity))) {}
  void Block(uint16_t* d, const uint16_t* s, const uint8_t* a) const {
    __m128i e = Coverage8(LoadAlpha8(a), op);
    __m128i sv = Load8(s);
    __m128i on = _mm_and_si128(_mm_cmpgt_epi16(e, c15), NonZero(sv));
    if (_mm_movemask_epi8(on) == 0) return;
    __m128i dv = Load8(d);
    Store8(d, Select(on, Lerp8(dv, Tint8(sv, t), e), dv));
  }
};

struct TintOpacityKeyedOp {
  TintVec t;
  __m128i e;
  explicit TintOpacityKeyedOp(const Params& p)
      : t(p.color), e(_mm_set1_epi16(int16_t(p.opacity))) {}
  void Block(uint16_t* d, const uint16_t* s, const uint8_t*) const {
    __m128i sv = Load8(s), dv = Load8(d);
    Store8(d, Select(NonZero(sv), Lerp8(dv, Tint8(sv, t), e), dv));
  }
};
#define TEAHOUSE_ROW(name, op, scalar)                                                            \
  void name(uint16_t* d, int dPitch, const uint16_t* s, int sPitch, const uint8_t* a, int aPitch, \
            int n, int rows, const Params& p) {                                                   \
    Run<op>(d, dPitch, s, sPitch, a, aPitch, n, rows, p);                                         \
  }
#else
#define TEAHOUSE_ROW(name, op, scalar)                                                            \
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
#endif

}  // namespace

void Copy(uint16_t* d, int dPitch, const uint16_t* s, int sPitch, const uint8_t*, int, int n,
          int rows, const Params&) {
  if (n <= 0) return;
  for (int r = 0; r < rows; ++r)  // a sprite drawn onto itself may overlap: memmove
    std::memmove(d + size_t(r) * dPitch, s + size_t(r) * sPitch, size_t(n) * 2);
}

TEAHOUSE_ROW(KeyedCopy, KeyedCopyOp, if (s[i]) d[i] = s[i])
TEAHOUSE_ROW(AlphaBlend, AlphaBlendOp, if (a[i] >= 240) d[i] = s[i];
             else if (a[i] >= 16) d[i] = px::Lerp(d[i], s[i], a[i]))
TEAHOUSE_ROW(OpacityAll, OpacityAllOp, d[i] = px::Lerp(d[i], s[i], p.opacity))
TEAHOUSE_ROW(OpacityKeyed, OpacityKeyedOp, if (s[i]) d[i] = px::Lerp(d[i], s[i], p.opacity))
TEAHOUSE_ROW(AlphaOpacityKeyed, AlphaOpacityKeyedOp, const int e = (a[i] * p.opacity) >> 8;
             if (a[i] >= 16 && e >= 16 && s[i]) d[i] = px::Lerp(d[i], s[i], e))
TEAHOUSE_ROW(AlphaOpacityAll, AlphaOpacityAllOp, const int e = (a[i] * p.opacity) >> 8;
             if (e >= 240) d[i] = s[i]; else if (e >= 16) d[i] = px::Lerp(d[i], s[i], e))
TEAHOUSE_ROW(Add, AddOp, if (s[i]) d[i] = px::Add(d[i], s[i]))
TEAHOUSE_ROW(AddTint, AddTintOp, if (s[i]) d[i] = px::AddTint(d[i], s[i], p.color))
TEAHOUSE_ROW(Tint, TintOp, if (s[i]) d[i] = px::Tint(s[i], p.color))
TEAHOUSE_ROW(TintAlpha, TintAlphaOp, const int e = (a[i] * p.opacity) >> 8;
             if (a[i] >= 16 && e >= 16 && s[i]) d[i] = px::TintLerp(d[i], s[i], e, p.color))
TEAHOUSE_ROW(TintOpacityKeyed, TintOpacityKeyedOp,
             if (s[i]) d[i] = px::TintLerp(d[i], s[i], p.opacity, p.color))

void FillBlend(uint16_t* d, uint16_t c, int32_t opacity, int n) {
  int i = 0;
#if TEAHOUSE_GFX_SSE2
  const __m128i m5 = _mm_set1_epi16(0x1F), m6 = _mm_set1_epi16(0x3F);
  const __m128i ia = _mm_set1_epi16(int16_t(255 - opacity));
  // The colour's share is the same for every pixel.
  const __m128i cr = _mm_set1_epi16(int16_t((c >> 11) * opacity));
  const __m128i cg = _mm_set1_epi16(int16_t(((c >> 5) & 0x3F) * opacity));
  const __m128i cb = _mm_set1_epi16(int16_t((c & 0x1F) * opacity));
  for (; i + 8 <= n; i += 8) {
    __m128i dv = Load8(d + i);
    __m128i r = _mm_add_epi16(cr, _mm_mullo_epi16(_mm_srli_epi16(dv, 11), ia));
    __m128i g = _mm_add_epi16(cg, _mm_mullo_epi16(_mm_and_si128(_mm_srli_epi16(dv, 5), m6), ia));
    __m128i b = _mm_add_epi16(cb, _mm_mullo_epi16(_mm_and_si128(dv, m5), ia));
    r = _mm_slli_epi16(_mm_srli_epi16(r, 8), 11);
    g = _mm_slli_epi16(_mm_and_si128(_mm_srli_epi16(g, 8), m6), 5);
    b = _mm_and_si128(_mm_srli_epi16(b, 8), m5);
    Store8(d + i, _mm_or_si128(_mm_or_si128(r, g), b));
  }
#endif
  for (; i < n; ++i) d[i] = px::FillBlend(d[i], c, opacity);
}

void Fill(uint16_t* d, uint16_t c, int n) {
  int i = 0;
#if TEAHOUSE_GFX_SSE2
  const __m128i v = _mm_set1_epi16(int16_t(c));
  for (; i + 8 <= n; i += 8) Store8(d + i, v);
#endif
  for (; i < n; ++i) d[i] = c;
}

}  // namespace kern
