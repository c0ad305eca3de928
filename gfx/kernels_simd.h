// The vector row loops of the draw modes, written once over a lane type: V128 (SSE2, eight
// pixels), V256 (AVX2, sixteen) and V512 (AVX-512 BW, thirty-two). Each kernels_*.cpp file
// is compiled for its instruction set and includes this header, so everything here has
// internal linkage: no function compiled for a wider set can stand in for a narrower one.
// Every lane type keeps exactly the bits of the per-pixel definitions in gfx/pixel.h.
#pragma once

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "gfx/kernels.h"

namespace kern {
namespace {

struct V128 {
  using T = __m128i;
  static constexpr int kLanes = 8;
  static T Load(const uint16_t* p) { return _mm_loadu_si128(reinterpret_cast<const T*>(p)); }
  static void Store(uint16_t* p, T v) { _mm_storeu_si128(reinterpret_cast<T*>(p), v); }
  static T LoadAlpha(const uint8_t* a) {
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const T*>(a)), _mm_setzero_si128());
  }
  static T Set(int v) { return _mm_set1_epi16(int16_t(v)); }
  static T Zero() { return _mm_setzero_si128(); }
  static T And(T a, T b) { return _mm_and_si128(a, b); }
  static T Or(T a, T b) { return _mm_or_si128(a, b); }
  static T Xor(T a, T b) { return _mm_xor_si128(a, b); }
  static T AndNot(T a, T b) { return _mm_andnot_si128(a, b); }  // ~a & b
  static T Add(T a, T b) { return _mm_add_epi16(a, b); }
  static T Sub(T a, T b) { return _mm_sub_epi16(a, b); }
  static T Mul(T a, T b) { return _mm_mullo_epi16(a, b); }
  static T MulHiU(T a, T b) { return _mm_mulhi_epu16(a, b); }
  static T AddSatU(T a, T b) { return _mm_adds_epu16(a, b); }
  static T Min(T a, T b) { return _mm_min_epi16(a, b); }
  template <int k>
  static T Srl(T a) {
    return _mm_srli_epi16(a, k);
  }
  template <int k>
  static T Sra(T a) {
    return _mm_srai_epi16(a, k);
  }
  template <int k>
  static T Sll(T a) {
    return _mm_slli_epi16(a, k);
  }
  static T Eq(T a, T b) { return _mm_cmpeq_epi16(a, b); }
  static T Gt(T a, T b) { return _mm_cmpgt_epi16(a, b); }
  static bool None(T m) { return _mm_movemask_epi8(m) == 0; }
  static bool All(T m) { return _mm_movemask_epi8(m) == 0xFFFF; }
  static T Select(T m, T yes, T no) { return Or(And(m, yes), AndNot(m, no)); }
  static T Or3(T a, T b, T c) { return Or(Or(a, b), c); }
};

#if defined(__AVX2__)
struct V256 {
  using T = __m256i;
  using Half = V128;
  static constexpr int kLanes = 16;
  static T Load(const uint16_t* p) { return _mm256_loadu_si256(reinterpret_cast<const T*>(p)); }
  static void Store(uint16_t* p, T v) { _mm256_storeu_si256(reinterpret_cast<T*>(p), v); }
  static T LoadAlpha(const uint8_t* a) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a)));
  }
  static T Set(int v) { return _mm256_set1_epi16(int16_t(v)); }
  static T Zero() { return _mm256_setzero_si256(); }
  static T And(T a, T b) { return _mm256_and_si256(a, b); }
  static T Or(T a, T b) { return _mm256_or_si256(a, b); }
  static T Xor(T a, T b) { return _mm256_xor_si256(a, b); }
  static T AndNot(T a, T b) { return _mm256_andnot_si256(a, b); }
  static T Add(T a, T b) { return _mm256_add_epi16(a, b); }
  static T Sub(T a, T b) { return _mm256_sub_epi16(a, b); }
  static T Mul(T a, T b) { return _mm256_mullo_epi16(a, b); }
  static T MulHiU(T a, T b) { return _mm256_mulhi_epu16(a, b); }
  static T AddSatU(T a, T b) { return _mm256_adds_epu16(a, b); }
  static T Min(T a, T b) { return _mm256_min_epi16(a, b); }
  template <int k>
  static T Srl(T a) {
    return _mm256_srli_epi16(a, k);
  }
  template <int k>
  static T Sra(T a) {
    return _mm256_srai_epi16(a, k);
  }
  template <int k>
  static T Sll(T a) {
    return _mm256_slli_epi16(a, k);
  }
  static T Eq(T a, T b) { return _mm256_cmpeq_epi16(a, b); }
  static T Gt(T a, T b) { return _mm256_cmpgt_epi16(a, b); }
  static bool None(T m) { return _mm256_testz_si256(m, m) != 0; }
  static bool All(T m) { return _mm256_movemask_epi8(m) == -1; }
  static T Select(T m, T yes, T no) { return Or(And(m, yes), AndNot(m, no)); }
  static T Or3(T a, T b, T c) { return Or(Or(a, b), c); }
};
#endif

