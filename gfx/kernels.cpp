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

void Copy(uint16_t* d, const uint16_t* s, const uint8_t*, int n, const Params&) {
  if (n <= 0) return;
  std::memmove(d, s, size_t(n) * 2);  // a sprite drawn onto itself may overlap
}

void KeyedCopy(uint16_t* d, const uint16_t* s, const uint8_t*, int n, const Params&) {
  int i = 0;
#if TEAHOUSE_GFX_SSE2
  for (; i + 8 <= n; i += 8) {
    __m128i sv = Load8(s + i);
    __m128i zero = _mm_cmpeq_epi16(sv, _mm_setzero_si128());
    int m = _mm_movemask_epi8(zero);
    if (m == 0xFFFF) continue;
    if (m == 0) {
      Store8(d + i, sv);
    } else {
      Store8(d + i, Select(zero, Load8(d + i), sv));
    }
  }
#endif
  for (; i < n; ++i)
    if (s[i]) d[i] = s[i];
}

void AlphaBlend(uint16_t* d, const uint16_t* s, const uint8_t* a, int n, const Params&) {
  int i = 0;
#if TEAHOUSE_GFX_SSE2
  const __m128i c239 = _mm_set1_epi16(239), c15 = _mm_set1_epi16(15);
  for (; i + 8 <= n; i += 8) {
    __m128i av = LoadAlpha8(a + i);
    __m128i full = _mm_cmpgt_epi16(av, c239), some = _mm_cmpgt_epi16(av, c15);
    int mf = _mm_movemask_epi8(full), ms = _mm_movemask_epi8(some);
    if (ms == 0) continue;
    __m128i sv = Load8(s + i);
    if (mf == 0xFFFF) {
      Store8(d + i, sv);
      continue;
    }
    __m128i dv = Load8(d + i);
    __m128i l = Lerp8(dv, sv, av);
    Store8(d + i, Select(full, sv, Select(some, l, dv)));
  }
#endif
  for (; i < n; ++i) {
    int al = a[i];
    if (al >= 240) {
      d[i] = s[i];
    } else if (al >= 16) {
      d[i] = px::Lerp(d[i], s[i], al);
    }
  }
}

void OpacityAll(uint16_t* d, const uint16_t* s, const uint8_t*, int n, const Params& p) {
  int i = 0;
#if TEAHOUSE_GFX_SSE2
  const __m128i e = _mm_set1_epi16(int16_t(p.opacity));
  for (; i + 8 <= n; i += 8) Store8(d + i, Lerp8(Load8(d + i), Load8(s + i), e));
#endif
  for (; i < n; ++i) d[i] = px::Lerp(d[i], s[i], p.opacity);
}

void OpacityKeyed(uint16_t* d, const uint16_t* s, const uint8_t*, int n, const Params& p) {
  int i = 0;
#if TEAHOUSE_GFX_SSE2
  const __m128i e = _mm_set1_epi16(int16_t(p.opacity));
  for (; i + 8 <= n; i += 8) {
    __m128i sv = Load8(s + i), dv = Load8(d + i);
    Store8(d + i, Select(NonZero(sv), Lerp8(dv, sv, e), dv));
  }
#endif
  for (; i < n; ++i)
    if (s[i]) d[i] = px::Lerp(d[i], s[i], p.opacity);
}

void AlphaOpacityKeyed(uint16_t* d, const uint16_t* s, const uint8_t* a, int n, const Params& p) {
  int i = 0;
#if TEAHOUSE_GFX_SSE2
  const __m128i op = _mm_set1_epi16(int16_t(p.opacity)), c15 = _mm_set1_epi16(15);
  for (; i + 8 <= n; i += 8) {
    __m128i av = LoadAlpha8(a + i);
    __m128i e = Coverage8(av, op);
    __m128i sv = Load8(s + i);
    // a >= 16 is implied by e >= 16, as A <= 255.
    __m128i on = _mm_and_si128(_mm_cmpgt_epi16(e, c15), NonZero(sv));
    if (_mm_movemask_epi8(on) == 0) continue;
    __m128i dv = Load8(d + i);
    Store8(d + i, Select(on, Lerp8(dv, sv, e), dv));
  }
#endif
  for (; i < n; ++i) {
    int al = a[i];
    if (al < 16) continue;
    int e = (al * p.opacity) >> 8;
    if (e >= 16 && s[i]) d[i] = px::Lerp(d[i], s[i], e);
  }
}

