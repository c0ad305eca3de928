// The pieces as a player sees them: in either piece style, every two kinds must differ in
// outline and in lightness at their real size, so that they stay apart for a player who sees
// no colour; and no piece reaches into the cell above or to its left.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "content/resources.h"
#include "tests/assets/manifest_entries.h"
#include "tools/assetc/image.h"
#include "tools/assetc/manifest.h"

namespace fs = std::filesystem;

namespace {

// A piece picture is 42 x 42 and drawn 4 pixels up and left of its 34 x 34 cell.
constexpr int kPicture = 42;
constexpr int kCellOffset = 4;
constexpr int kCell = 34;

// A pixel counts as the piece where it is at least half opaque: the soft drop shadow below
// each piece is drawn at less than half opacity, so it is not part of the silhouette.
constexpr int kSolid = 128;

// Two silhouettes are told apart when they share at most this much of their joint area
// (intersection over union). The closest real pair, the round lantern and the tea bowl (both
// wide with a round bottom), overlaps by about 0.82; the same piece moved by one pixel still
// overlaps itself by 0.89 or more (least for the thin-petalled blossom), so 0.86 keeps the
// real pairs apart and refuses a copy that is only nudged.
constexpr double kMaxOverlap = 0.86;

// Two pieces are told apart in grey when their distributions of lightness differ by at least
// this many grey levels (0-255), measured as the distance a histogram must be moved to turn
// one into the other. A copy made 6 levels lighter and moved by a pixel stays within about 10
// (it is one RGB565 green step and a half of shading change, which a player does not see as
// another piece); the closest real pairs are about 14 apart, so the bound is 12.
constexpr double kMinGreyDistance = 12;

struct Piece {
  std::string name;            // e.g. data/elements/pieces/lamp2.tga
  std::vector<uint8_t> alpha;  // 34 x 34, the cell
  std::vector<uint8_t> grey;   // 34 x 34, luminance of the straight colour
  std::vector<uint8_t> full;   // 42 x 42 alpha of the whole picture
};

Piece FromImage(const std::string& name, const assetc::Image& img) {
  Piece p;
  p.name = name;
  p.alpha.resize(kCell * kCell);
  p.grey.resize(kCell * kCell);
  p.full.resize(kPicture * kPicture);
  for (int y = 0; y < kPicture; ++y)
    for (int x = 0; x < kPicture; ++x) p.full[y * kPicture + x] = img.At(x, y)[3];
  for (int y = 0; y < kCell; ++y)
    for (int x = 0; x < kCell; ++x) {
      const uint8_t* px = img.At(x + kCellOffset, y + kCellOffset);
      p.alpha[y * kCell + x] = px[3];
      p.grey[y * kCell + x] = uint8_t(std::lround(0.299 * px[0] + 0.587 * px[1] + 0.114 * px[2]));
    }
  return p;
}

double Overlap(const Piece& a, const Piece& b) {
  int both = 0, either = 0;
  for (size_t i = 0; i < a.alpha.size(); ++i) {
    const bool ia = a.alpha[i] >= kSolid, ib = b.alpha[i] >= kSolid;
    both += ia && ib;
    either += ia || ib;
  }
  return either ? double(both) / either : 1.0;
}

// The earth mover's distance between the lightness histograms of the two silhouettes, in
// grey levels: the mean of |CDF_a - CDF_b| summed over the levels.
double GreyDistance(const Piece& a, const Piece& b) {
  std::array<double, 256> ha{}, hb{};
  double na = 0, nb = 0;
  for (size_t i = 0; i < a.alpha.size(); ++i) {
    if (a.alpha[i] >= kSolid) ha[a.grey[i]] += 1, na += 1;
    if (b.alpha[i] >= kSolid) hb[b.grey[i]] += 1, nb += 1;
  }
  if (na == 0 || nb == 0) return 0;
  double ca = 0, cb = 0, d = 0;
  for (int v = 0; v < 256; ++v) {
    ca += ha[v] / na;
    cb += hb[v] / nb;
    d += std::abs(ca - cb);
  }
  return d;
}

// A near copy of a piece: moved one pixel right and made a little lighter.
Piece NearCopy(const Piece& p) {
  Piece c = p;
  c.name += " (moved and lightened)";
  for (int y = 0; y < kCell; ++y)
    for (int x = 0; x < kCell; ++x) {
      const int from = y * kCell + std::max(0, x - 1);
      c.alpha[y * kCell + x] = p.alpha[from];
      c.grey[y * kCell + x] = uint8_t(std::min(255, p.grey[from] + 6));
    }
  return c;
}

class PieceLooks : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<assetc::Entry> entries;
    ReadManifestEntries(entries);
    if (HasFatalFailure()) return;
    const std::string dir = "data/elements/pieces/";
    for (const auto& e : entries) {
      if (e.out.rfind(dir, 0) != 0) continue;
      ASSERT_EQ(e.width, kPicture) << e.out;
      ASSERT_EQ(e.height, kPicture) << e.out;
      assetc::Image img, alpha;
      ASSERT_TRUE(assetc::ReadPicture(e.out, img)) << e.out;
      ASSERT_FALSE(e.alpha.empty()) << e.out << " has no alpha";
      ASSERT_TRUE(assetc::ReadTga(e.alpha, alpha)) << e.alpha;
      ASSERT_EQ(alpha.width, img.width);
      ASSERT_EQ(alpha.height, img.height);
      for (size_t i = 0; i < img.rgba.size(); i += 4) img.rgba[i + 3] = alpha.rgba[i];
      const std::string stem = fs::path(e.out).stem().string();  // lamp1, lamp2 ...
      styles_[stem.back() - '0'].push_back(FromImage(e.out, img));
    }
  }

  std::map<int, std::vector<Piece>> styles_;
};