#if defined(__AVX512BW__)
// Comparisons give whole-lane masks, as the narrower types do, so that the modes are written once.
struct V512 {
  using T = __m512i;
  using Half = V256;
  static constexpr int kLanes = 32;
  static T Load(const uint16_t* p) { return _mm512_loadu_si512(p); }
  static void Store(uint16_t* p, T v) { _mm512_storeu_si512(p, v); }
  static T LoadAlpha(const uint8_t* a) {
    return _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a)));
  }
  static T Set(int v) { return _mm512_set1_epi16(int16_t(v)); }
  static T Zero() { return _mm512_setzero_si512(); }
  static T And(T a, T b) { return _mm512_and_si512(a, b); }
  static T Or(T a, T b) { return _mm512_or_si512(a, b); }
  static T Xor(T a, T b) { return _mm512_xor_si512(a, b); }
  static T AndNot(T a, T b) { return _mm512_ternarylogic_epi32(a, b, b, 0x0C); }  // ~a & b
  static T Add(T a, T b) { return _mm512_add_epi16(a, b); }
  static T Sub(T a, T b) { return _mm512_sub_epi16(a, b); }
  static T Mul(T a, T b) { return _mm512_mullo_epi16(a, b); }
  static T MulHiU(T a, T b) { return _mm512_mulhi_epu16(a, b); }
  static T AddSatU(T a, T b) { return _mm512_adds_epu16(a, b); }
  static T Min(T a, T b) { return _mm512_min_epi16(a, b); }
  template <int k>
  static T Srl(T a) {
    return _mm512_srli_epi16(a, k);
  }
  template <int k>
  static T Sra(T a) {
    return _mm512_srai_epi16(a, k);
  }
  template <int k>
  static T Sll(T a) {
    return _mm512_slli_epi16(a, k);
  }
  static T Eq(T a, T b) { return _mm512_movm_epi16(_mm512_cmpeq_epi16_mask(a, b)); }
  static T Gt(T a, T b) { return _mm512_movm_epi16(_mm512_cmpgt_epi16_mask(a, b)); }
  static bool None(T m) { return _mm512_test_epi16_mask(m, m) == 0; }
  static bool All(T m) { return _mm512_cmpeq_epi16_mask(m, Set(-1)) == 0xFFFFFFFFu; }
  // Bitwise m ? yes : no.
  static T Select(T m, T yes, T no) { return _mm512_ternarylogic_epi32(m, yes, no, 0xCA); }
  static T Or3(T a, T b, T c) { return _mm512_ternarylogic_epi32(a, b, c, 0xFE); }
  // The first n (< 32) lanes of a row, the others zero: nothing past them is read.
  static __mmask32 First(int n) { return (1u << n) - 1u; }
  static T LoadFirst(const uint16_t* p, __mmask32 m) { return _mm512_maskz_loadu_epi16(m, p); }
  static T LoadAlphaFirst(const uint8_t* a, __mmask32 m) {
    return _mm512_cvtepu8_epi16(_mm256_maskz_loadu_epi8(m, a));
  }
  static void StoreFirst(uint16_t* p, __mmask32 m, T v) { _mm512_mask_storeu_epi16(p, m, v); }
  // The block of the modes that copy at a coverage e >= 240, blend by 16..239 (lerp: the
  // blend of d towards s) and leave d below, with the comparisons kept in mask registers.
  template <class LerpFn>
  static void CoverageBlock(uint16_t* d, const uint16_t* s, T e, LerpFn lerp) {
    const __mmask32 some = _mm512_cmpgt_epi16_mask(e, Set(15));
    if (some == 0) return;
    const __mmask32 full = _mm512_cmpgt_epi16_mask(e, Set(239));
    const T sv = Load(s);
    if (full == 0xFFFFFFFFu) {
      Store(d, sv);
      return;
    }
    _mm512_mask_storeu_epi16(d, some, _mm512_mask_blend_epi16(full, lerp(Load(d), sv, e), sv));
  }
  // The same choice for every lane, as a value: e >= 240 gives s, 16..239 the blend, else d.
  template <class LerpFn>
  static T CoverageMix(T dv, T sv, T e, LerpFn lerp) {
    const __mmask32 some = _mm512_cmpgt_epi16_mask(e, Set(15));
    const __mmask32 full = _mm512_cmpgt_epi16_mask(e, Set(239));
    return _mm512_mask_blend_epi16(full, _mm512_mask_blend_epi16(some, dv, lerp(dv, sv, e)), sv);
  }
  // Stores the lanes of v that are not zero, leaving the others as they are.
  static void StoreNonZero(uint16_t* p, T v) {
    _mm512_mask_storeu_epi16(p, _mm512_test_epi16_mask(v, v), v);
  }
  // The same for the first `n` (< 32) pixels of s: nothing is read or written past them.
  static void CopyNonZero(uint16_t* d, const uint16_t* s, int n) {
    const T v = LoadFirst(s, First(n));
    _mm512_mask_storeu_epi16(d, _mm512_test_epi16_mask(v, v), v);
  }
};
#endif

