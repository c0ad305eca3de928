// The draw modes' arithmetic: known values, and the fast row loops against a plain
// per-pixel reference on random pixels, alphas, opacities and tints.
#include "gfx/pixel.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "gfx/kernels.h"

namespace {

// The formulas written out again, channel by channel as the game defines them, without
// sharing a line with gfx/pixel.h: the fast loops are checked against these, and so are the
// plain definitions the scalar fallback uses.
namespace ref {
// Red, green and blue are worked on in place, unshifted, so one step of red is 0x0800 and
// fractions fall into the bits below the mask.
constexpr int64_t kMasks[3] = {0xF800, 0x07E0, 0x001F};

// Moves each channel of d towards s by e/256, rounding down even when the difference is negative.
// With d = 0x001F, s = 0 and e = 128, blue gives -31 * 128 / 256 = -15.5, floored to -16; -16 &
// 0x1F is 0x10, and 0x10 + 0x1F = 0x2F, so one bit lands in green. That spill is part of the
// expected result.
uint16_t Lerp(uint16_t d, uint16_t s, int e) {
  int64_t out = 0;
  for (int64_t m : kMasks) {
    const int64_t diff = int64_t(s & m) - int64_t(d & m);
    int64_t scaled = diff * e;
    scaled = scaled >= 0 ? scaled / 256 : -((-scaled + 255) / 256);  // ASR 8 = floor
    out |= (scaled & m) + (d & m);  // not masked again: the carry stays
  }
  return uint16_t(out & 0xFFFF);
}

// Multiplies one channel by its byte of color: bits 16-23 for c = 0, 8-15 for 1, 0-7 for 2; the
// top byte is ignored. Even 0xFF loses a step, as red 0xF800 becomes 0xF708 and masks to 0xF000.
// Blue needs no mask, since its product is at most 30 and has no bits below the channel.
int64_t TintChannel(uint16_t s, uint32_t color, int c) {
  const int64_t mult = (color >> (16 - 8 * c)) & 0xFF;
  const int64_t v = ((s & kMasks[c]) * mult) / 256;  // non-negative: ASR is division
  return c == 2 ? v : (v & kMasks[c]);
}

uint16_t Tint(uint16_t s, uint32_t color) {
  return uint16_t(TintChannel(s, color, 0) | TintChannel(s, color, 1) | TintChannel(s, color, 2));
}

// Tints s first, rounding included, and then blends the result over d with the same floor and
// carry as Lerp.
uint16_t TintLerp(uint16_t d, uint16_t s, int e, uint32_t color) {
  int64_t out = 0;
  for (int c = 0; c < 3; ++c) {
    const int64_t m = kMasks[c];
    int64_t scaled = (TintChannel(s, color, c) - int64_t(d & m)) * e;
    scaled = scaled >= 0 ? scaled / 256 : -((-scaled + 255) / 256);
    out |= (scaled & m) + (d & m);
  }
  return uint16_t(out & 0xFFFF);
}

uint16_t Add(uint16_t d, uint16_t s) {
  // Clearing the lowest bit of red and green leaves room for the carry out of the channel below.
  const uint64_t sum = uint64_t(s & 0xF7DF) + uint64_t(d & 0xF7DF);
  const uint64_t k = sum & 0x10820;
  // Each carry bit in k fills its channel: 0x20 - 0x01 = 0x1F, 0x800 - 0x40 = 0x7C0, 0x10000 -
  // 0x800 = 0xF800. The carry itself stays in sum, so 0x001F + 0x0001 = 0x20 ends as 0x3F.
  return uint16_t((sum | (k - k / 32)) & 0xFFFF);
}

// Saturates by comparing each channel with its mask, so unlike Add nothing spills into a neighbour
// and the lowest bits of d count in the sum.
uint16_t AddTint(uint16_t d, uint16_t s, uint32_t color) {
  int64_t out = 0;
  for (int c = 0; c < 3; ++c) {
    const int64_t r = int64_t(d & kMasks[c]) + TintChannel(s, color, c);
    out |= r > kMasks[c] ? kMasks[c] : r;
  }
  return uint16_t(out);
}

uint16_t FillBlend(uint16_t d, uint16_t c, int a) {
  int64_t out = 0;
  // The weights add up to 255 but the sum is divided by 256, so blending equal colours can drop a
  // step: 0xF800 over 0xF800 gives 0xF000.
  for (int64_t m : kMasks) out |= (((c & m) * a + (d & m) * (255 - a)) / 256) & m;
  return uint16_t(out);
}
}  // namespace ref

TEST(PixelFormulas, PlainDefinitionsMatchTheWrittenOutOnes) {
  std::mt19937 rng(77);
  for (int i = 0; i < 200000; ++i) {
    const uint16_t d = uint16_t(rng()), s = uint16_t(rng()), c = uint16_t(rng());
    const int e = int(rng() % 256), fa = 1 + int(rng() % 239);
    const uint32_t color = rng();
    ASSERT_EQ(px::Lerp(d, s, e), ref::Lerp(d, s, e)) << d << " " << s << " " << e;
    ASSERT_EQ(px::Tint(s, color), ref::Tint(s, color)) << s << " " << color;
    ASSERT_EQ(px::TintLerp(d, s, e, color), ref::TintLerp(d, s, e, color)) << d << " " << s;
    ASSERT_EQ(px::Add(d, s), ref::Add(d, s)) << d << " " << s;
    ASSERT_EQ(px::AddTint(d, s, color), ref::AddTint(d, s, color)) << d << " " << s;
    ASSERT_EQ(px::FillBlend(d, c, fa), ref::FillBlend(d, c, fa)) << d << " " << c << " " << fa;
  }
}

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

// The Ref functions return a pixel value and set w to whether it is stored; where w is false the
// destination must stay as it was. A plain copy stores zeros too.
uint16_t RefCopy(uint16_t, uint16_t s, int, const kern::Params&, bool& w) {
  w = true;
  return s;
}
uint16_t RefKeyed(uint16_t, uint16_t s, int, const kern::Params&, bool& w) {
  w = s != 0;
  return s;
}
// Alpha below 16 leaves d alone, 240 and up copies s outright, and only the span between blends.
// There is no key here: a source pixel of 0 is written.
uint16_t RefAlpha(uint16_t d, uint16_t s, int a, const kern::Params&, bool& w) {
  w = a >= 16;
  return a >= 240 ? s : ref::Lerp(d, s, a);
}
uint16_t RefOpacityAll(uint16_t d, uint16_t s, int, const kern::Params& p, bool& w) {
  w = true;
  return ref::Lerp(d, s, p.opacity);
}
uint16_t RefOpacityKeyed(uint16_t d, uint16_t s, int, const kern::Params& p, bool& w) {
  w = s != 0;
  return ref::Lerp(d, s, p.opacity);
}
// Alpha and opacity are multiplied first: 128 with 128 gives e = 64. Even at 255 with 255, e is
// 254 and the pixel is still blended, not copied.
uint16_t RefAlphaOpacityKeyed(uint16_t d, uint16_t s, int a, const kern::Params& p, bool& w) {
  int e = (a * p.opacity) >> 8;
  w = a >= 16 && e >= 16 && s != 0;
  return ref::Lerp(d, s, e);
}
// Differs from the keyed form by writing zero sources and by copying s once e reaches 240. No test
// of a is needed: opacity is at most 255, so e >= 16 already means a >= 17.
uint16_t RefAlphaOpacityAll(uint16_t d, uint16_t s, int a, const kern::Params& p, bool& w) {
  int e = (a * p.opacity) >> 8;
  w = e >= 16;
  return e >= 240 ? s : ref::Lerp(d, s, e);
}
// The key test changes the result: Add with s = 0 would clear bits 5 and 11 of d, turning 0x0820
// into 0.
uint16_t RefAdd(uint16_t d, uint16_t s, int, const kern::Params&, bool& w) {
  w = s != 0;
  return ref::Add(d, s);
}
uint16_t RefAddTint(uint16_t d, uint16_t s, int, const kern::Params& p, bool& w) {
  w = s != 0;
  return ref::AddTint(d, s, p.color);
}
// The key is tested on the source, so a non-zero pixel that tints to 0 is still written as black.
uint16_t RefTint(uint16_t, uint16_t s, int, const kern::Params& p, bool& w) {
  w = s != 0;
  return ref::Tint(s, p.color);
}
uint16_t RefTintAlpha(uint16_t d, uint16_t s, int a, const kern::Params& p, bool& w) {
  int e = (a * p.opacity) >> 8;
  w = a >= 16 && e >= 16 && s != 0;
  return ref::TintLerp(d, s, e, p.color);
}
uint16_t RefTintOpacity(uint16_t d, uint16_t s, int, const kern::Params& p, bool& w) {
  w = s != 0;
  return ref::TintLerp(d, s, p.opacity, p.color);
}

// Pairs a row loop with its reference. field is a pointer to member, so one case can fetch the
// same mode from the table of each width.
struct KernelCase {
  const char* name;
  kern::RowFn kern::Kernels::*field;  // null: the one loop of every width (the copy)
  Ref ref;
};

// Every width this build and this processor offer, the plain per-pixel loops included.
std::vector<kern::Width> OfferedWidths() {
  std::vector<kern::Width> widths;
  // A null table means the width is not offered. The order of kWidths is kept, which
  // ActiveWidthIsTheWidestOffered depends on.
  for (kern::Width w : kern::kWidths)
    if (kern::KernelsFor(w)) widths.push_back(w);
  return widths;
}

kern::RowFn LoopOf(const KernelCase& kc, kern::Width w) {
  return kc.field ? kern::KernelsFor(w)->*kc.field : kern::Copy;
}

class RowLoops : public ::testing::TestWithParam<KernelCase> {};

TEST_P(RowLoops, MatchReferenceBitForBit) {
  const KernelCase& kc = GetParam();
  std::mt19937 rng(1234);
  auto pick = [&](int n) { return int(rng() % uint32_t(n)); };
  const std::vector<kern::Width> widths = OfferedWidths();
  // Every tail length of the widest blocks (32 pixels) and more than two blocks.
  for (int round = 0; round < 8 * 71; ++round) {
    // Lengths run from 0 to 70, eight times each, so the empty row is covered as well.
    const int n = round % 71;
    std::vector<uint16_t> s(n), d(n);
    std::vector<uint8_t> a(n);
    for (int i = 0; i < n; ++i) {
      // Mix fully random words with the edges that matter: 0, 0xFFFF, extreme alphas.
      s[i] = pick(5) == 0 ? uint16_t(pick(2) ? 0 : 0xFFFF) : uint16_t(rng());
      d[i] = pick(7) == 0 ? uint16_t(pick(2) ? 0 : 0xFFFF) : uint16_t(rng());
      // Kinds 2 and 3 give alphas 15 to 17 and 238 to 241, on both sides of the limits 16 and 240
      // in the references.
      const int k = pick(6);
      a[i] = uint8_t(k == 0   ? 0
                     : k == 1 ? 255
                     : k == 2 ? 15 + pick(3)
                     : k == 3 ? 238 + pick(4)
                              : pick(256));
    }
    kern::Params p;
    // Rounds of the same length are 71 apart, and 71 % 5 is 1, so eight of them meet every
    // remainder and each length is run at full opacity at least once. Otherwise opacity is 16 to
    // 239.
    p.opacity = round % 5 == 0 ? 255 : 16 + pick(224);
    p.color = (uint32_t(p.opacity) << 24) | (rng() & 0xFFFFFF);
    // Starts as a copy of d, so a loop that writes a pixel it should skip is caught too.
    std::vector<uint16_t> expected = d;
    for (int i = 0; i < n; ++i) {
      bool write = false;
      uint16_t v = kc.ref(d[i], s[i], a[i], p, write);
      if (write) expected[i] = v;
    }
    for (kern::Width w : widths) {
      const kern::RowFn fn = LoopOf(kc, w);
      std::vector<uint16_t> got = d;
      fn(got.data(), 0, s.data(), 0, a.data(), 0, n, 1, p);
      for (int i = 0; i < n; ++i)
        ASSERT_EQ(got[i], expected[i]) << kc.name << " " << kern::WidthName(w) << " n=" << n
                                       << " i=" << i << std::hex << " s=" << s[i] << " d=" << d[i]
                                       << std::dec << " a=" << int(a[i]) << " A=" << p.opacity;
      // The same pixels as a rectangle: two rows of n / 2 with their own pitches.
      if (n >= 2) {
        const int half = n / 2;
        // The rows lie back to back, so expected still applies index by index. An odd n leaves its
        // last pixel out: n = 7 gives two rows of 3.
        std::vector<uint16_t> rect = d;
        fn(rect.data(), half, s.data(), half, a.data(), half, half, 2, p);
        for (int i = 0; i < 2 * half; ++i)
          ASSERT_EQ(rect[i], expected[i]) << kc.name << " " << kern::WidthName(w) << " rect " << i;
      }
    }
  }
}

// Rectangles of several rows inside wider pictures: every row matches the reference, and
// the pixels between and after the rows (the pitch's margin) are never touched, whether a
// row ends on its own or shares its last block with the next row.
TEST_P(RowLoops, RectanglesKeepTheirMargins) {
  const KernelCase& kc = GetParam();
  std::mt19937 rng(4321);
  constexpr uint16_t kGuard = 0x5A5A;
  for (int n : {1, 5, 7, 10, 15, 16, 17, 31, 32, 33, 37, 42, 48, 49, 64, 70}) {
    for (int rows = 1; rows <= 5; ++rows) {
      const int margin = 1 + int(rng() % 19);
      const int pitch = n + margin;
      // The margin after the last row is counted in, so a write past the end of that row shows up
      // as well.
      const size_t size = size_t(rows) * pitch;
      std::vector<uint16_t> s(size), d(size, kGuard);
      std::vector<uint8_t> a(size);
      for (int r = 0; r < rows; ++r)
        for (int i = 0; i < n; ++i) {
          const size_t at = size_t(r) * pitch + i;
          s[at] = rng() % 6 == 0 ? 0 : uint16_t(rng());
          d[at] = uint16_t(rng());
          a[at] = uint8_t(rng() % 3 == 0 ? (rng() % 2) * 255 : rng());
        }
      kern::Params p;
      p.opacity = 16 + int(rng() % 240);
      p.color = (uint32_t(p.opacity) << 24) | (rng() & 0xFFFFFF);
      std::vector<uint16_t> expected = d;
      for (int r = 0; r < rows; ++r)
        for (int i = 0; i < n; ++i) {
          const size_t at = size_t(r) * pitch + i;
          bool write = false;
          const uint16_t v = kc.ref(d[at], s[at], a[at], p, write);
          if (write) expected[at] = v;
        }
      for (kern::Width w : OfferedWidths()) {
        std::vector<uint16_t> got = d;
        // Pitches count elements, not bytes: the same number serves the 16-bit pixels and the
        // 8-bit alphas.
        LoopOf(kc, w)(got.data(), pitch, s.data(), pitch, a.data(), pitch, n, rows, p);
        for (size_t i = 0; i < size; ++i)
          ASSERT_EQ(got[i], expected[i])
              << kc.name << " " << kern::WidthName(w) << " n=" << n << " rows=" << rows
              << " pitch=" << pitch << " row " << i / pitch << " column " << i % pitch
              << (int(i % pitch) >= n ? " (margin)" : "");
      }
    }
  }
}

// The lambda makes the case name the test's suffix, so names must be unique and hold only
// characters GoogleTest accepts in a test name.
INSTANTIATE_TEST_SUITE_P(
    AllModes, RowLoops,
    ::testing::Values(
        KernelCase{"Copy", nullptr, RefCopy},
        KernelCase{"KeyedCopy", &kern::Kernels::keyedCopy, RefKeyed},
        KernelCase{"AlphaBlend", &kern::Kernels::alphaBlend, RefAlpha},
        KernelCase{"OpacityAll", &kern::Kernels::opacityAll, RefOpacityAll},
        KernelCase{"OpacityKeyed", &kern::Kernels::opacityKeyed, RefOpacityKeyed},
        KernelCase{"AlphaOpacityKeyed", &kern::Kernels::alphaOpacityKeyed, RefAlphaOpacityKeyed},
        KernelCase{"AlphaOpacityAll", &kern::Kernels::alphaOpacityAll, RefAlphaOpacityAll},
        KernelCase{"Add", &kern::Kernels::add, RefAdd},
        KernelCase{"AddTint", &kern::Kernels::addTint, RefAddTint},
        KernelCase{"Tint", &kern::Kernels::tint, RefTint},
        KernelCase{"TintAlpha", &kern::Kernels::tintAlpha, RefTintAlpha},
        KernelCase{"TintOpacity", &kern::Kernels::tintOpacityKeyed, RefTintOpacity}),
    [](const ::testing::TestParamInfo<KernelCase>& info) { return std::string(info.param.name); });

TEST(RowLoops, FillsMatchReference) {
  std::mt19937 rng(99);
  for (int round = 0; round < 8 * 71; ++round) {
    const int n = round % 71;
    const uint16_t c = uint16_t(rng());
    const int a = 1 + int(rng() % 239);
    std::vector<uint16_t> d(n);
    for (auto& v : d) v = uint16_t(rng());
    for (kern::Width w : OfferedWidths()) {
      std::vector<uint16_t> got = d;
      kern::FillBlendWith(*kern::KernelsFor(w), got.data(), c, a, n);
      for (int i = 0; i < n; ++i)
        ASSERT_EQ(got[i], ref::FillBlend(d[i], c, a))
            << kern::WidthName(w) << " n=" << n << " " << i;
      got = d;
      kern::FillWith(*kern::KernelsFor(w), got.data(), c, n);
      for (int i = 0; i < n; ++i)
        ASSERT_EQ(got[i], c) << kern::WidthName(w) << " n=" << n << " " << i;
    }
  }
}

// The loops the blitters run are the widest ones offered.
TEST(RowLoops, ActiveWidthIsTheWidestOffered) {
  // back() stands for the widest only as long as kWidths runs from narrow to wide.
  EXPECT_EQ(kern::ActiveWidth(), OfferedWidths().back());
  EXPECT_NE(kern::KernelsFor(kern::Width::kSse2), nullptr)
      << "SSE2 is the floor of every x86-64 build";
}

// The exhaustive check of the two hottest formulas over whole channels: every pixel value
// against a spread of the other operand.
TEST(RowLoops, LerpAndAddExhaustiveOverSource) {
  std::vector<uint16_t> s(65536), d(65536);
  std::vector<uint8_t> a(65536);
  for (int i = 0; i < 65536; ++i) s[i] = uint16_t(i);
  for (kern::Width w : OfferedWidths()) {
    const kern::Kernels& k = *kern::KernelsFor(w);
    for (uint16_t dv : {uint16_t(0), uint16_t(0xFFFF), uint16_t(0x7BEF), uint16_t(0x8410)}) {
      // These all lie from 16 to 239, where RefAlpha is a plain Lerp, so the loop can be compared
      // with ref::Lerp directly.
      for (int e : {16, 100, 128, 239}) {
        // Refilled for each e, since the loop blends into d in place.
        std::fill(d.begin(), d.end(), dv);
        std::fill(a.begin(), a.end(), uint8_t(e));
        k.alphaBlend(d.data(), 0, s.data(), 0, a.data(), 0, 65536, 1, kern::Params{});
        for (int i = 0; i < 65536; ++i)
          ASSERT_EQ(d[i], ref::Lerp(dv, uint16_t(i), e)) << kern::WidthName(w) << " " << i;
      }
      std::fill(d.begin(), d.end(), dv);
      k.add(d.data(), 0, s.data(), 0, nullptr, 0, 65536, 1, kern::Params{});
      // Starts at 1 because a zero source is skipped: with dv = 0xFFFF the pixel keeps 0xFFFF,
      // while ref::Add would return 0xF7DF.
      for (int i = 1; i < 65536; ++i)
        ASSERT_EQ(d[i], ref::Add(dv, uint16_t(i))) << kern::WidthName(w) << " " << i;
    }
  }
}

}  // namespace