void AlphaOpacityAll(uint16_t* d, const uint16_t* s, const uint8_t* a, int n, const Params& p) {
  int i = 0;
#if TEAHOUSE_GFX_SSE2
  const __m128i op = _mm_set1_epi16(int16_t(p.opacity)), c239 = _mm_set1_epi16(239),
                c15 = _mm_set1_epi16(15);
  for (; i + 8 <= n; i += 8) {
    __m128i e = Coverage8(LoadAlpha8(a + i), op);
    __m128i full = _mm_cmpgt_epi16(e, c239), some = _mm_cmpgt_epi16(e, c15);
    if (_mm_movemask_epi8(some) == 0) continue;
    __m128i sv = Load8(s + i), dv = Load8(d + i);
    Store8(d + i, Select(full, sv, Select(some, Lerp8(dv, sv, e), dv)));
  }
#endif
  for (; i < n; ++i) {
    int e = (a[i] * p.opacity) >> 8;
    if (e >= 240) {
      d[i] = s[i];
    } else if (e >= 16) {
      d[i] = px::Lerp(d[i], s[i], e);
    }
  }
}

void Add(uint16_t* d, const uint16_t* s, const uint8_t*, int n, const Params&) {
  int i = 0;
#if TEAHOUSE_GFX_SSE2
  for (; i + 8 <= n; i += 8) {
    __m128i sv = Load8(s + i), dv = Load8(d + i);
    Store8(d + i, Select(NonZero(sv), Add8(dv, sv), dv));
  }
#endif
  for (; i < n; ++i)
    if (s[i]) d[i] = px::Add(d[i], s[i]);
}

void AddTint(uint16_t* d, const uint16_t* s, const uint8_t*, int n, const Params& p) {
  int i = 0;
#if TEAHOUSE_GFX_SSE2
  const TintVec t(p.color);
  for (; i + 8 <= n; i += 8) {
    __m128i sv = Load8(s + i), dv = Load8(d + i);
    Store8(d + i, Select(NonZero(sv), AddTint8(dv, sv, t), dv));
  }
#endif
  for (; i < n; ++i)
    if (s[i]) d[i] = px::AddTint(d[i], s[i], p.color);
}

void Tint(uint16_t* d, const uint16_t* s, const uint8_t*, int n, const Params& p) {
  int i = 0;
#if TEAHOUSE_GFX_SSE2
  const TintVec t(p.color);
  for (; i + 8 <= n; i += 8) {
    __m128i sv = Load8(s + i);
    Store8(d + i, Select(NonZero(sv), Tint8(sv, t), Load8(d + i)));
  }
#endif
  for (; i < n; ++i)
    if (s[i]) d[i] = px::Tint(s[i], p.color);
}

void TintAlpha(uint16_t* d, const uint16_t* s, const uint8_t* a, int n, const Params& p) {
  int i = 0;
#if TEAHOUSE_GFX_SSE2
  const TintVec t(p.color);
  const __m128i op = _mm_set1_epi16(int16_t(p.opacity)), c15 = _mm_set1_epi16(15);
  for (; i + 8 <= n; i += 8) {
    __m128i e = Coverage8(LoadAlpha8(a + i), op);
    __m128i sv = Load8(s + i);
    __m128i on = _mm_and_si128(_mm_cmpgt_epi16(e, c15), NonZero(sv));
    if (_mm_movemask_epi8(on) == 0) continue;
    __m128i dv = Load8(d + i);
    Store8(d + i, Select(on, Lerp8(dv, Tint8(sv, t), e), dv));
  }
#endif
  for (; i < n; ++i) {
    int al = a[i];
    if (al < 16) continue;
    int e = (al * p.opacity) >> 8;
    if (e >= 16 && s[i]) d[i] = px::TintLerp(d[i], s[i], e, p.color);
  }
}

void TintOpacityKeyed(uint16_t* d, const uint16_t* s, const uint8_t*, int n, const Params& p) {
  int i = 0;
#if TEAHOUSE_GFX_SSE2
  const TintVec t(p.color);
  const __m128i e = _mm_set1_epi16(int16_t(p.opacity));
  for (; i + 8 <= n; i += 8) {
    __m128i sv = Load8(s + i), dv = Load8(d + i);
    Store8(d + i, Select(NonZero(sv), Lerp8(dv, Tint8(sv, t), e), dv));
  }
#endif
  for (; i < n; ++i)
    if (s[i]) d[i] = px::TintLerp(d[i], s[i], p.opacity, p.color);
}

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
  for (int i = 0; i < n; ++i) d[i] = c;
}

}  // namespace kern