// The channels are worked on shifted down to 5, 6 and 5 bits, where every product fits a
// 16-bit lane; the bits kept are exactly those the in-place arithmetic keeps.
template <class V>
inline typename V::T Lerp(typename V::T d, typename V::T s, typename V::T e) {
  const auto m5 = V::Set(0x1F), m6 = V::Set(0x3F);
  const auto dr = V::template Srl<11>(d), sr = V::template Srl<11>(s);
  const auto dg = V::And(V::template Srl<5>(d), m6), sg = V::And(V::template Srl<5>(s), m6);
  const auto db = V::And(d, m5), sb = V::And(s, m5);
  // Red's bits above the channel leave the word when shifted up, so red needs no mask, and
  // each channel is shifted up once, after its sum (green's carry still reaches bit 11).
  const auto r = V::template Sll<11>(V::Add(V::template Sra<8>(V::Mul(V::Sub(sr, dr), e)), dr));
  const auto tg = V::And(V::template Sra<8>(V::Mul(V::Sub(sg, dg), e)), m6);
  const auto tb = V::And(V::template Sra<8>(V::Mul(V::Sub(sb, db), e)), m5);
  return V::Or3(r, V::template Sll<5>(V::Add(tg, dg)), V::Add(tb, db));
}

template <class V>
struct TintVec {
  typename V::T rr, gg, bb;
  explicit TintVec(uint32_t color)
      : rr(V::Set(int((color >> 16) & 0xFF))),
        gg(V::Set(int((color >> 8) & 0xFF))),
        bb(V::Set(int(color & 0xFF))) {}
};

// Tinted channels, shifted down (5, 6, 5 bits).
template <class V>
inline void TintChannels(typename V::T s, const TintVec<V>& t, typename V::T& r, typename V::T& g,
                         typename V::T& b) {
  const auto m5 = V::Set(0x1F), m6 = V::Set(0x3F);
  r = V::template Srl<8>(V::Mul(V::template Srl<11>(s), t.rr));
  g = V::And(V::template Srl<8>(V::Mul(V::And(V::template Srl<5>(s), m6), t.gg)), m6);
  b = V::template Srl<8>(V::Mul(V::And(s, m5), t.bb));
}

template <class V>
inline typename V::T Tint(typename V::T s, const TintVec<V>& t) {
  typename V::T r, g, b;
  TintChannels<V>(s, t, r, g, b);
  return V::Or(V::Or(V::template Sll<11>(r), V::template Sll<5>(g)), b);
}

template <class V>
inline typename V::T AddPixels(typename V::T d, typename V::T s) {
  const auto m = V::Set(0xF7DF);
  const auto a = V::And(s, m), b = V::And(d, m);
  const auto sum = V::Add(a, b);
  // Red's carry leaves the 16 bits: the saturating sum differs from the wrapped one exactly then.
  const auto redCarry = V::AndNot(V::Eq(sum, V::AddSatU(a, b)), V::Set(0xF800));
  const auto k = V::And(sum, V::Set(0x0820));
  return V::Or(V::Or(sum, V::Sub(k, V::template Srl<5>(k))), redCarry);
}