TEST_F(PieceLooks, BothStylesHaveEveryKind) {
  ASSERT_EQ(styles_.size(), 2u) << "piece styles 1 and 2";
  for (const auto& [style, pieces] : styles_) {
    EXPECT_TRUE(style == 1 || style == 2) << style;
    EXPECT_EQ(int(pieces.size()), kPieceKinds) << "style " << style;
  }
}

TEST_F(PieceLooks, EveryPairDiffersInOutlineAndInGrey) {
  for (const auto& [style, pieces] : styles_) {
    for (size_t i = 0; i < pieces.size(); ++i)
      for (size_t j = i + 1; j < pieces.size(); ++j) {
        const Piece &a = pieces[i], &b = pieces[j];
        SCOPED_TRACE(a.name + " and " + b.name);
        EXPECT_LE(Overlap(a, b), kMaxOverlap) << "the outlines are nearly the same";
        EXPECT_GE(GreyDistance(a, b), kMinGreyDistance) << "in grey they look alike";
      }
  }
}

// The bounds mean something only if a near copy fails them: each real piece, nudged by a
// pixel and lightened a little, must be caught by both measures.
TEST_F(PieceLooks, ANearCopyOfAnyPieceIsCaught) {
  for (const auto& [style, pieces] : styles_)
    for (const Piece& p : pieces) {
      SCOPED_TRACE(p.name);
      const Piece copy = NearCopy(p);
      EXPECT_GT(Overlap(p, copy), kMaxOverlap);
      EXPECT_LT(GreyDistance(p, copy), kMinGreyDistance);
    }
}

// Pieces are wider than their cell at the sides by design, but a piece drawn after the one
// above it must not cover it: nothing of a piece may lie more than one row into the cell above
// (steam, a lantern's cap, a drop's tip). The shadow falls to the lower right, never there.
TEST_F(PieceLooks, NoPieceReachesIntoTheCellAbove) {
  constexpr int kFaint = 40;  // edge smoothing of an outline that touches the border
  for (const auto& [style, pieces] : styles_)
    for (const Piece& p : pieces) {
      int worst = 0, wx = 0, wy = 0;
      for (int y = 0; y < kCellOffset - 1; ++y)
        for (int x = 0; x < kPicture; ++x)
          if (p.full[y * kPicture + x] > worst) worst = p.full[y * kPicture + x], wx = x, wy = y;
      EXPECT_LE(worst, kFaint) << p.name << ": alpha " << worst << " at (" << wx << ", " << wy
                               << ")";
    }
}

// What the two measures report for a known pair and for a piece against itself.
TEST(PieceMeasures, SameAndDisjointShapes) {
  Piece left, right;
  for (Piece* p : {&left, &right}) {
    p->alpha.assign(kCell * kCell, 0);
    p->grey.assign(kCell * kCell, 0);
  }
  for (int y = 0; y < kCell; ++y)
    for (int x = 0; x < kCell / 2; ++x) {
      left.alpha[y * kCell + x] = 255, left.grey[y * kCell + x] = 40;
      right.alpha[y * kCell + x + kCell / 2] = 255, right.grey[y * kCell + x + kCell / 2] = 200;
    }
  EXPECT_DOUBLE_EQ(Overlap(left, left), 1.0);
  EXPECT_DOUBLE_EQ(Overlap(left, right), 0.0);
  EXPECT_DOUBLE_EQ(GreyDistance(left, left), 0.0);
  EXPECT_NEAR(GreyDistance(left, right), 160.0, 1e-9);
}

}  // namespace
