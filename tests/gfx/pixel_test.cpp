// The draw modes' arithmetic: known values, and the fast row loops against a plain
// per-pixel reference on random pixels, alphas, opacities and tints.
#include "gfx/pixel.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "gfx/kernels.h"

namespace {

struct AddCase {
  uint16_t d, s, expected;
};

TEST(PixelAdd, SaturatesPerChannelWithCarryBits) {
  const AddCase cases[] = {
      {0x0000, 0xFFFF, 0xF7DF},  // the carry positions of red and green are not copied
      {0x1234, 0xFFFF, 0xFFFF},
      {0x001F, 0x0001, 0x003F},  // blue saturates; its carry stays in green's lowest bit
      {0x0000, 0x0000, 0x0000},
      {0x8000, 0x8000, 0xF800},  // red saturates
      {0x07C0, 0x0040, 0x0FC0},  // green saturates, its carry left in red's lowest bit
  };
  for (const AddCase& c : cases)
    EXPECT_EQ(px::Add(c.d, c.s), c.expected) << std::hex << c.d << " + " << c.s;
}

TEST(PixelLerp, NegativeDifferenceCarriesIntoNextChannel) {
  EXPECT_EQ(px::Lerp(0x001F, 0x0000, 128), 0x002F);
  EXPECT_EQ(px::Lerp(0x0000, 0xFFFF, 0), 0x0000);
  EXPECT_EQ(px::Lerp(0x0000, 0x001F, 128), 0x000F);
  // Red's carry falls outside the 16 bits.
  EXPECT_EQ(px::Lerp(0xF800, 0x0000, 128), 0x7800);
}

TEST(PixelFill, ColourWordToRgb565AndHalfBlend) {
  EXPECT_EQ(px::FromColor(0x00FF0000), 0xF800);
  EXPECT_EQ(px::FromColor(0xFFFFFFFF), 0xFFFF);
  EXPECT_EQ(px::FromColor(0x00080408), 0x0821);
  EXPECT_EQ(px::FillBlend(0x0000, 0xF800, 0x80), 0x7800);
  EXPECT_EQ(px::FillBlend(0xFFFF, 0x0000, 0x80), 0x7BEF);
}

TEST(PixelTint, MultipliesEachChannel) {
  EXPECT_EQ(px::Tint(0xFFFF, 0xFF000000), 0x0000);
  EXPECT_EQ(px::Tint(0xFFFF, 0xFF800000), 0x7800);  // only red kept, at half
  EXPECT_EQ(px::AddTint(0xF800, 0xFFFF, 0xFFFF0000), 0xF800);
}

// ---- Row loops against the reference ------------------------------------------------------

using Ref = uint16_t (*)(uint16_t d, uint16_t s, int a, const kern::Params& p, bool& write);

uint16_t RefCopy(uint16_t, uint16_t s, int, const kern::Params&, bool& w) {
  w = true;
  return s;
}
uint16_t RefKeyed(uint16_t, uint16_t s, int, const kern::Params&, bool& w) {
  w = s != 0;
  return s;
}
uint16_t RefAlpha(uint16_t d, uint16_t s, int a, const kern::Params&, bool& w) {
  w = a >= 16;
  return a >= 240 ? s : px::Lerp(d, s, a);
}
uint16_t RefOpacityAll(uint16_t d, uint16_t s, int, const kern::Params& p, bool& w) {
  w = true;
  return px::Lerp(d, s, p.opacity);
}
uint16_t RefOpacityKeyed(uint16_t d, uint16_t s, int, const kern::Params& p, bool& w) {
  w = s != 0;
  return px::Lerp(d, s, p.opacity);
}
uint16_t RefAlphaOpacityKeyed(uint16_t d, uint16_t s, int a, const kern::Params& p, bool& w) {
  int e = (a * p.opacity) >> 8;
  w = a >= 16 && e >= 16 && s != 0;
  return px::Lerp(d, s, e);
}
uint16_t RefAlphaOpacityAll(uint16_t d, uint16_t s, int a, const kern::Params& p, bool& w) {
  int e = (a * p.opacity) >> 8;
  w = e >= 16;
  return e >= 240 ? s : px::Lerp(d, s, e);
}
uint16_t RefAdd(uint16_t d, uint16_t s, int, const kern::Params&, bool& w) {
  w = s != 0;
  return px::Add(d, s);
}
uint16_t RefAddTint(uint16_t d, uint16_t s, int, const kern::Params& p, bool& w) {
  w = s != 0;
  return px::AddTint(d, s, p.color);
}
uint16_t RefTint(uint16_t, uint16_t s, int, const kern::Params& p, bool& w) {
  w = s != 0;
  return px::Tint(s, p.color);
}
uint16_t RefTintAlpha(uint16_t d, uint16_t s, int a, const kern::Params& p, bool& w) {
  int e = (a * p.opacity) >> 8;
  w = a >= 16 && e >= 16 && s != 0;
  return px::TintLerp(d, s, e, p.color);
}
uint16_t RefTintOpacity(uint16_t d, uint16_t s, int, const kern::Params& p, bool& w) {
  w = s != 0;
  return px::TintLerp(d, s, p.opacity, p.color);
}

struct KernelCase {
  const char* name;
  kern::RowFn fn;
  Ref ref;
};

class RowLoops : public ::testing::TestWithParam<KernelCase> {};

TEST_P(RowLoops, MatchReferenceBitForBit) {
  const KernelCase& kc = GetParam();
  std::mt19937 rng(1234);
  auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
  for (int round = 0; round < 400; ++round) {
    const int n = round % 41;  // every tail length
    std::vector<uint16_t> s(n), d(n);
    std::vector<uint8_t> a(n);
    for (int i = 0; i < n; ++i) {
      // Mix fully random words with the edges that matter: 0, 0xFFFF, extreme alphas.
      s[i] = pick(5) == 0 ? uint16_t(pick(2) ? 0 : 0xFFFF) : uint16_t(rng());
      d[i] = pick(7) == 0 ? uint16_t(pick(2) ? 0 : 0xFFFF) : uint16_t(rng());
      const int k = pick(6);
      a[i] = uint8_t(k == 0   ? 0
                     : k == 1 ? 255
                     : k == 2 ? 15 + pick(3)
                     : k == 3 ? 238 + pick(4)
                              : pick(256));
    }
    kern::Params p;
    p.opacity = round % 5 == 0 ? 255 : 16 + pick(224);
    p.color = (uint32_t(p.opacity) << 24) | (rng() & 0xFFFFFF);
    std::vector<uint16_t> expected = d, got = d;
    for (int i = 0; i < n; ++i) {
      bool write = false;
      uint16_t v = kc.ref(d[i], s[i], a[i], p, write);
      if (write) expected[i] = v;
    }
    kc.fn(got.data(), 0, s.data(), 0, a.data(), 0, n, 1, p);
    for (int i = 0; i < n; ++i)
      ASSERT_EQ(got[i], expected[i])
          << kc.name << " n=" << n << " i=" << i << std::hex << " s=" << s[i] << " d=" << d[i]
          << std::dec << " a=" << int(a[i]) << " A=" << p.opacity;
    // The same pixels as a rectangle: two rows of n / 2 with their own pitches.
    if (n >= 2) {
      const int half = n / 2;
      std::vector<uint16_t> rect = d;
      kc.fn(rect.data(), half, s.data(), half, a.data(), half, half, 2, p);
      for (int i = 0; i < 2 * half; ++i)
        ASSERT_EQ(rect[i], expected[i]) << kc.name << " rect " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    AllModes, RowLoops,
    ::testing::Values(
        KernelCase{"Copy", kern::Copy, RefCopy}, KernelCase{"KeyedCopy", kern::KeyedCopy, RefKeyed},
        KernelCase{"AlphaBlend", kern::AlphaBlend, RefAlpha},
        KernelCase{"OpacityAll", kern::OpacityAll, RefOpacityAll},
        KernelCase{"OpacityKeyed", kern::OpacityKeyed, RefOpacityKeyed},
        KernelCase{"AlphaOpacityKeyed", kern::AlphaOpacityKeyed, RefAlphaOpacityKeyed},
        KernelCase{"AlphaOpacityAll", kern::AlphaOpacityAll, RefAlphaOpacityAll},
        KernelCase{"Add", kern::Add, RefAdd}, KernelCase{"AddTint", kern::AddTint, RefAddTint},
        KernelCase{"Tint", kern::Tint, RefTint},
        KernelCase{"TintAlpha", kern::TintAlpha, RefTintAlpha},
        KernelCase{"TintOpacity", kern::TintOpacityKeyed, RefTintOpacity}),
    [](const ::testing::TestParamInfo<KernelCase>& info) { return std::string(info.param.name); });

TEST(RowLoops, FillBlendMatchesReference) {
  std::mt19937 rng(99);
  for (int round = 0; round < 300; ++round) {
    const int n = round % 37;
    const uint16_t c = uint16_t(rng());
    const int a = 1 + int(rng() % 239);
    std::vector<uint16_t> d(n);
    for (auto& v : d) v = uint16_t(rng());
    std::vector<uint16_t> got = d;
    kern::FillBlend(got.data(), c, a, n);
    for (int i = 0; i < n; ++i) ASSERT_EQ(got[i], px::FillBlend(d[i], c, a)) << i;
  }
}

// The exhaustive check of the two hottest formulas over whole channels: every pixel value
// against a spread of the other operand.
TEST(RowLoops, LerpAndAddExhaustiveOverSource) {
  std::vector<uint16_t> s(65536), d(65536);
  std::vector<uint8_t> a(65536);
  for (int i = 0; i < 65536; ++i) s[i] = uint16_t(i);
  for (uint16_t dv : {uint16_t(0), uint16_t(0xFFFF), uint16_t(0x7BEF), uint16_t(0x8410)}) {
    for (int e : {16, 100, 128, 239}) {
      std::fill(d.begin(), d.end(), dv);
      std::fill(a.begin(), a.end(), uint8_t(e));
      kern::AlphaBlend(d.data(), 0, s.data(), 0, a.data(), 0, 65536, 1, kern::Params{});
      for (int i = 0; i < 65536; ++i) ASSERT_EQ(d[i], px::Lerp(dv, uint16_t(i), e)) << i;
    }
    std::fill(d.begin(), d.end(), dv);
    kern::Add(d.data(), 0, s.data(), 0, nullptr, 0, 65536, 1, kern::Params{});
    for (int i = 1; i < 65536; ++i) ASSERT_EQ(d[i], px::Add(dv, uint16_t(i))) << i;
  }
}

}  // namespace