template <class V>
inline typename V::T AddTint(typename V::T d, typename V::T s, const TintVec<V>& t) {
  const auto m5 = V::Set(0x1F), m6 = V::Set(0x3F);
  typename V::T r, g, b;
  TintChannels<V>(s, t, r, g, b);
  r = V::Min(V::Add(r, V::template Srl<11>(d)), m5);
  g = V::Min(V::Add(g, V::And(V::template Srl<5>(d), m6)), m6);
  b = V::Min(V::Add(b, V::And(d, m5)), m5);
  return V::Or(V::Or(V::template Sll<11>(r), V::template Sll<5>(g)), b);
}

template <class V>
inline typename V::T NonZero(typename V::T s) {
  return V::Xor(V::Eq(s, V::Zero()), V::Set(-1));
}

// e = (a x A) >> 8 in 16-bit lanes, as the high half of a x (A << 8); `scaled` is A << 8.
template <class V>
inline typename V::T Coverage(typename V::T a, typename V::T scaled) {
  return V::MulHiU(a, scaled);
}

// ---- The modes: each an operation on one block of lanes ------------------------------
// kNeedsAlpha: the mode leaves every pixel whose alpha is below 16.
// Mix gives every lane's new destination from its destination, source and alpha (the
// lanes a mode leaves alone keep dv); Block draws one whole block, skipping the work where
// it can. kRepeatable: drawing a block twice gives what drawing it once gives (the result
// does not depend on the destination), so a row's last block may simply be drawn again.

template <class V>
struct KeyedCopyOp {
  static constexpr bool kRepeatable = true;
  using T = typename V::T;
  explicit KeyedCopyOp(const Params&) {}
  T Mix(T dv, T sv, T) const { return V::Select(NonZero<V>(sv), sv, dv); }
  void Block(uint16_t* d, const uint16_t* s, const uint8_t*) const {
    const auto sv = V::Load(s);
    if constexpr (V::kLanes == 32) {
      V::StoreNonZero(d, sv);  // one masked store, no branch
      return;
    }
    const auto zero = V::Eq(sv, V::Zero());
    if (V::All(zero)) return;
    V::Store(d, V::None(zero) ? sv : V::Select(zero, V::Load(d), sv));
  }
  // Only the non-zero pixels are stored: the destination is not even read.
  void Tail(uint16_t* d, const uint16_t* s, const uint8_t*, int n) const requires(V::kLanes == 32) {
    V::CopyNonZero(d, s, n);
  }
};

// The blend by a coverage e of every lane: e >= 240 gives s, 16..239 the blend, else d. The
// plain alpha blend's coverage is the alpha itself; with an opacity it is scaled first.
template <class V>
inline typename V::T MixByCoverage(typename V::T dv, typename V::T sv, typename V::T e) {
  if constexpr (V::kLanes == 32) {
    return V::CoverageMix(dv, sv, e, Lerp<V>);
  } else {
    return V::Select(V::Gt(e, V::Set(239)), sv,
                     V::Select(V::Gt(e, V::Set(15)), Lerp<V>(dv, sv, e), dv));
  }
}
// The same on one block in place, skipping what it can: no lane covered, or all fully.
template <class V>
inline void BlendBlockByCoverage(uint16_t* d, const uint16_t* s, typename V::T e) {
  if constexpr (V::kLanes == 32) {
    V::CoverageBlock(d, s, e, Lerp<V>);
  } else {
    const auto some = V::Gt(e, V::Set(15));
    if (V::None(some)) return;
    const auto full = V::Gt(e, V::Set(239));
    const auto sv = V::Load(s);
    if (V::All(full)) {
      V::Store(d, sv);
      return;
    }
    const auto dv = V::Load(d);
    V::Store(d, V::Select(full, sv, V::Select(some, Lerp<V>(dv, sv, e), dv)));
  }
}

template <class V>
struct AlphaBlendOp {
  static constexpr bool kRepeatable = false;
  static constexpr bool kNeedsAlpha = true;
  using T = typename V::T;
  explicit AlphaBlendOp(const Params&) {}
  T Mix(T dv, T sv, T av) const { return MixByCoverage<V>(dv, sv, av); }
  void Block(uint16_t* d, const uint16_t* s, const uint8_t* a) const {
    BlendBlockByCoverage<V>(d, s, V::LoadAlpha(a));
  }
};

template <class V>
struct OpacityAllOp {
  static constexpr bool kRepeatable = false;
  using T = typename V::T;
  T e;
  explicit OpacityAllOp(const Params& p) : e(V::Set(p.opacity)) {}
  T Mix(T dv, T sv, T) const { return Lerp<V>(dv, sv, e); }
  void Block(uint16_t* d, const uint16_t* s, const uint8_t*) const {
    V::Store(d, Mix(V::Load(d), V::Load(s), V::Zero()));
  }
};

template <class V>
struct OpacityKeyedOp {
  static constexpr bool kRepeatable = false;
  using T = typename V::T;
  T e;
  explicit OpacityKeyedOp(const Params& p) : e(V::Set(p.opacity)) {}
  T Mix(T dv, T sv, T) const { return V::Select(NonZero<V>(sv), Lerp<V>(dv, sv, e), dv); }
  void Block(uint16_t* d, const uint16_t* s, const uint8_t*) const {
    V::Store(d, Mix(V::Load(d), V::Load(s), V::Zero()));
  }
};

template <class V>
struct AlphaOpacityKeyedOp {
  static constexpr bool kRepeatable = false;
  static constexpr bool kNeedsAlpha = true;
  using T = typename V::T;
  T op, c15 = V::Set(15);  // op: A << 8
  explicit AlphaOpacityKeyedOp(const Params& p) : op(V::Set(p.opacity << 8)) {}
  // a >= 16 is implied by e >= 16, as A <= 255.
  T On(T e, T sv) const { return V::And(V::Gt(e, c15), NonZero<V>(sv)); }
  T Mix(T dv, T sv, T av) const {
    const auto e = Coverage<V>(av, op);
    return V::Select(On(e, sv), Lerp<V>(dv, sv, e), dv);
  }
  void Block(uint16_t* d, const uint16_t* s, const uint8_t* a) const {
    const auto e = Coverage<V>(V::LoadAlpha(a), op);
    const auto sv = V::Load(s);
    const auto on = On(e, sv);
    if (V::None(on)) return;
    const auto dv = V::Load(d);
    V::Store(d, V::Select(on, Lerp<V>(dv, sv, e), dv));
  }
};

template <class V>
struct AlphaOpacityAllOp {
  static constexpr bool kRepeatable = false;
  static constexpr bool kNeedsAlpha = true;
  using T = typename V::T;
  T op;  // A << 8
  explicit AlphaOpacityAllOp(const Params& p) : op(V::Set(p.opacity << 8)) {}
  T Mix(T dv, T sv, T av) const { return MixByCoverage<V>(dv, sv, Coverage<V>(av, op)); }
  void Block(uint16_t* d, const uint16_t* s, const uint8_t* a) const {
    BlendBlockByCoverage<V>(d, s, Coverage<V>(V::LoadAlpha(a), op));
  }
};

template <class V>
struct AddOp {
  static constexpr bool kRepeatable = false;
  using T = typename V::T;
  T lowBits = V::Set(0x0820);
  explicit AddOp(const Params&) {}
  T Mix(T dv, T sv, T) const {
    // A zero source adds nothing but drops d's carry-position bits: put those back.
    const auto keep = V::And(V::Eq(sv, V::Zero()), lowBits);
    return V::Or(AddPixels<V>(dv, sv), V::And(dv, keep));
  }
  void Block(uint16_t* d, const uint16_t* s, const uint8_t*) const {
    V::Store(d, Mix(V::Load(d), V::Load(s), V::Zero()));
  }
};

template <class V>
struct AddTintOp {
  static constexpr bool kRepeatable = false;
  using T = typename V::T;
  TintVec<V> t;
  explicit AddTintOp(const Params& p) : t(p.color) {}
  T Mix(T dv, T sv, T) const { return V::Select(NonZero<V>(sv), AddTint<V>(dv, sv, t), dv); }
  void Block(uint16_t* d, const uint16_t* s, const uint8_t*) const {
    V::Store(d, Mix(V::Load(d), V::Load(s), V::Zero()));
  }
};

template <class V>
struct TintOp {
  static constexpr bool kRepeatable = true;
  using T = typename V::T;
  TintVec<V> t;
  explicit TintOp(const Params& p) : t(p.color) {}
  T Mix(T dv, T sv, T) const { return V::Select(NonZero<V>(sv), Tint<V>(sv, t), dv); }
  void Block(uint16_t* d, const uint16_t* s, const uint8_t*) const {
    V::Store(d, Mix(V::Load(d), V::Load(s), V::Zero()));
  }
};

template <class V>
struct TintAlphaOp {
  static constexpr bool kRepeatable = false;
  static constexpr bool kNeedsAlpha = true;
  using T = typename V::T;
  TintVec<V> t;
  T op, c15 = V::Set(15);  // op: A << 8
  explicit TintAlphaOp(const Params& p) : t(p.color), op(V::Set(p.opacity << 8)) {}
  T On(T e, T sv) const { return V::And(V::Gt(e, c15), NonZero<V>(sv)); }
  T Mix(T dv, T sv, T av) const {
    const auto e = Coverage<V>(av, op);
    return V::Select(On(e, sv), Lerp<V>(dv, Tint<V>(sv, t), e), dv);
  }
  void Block(uint16_t* d, const uint16_t* s, const uint8_t* a) const {
    const auto e = Coverage<V>(V::LoadAlpha(a), op);
    const auto sv = V::Load(s);
    const auto on = On(e, sv);
    if (V::None(on)) return;
    const auto dv = V::Load(d);
    V::Store(d, V::Select(on, Lerp<V>(dv, Tint<V>(sv, t), e), dv));
  }
};

template <class V>
struct TintOpacityKeyedOp {
  static constexpr bool kRepeatable = false;
  using T = typename V::T;
  TintVec<V> t;
  T e;
  explicit TintOpacityKeyedOp(const Params& p) : t(p.color), e(V::Set(p.opacity)) {}
  T Mix(T dv, T sv, T) const {
    return V::Select(NonZero<V>(sv), Lerp<V>(dv, Tint<V>(sv, t), e), dv);
  }
  void Block(uint16_t* d, const uint16_t* s, const uint8_t*) const {
    V::Store(d, Mix(V::Load(d), V::Load(s), V::Zero()));
  }
};

#if defined(__AVX512BW__)
// True when the mode leaves every lane of the block, whose alphas are av.
template <class Op>
inline bool LeavesAll(const __m512i& av) {
  if constexpr (requires { Op::kNeedsAlpha; }) {
    return _mm512_cmpgt_epi16_mask(av, V512::Set(15)) == 0;
  } else {
    return false;
  }
}

// The last n (< 32) pixels of a row in one block: the lanes past them are neither read nor
// written, so the block need not overlap what the row has drawn already.
template <class Op>
inline void MaskedTail(const Op& op, uint16_t* d, const uint16_t* s, const uint8_t* a, int n) {
  const __mmask32 first = V512::First(n);
  const auto sv = V512::LoadFirst(s, first);
  const auto av = a ? V512::LoadAlphaFirst(a, first) : V512::Zero();
  if (a && LeavesAll<Op>(av)) return;
  V512::StoreFirst(d, first, op.Mix(V512::LoadFirst(d, first), sv, av));
}

// The last n (<= 32 / kRows) pixels of kRows rows in one block: row k's in the lanes from
// k x (32 / kRows) on. Row k is addressed that many lanes early; the lanes before its own are
// masked off, so nothing there is read or written.
template <int kRows, class Op>
inline void GroupedTail(const Op& op, uint16_t* d, int dPitch, const uint16_t* s, int sPitch,
                        const uint8_t* a, int aPitch, int n) {
  constexpr int kSpan = 32 / kRows;
  auto early = [](auto* p, int lanes) {
    return reinterpret_cast<decltype(p)>(uintptr_t(p) - size_t(lanes) * sizeof(*p));
  };
  const __mmask32 first = V512::First(n);
  auto sv = V512::Zero(), dv = V512::Zero();
  __m256i av = _mm256_setzero_si256();
  for (int k = 0; k < kRows; ++k) {
    const __mmask32 m = first << (k * kSpan);
    sv = _mm512_mask_loadu_epi16(sv, m, early(s + size_t(k) * sPitch, k * kSpan));
    dv = _mm512_mask_loadu_epi16(dv, m, early(d + size_t(k) * dPitch, k * kSpan));
    if (a) av = _mm256_mask_loadu_epi8(av, m, early(a + size_t(k) * aPitch, k * kSpan));
  }
  const auto alphas = _mm512_cvtepu8_epi16(av);
  if (a && LeavesAll<Op>(alphas)) return;
  const auto out = op.Mix(dv, sv, alphas);
  for (int k = 0; k < kRows; ++k)
    V512::StoreFirst(early(d + size_t(k) * dPitch, k * kSpan), first << (k * kSpan), out);
}
#endif

// ---- Rows ---------------------------------------------------------------------------------

// Lanes j >= 8 - rest of V128::Load(kTailMask + rest) are set: the row's last `rest` pixels.
alignas(16) const uint16_t kTailMask[16] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};

// The ops of one mode at every width up to V, made once per draw.
template <class V, template <class> class Op>
struct Ops;
template <template <class> class Op>
struct Ops<V128, Op> {
  Op<V128> narrow;
  explicit Ops(const Params& p) : narrow(p) {}
};
#if defined(__AVX2__)
template <template <class> class Op>
struct Ops<V256, Op> : Ops<V128, Op> {
  Op<V256> wide;
  explicit Ops(const Params& p) : Ops<V128, Op>(p), wide(p) {}
};
#endif
#if defined(__AVX512BW__)
template <template <class> class Op>
struct Ops<V512, Op> : Ops<V256, Op> {
  Op<V512> widest;
  explicit Ops(const Params& p) : Ops<V256, Op>(p), widest(p) {}
};
#endif

// The row's pixels from `i` on, in blocks of eight; the last pixels through a padded block
// instead of a scalar loop, so that short rows (34-pixel pieces) stay fast.
template <template <class> class Op>
inline void Row8(const Op<V128>& op, uint16_t* d, const uint16_t* s, const uint8_t* a, int i,
                 int n) {
  for (; i + 8 <= n; i += 8) op.Block(d + i, s + i, a ? a + i : nullptr);
  const int rest = n - i;
  if (rest == 0) return;
  if (n >= 8) {
    // The last 8 pixels again; only the ones not yet drawn are kept.
    const int at = n - 8;
    if constexpr (Op<V128>::kRepeatable) {
      op.Block(d + at, s + at, a ? a + at : nullptr);
    } else {
      alignas(16) uint16_t td[8];
      V128::Store(td, V128::Load(d + at));
      op.Block(td, s + at, a ? a + at : nullptr);
      const auto fresh = V128::Load(kTailMask + rest);
      V128::Store(d + at, V128::Select(fresh, V128::Load(td), V128::Load(d + at)));
    }
    return;
  }
  alignas(16) uint16_t td[8] = {}, ts[8] = {};
  alignas(16) uint8_t ta[8] = {};
  for (int j = 0; j < rest; ++j) {
    td[j] = d[j];
    ts[j] = s[j];
    if (a) ta[j] = a[j];
  }
  op.Block(td, ts, a ? ta : nullptr);
  for (int j = 0; j < rest; ++j) d[j] = td[j];
}

template <class V, template <class> class Op>
inline void RowFrom(const Ops<V, Op>& ops, uint16_t* d, const uint16_t* s, const uint8_t* a, int i,
                    int n) {
  if constexpr (V::kLanes == 8) {
    Row8<Op>(ops.narrow, d, s, a, i, n);
  } else {
    constexpr int w = V::kLanes;
    if constexpr (w == 16) {
      for (; i + w <= n; i += w) ops.wide.Block(d + i, s + i, a ? a + i : nullptr);
    } else {
      for (; i + w <= n; i += w) ops.widest.Block(d + i, s + i, a ? a + i : nullptr);
      if (i == n) return;
      if constexpr (requires { ops.widest.Tail(d, s, a, 0); }) {
        ops.widest.Tail(d + i, s + i, a ? a + i : nullptr, n - i);
      } else {
        MaskedTail(ops.widest, d + i, s + i, a ? a + i : nullptr, n - i);
      }
      return;
    }
    if (i < n) RowFrom<typename V::Half, Op>(ops, d, s, a, i, n);
  }
}

#if defined(__AVX512BW__)
// Rows whose last pixels fill half a block or less (pieces of 42 pixels, glyphs of 16 and
// less) end two at a time, those ending in a quarter block or less (cells of 37 pixels) four
// at a time: their last pixels share one block. Each row's whole blocks go first.
template <int kRows, class V, template <class> class Op>
int RunGrouped(const Ops<V, Op>& ops, uint16_t* d, int dPitch, const uint16_t* s, int sPitch,
               const uint8_t* a, int aPitch, int n, int rows) {
  const int body = n - n % 32;
  int r = 0;
  for (; r + kRows <= rows; r += kRows) {
    uint16_t* dr = d + size_t(r) * dPitch;
    const uint16_t* sr = s + size_t(r) * sPitch;
    const uint8_t* ar = a ? a + size_t(r) * aPitch : nullptr;
    for (int k = 0; k < kRows; ++k)
      for (int i = 0; i < body; i += 32)
        ops.widest.Block(dr + size_t(k) * dPitch + i, sr + size_t(k) * sPitch + i,
                         a ? ar + size_t(k) * aPitch + i : nullptr);
    GroupedTail<kRows>(ops.widest, dr + body, dPitch, sr + body, sPitch, a ? ar + body : nullptr,
                       aPitch, n - body);
  }
  return r;
}
#endif

template <class V, template <class> class Op>
void Run(uint16_t* d, int dPitch, const uint16_t* s, int sPitch, const uint8_t* a, int aPitch,
         int n, int rows, const Params& p) {
  if (n <= 0) return;
  const Ops<V, Op> ops(p);
  int r = 0;
#if defined(__AVX512BW__)
  if constexpr (V::kLanes == 32) {
    const int rest = n % 32;
    if (rest != 0 && rest <= 8)
      r = RunGrouped<4, V, Op>(ops, d, dPitch, s, sPitch, a, aPitch, n, rows);
    if (rest != 0 && rest <= 16) {
      auto at = [r](auto* p, int pitch) { return p ? p + size_t(r) * pitch : p; };
      r += RunGrouped<2, V, Op>(ops, at(d, dPitch), dPitch, at(s, sPitch), sPitch, at(a, aPitch),
                                aPitch, n, rows - r);
    }
  }
#endif
  for (; r < rows; ++r)
    RowFrom<V, Op>(ops, d + size_t(r) * dPitch, s + size_t(r) * sPitch,
                   a ? a + size_t(r) * aPitch : nullptr, 0, n);
}

// The fills go as far as whole blocks reach and say how far that is; the caller finishes.
template <class V>
int FillBlendBlocks(uint16_t* d, uint16_t c, int32_t opacity, int n) {
  int i = 0;
  const auto m5 = V::Set(0x1F), m6 = V::Set(0x3F);
  const auto ia = V::Set(255 - opacity);
  // The colour's share is the same for every pixel.
  const auto cr = V::Set((c >> 11) * opacity);
  const auto cg = V::Set(((c >> 5) & 0x3F) * opacity);
  const auto cb = V::Set((c & 0x1F) * opacity);
  for (; i + V::kLanes <= n; i += V::kLanes) {
    const auto dv = V::Load(d + i);
    auto r = V::Add(cr, V::Mul(V::template Srl<11>(dv), ia));
    auto g = V::Add(cg, V::Mul(V::And(V::template Srl<5>(dv), m6), ia));
    auto b = V::Add(cb, V::Mul(V::And(dv, m5), ia));
    r = V::template Sll<11>(V::template Srl<8>(r));
    g = V::template Sll<5>(V::And(V::template Srl<8>(g), m6));
    b = V::And(V::template Srl<8>(b), m5);
    V::Store(d + i, V::Or(V::Or(r, g), b));
  }
  if constexpr (V::kLanes > 8) i += FillBlendBlocks<typename V::Half>(d + i, c, opacity, n - i);
  return i;
}

template <class V>
int FillBlocks(uint16_t* d, uint16_t c, int n) {
  int i = 0;
  const auto v = V::Set(c);
  for (; i + V::kLanes <= n; i += V::kLanes) V::Store(d + i, v);
  if constexpr (V::kLanes > 8) i += FillBlocks<typename V::Half>(d + i, c, n - i);
  return i;
}

// The table of one lane type.
template <class V>
Kernels MakeKernels() {
  Kernels k;
  k.keyedCopy = Run<V, KeyedCopyOp>;
  k.alphaBlend = Run<V, AlphaBlendOp>;
  k.opacityAll = Run<V, OpacityAllOp>;
  k.opacityKeyed = Run<V, OpacityKeyedOp>;
  k.alphaOpacityKeyed = Run<V, AlphaOpacityKeyedOp>;
  k.alphaOpacityAll = Run<V, AlphaOpacityAllOp>;
  k.add = Run<V, AddOp>;
  k.addTint = Run<V, AddTintOp>;
  k.tint = Run<V, TintOp>;
  k.tintAlpha = Run<V, TintAlphaOp>;
  k.tintOpacityKeyed = Run<V, TintOpacityKeyedOp>;
  k.fillBlend = FillBlendBlocks<V>;
  k.fill = FillBlocks<V>;
  return k;
}

}  // namespace
}  // namespace kern
