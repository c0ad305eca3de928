#include "res/image.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

// libjpeg's header needs size_t and FILE declared first.
#include <jpeglib.h>

#include "res/pack.h"
#include "test_util.h"

namespace {

using ImageTest = ScratchDir;

// An uncompressed TGA: 18-byte header, optional 256-entry B, G, R colour map, pixels.
std::vector<uint8_t> Tga(int type, int depth, int w, int h, bool topDown,
                         const std::vector<uint8_t>& pixels, const std::vector<uint8_t>& map = {}) {
  std::vector<uint8_t> f(18, 0);
  f[2] = static_cast<uint8_t>(type);
  if (!map.empty()) {
    f[1] = 1;
    f[5] = 0;  // 256 entries
    f[6] = 1;
    f[7] = 24;
  }
  f[12] = static_cast<uint8_t>(w & 0xFF);
  f[13] = static_cast<uint8_t>(w >> 8);
  f[14] = static_cast<uint8_t>(h & 0xFF);
  f[15] = static_cast<uint8_t>(h >> 8);
  f[16] = static_cast<uint8_t>(depth);
  f[17] = topDown ? 0x20 : 0x00;
  f.insert(f.end(), map.begin(), map.end());
  f.insert(f.end(), pixels.begin(), pixels.end());
  return f;
}

std::unique_ptr<cTGAImage> LoadTga(const std::vector<uint8_t>& bytes) {
  auto img = std::make_unique<cTGAImage>();
  img->setName("test.tga");
  EXPECT_EQ(img->LoadFromMemory(FileData::Own(bytes)), 0);
  return img;
}

std::vector<uint16_t> To565(cFileImage& img, int w = -1, int h = -1) {
  const int dw = w < 0 ? img.width : w, dh = h < 0 ? img.height : h;
  std::vector<uint16_t> out(static_cast<size_t>(dw) * dh, 0);
  std::span<uint8_t> bytes(reinterpret_cast<uint8_t*>(out.data()), out.size() * 2);
  EXPECT_EQ(img.Convert(bytes, 0, 2, dw * 2, 5, 6, 5, 0, 11, 5, 0, 0, w, h), 0);
  return out;
}

std::vector<uint8_t> Alpha(cFileImage& img, int w = -1, int h = -1) {
  const int dw = w < 0 ? img.width : w, dh = h < 0 ? img.height : h;
  std::vector<uint8_t> out(static_cast<size_t>(dw) * dh, 0);
  EXPECT_EQ(img.ExtractChannel(out, 0, 1, dw, 8, 0, w, h), 0);
  return out;
}

TEST_F(ImageTest, ColourConversionTruncatesToTheTopBits) {
  // 24-bit pixels are stored B, G, R.
  auto img = LoadTga(Tga(2, 24, 4, 1, true, {255, 255, 255, 8, 4, 8, 7, 3, 7, 0, 0, 255}));
  EXPECT_EQ(img->bpp, 24);
  EXPECT_THAT(To565(*img), ::testing::ElementsAre(0xFFFF, 0x0821, 0x0000, 0xF800));
}

TEST_F(ImageTest, BottomUpAndTopDownRowsGiveTheSamePicture) {
  const std::vector<uint8_t> top = {0, 0, 255, 0, 255, 0};   // red, green
  const std::vector<uint8_t> bottom = {255, 0, 0, 8, 8, 8};  // blue, near-black
  std::vector<uint8_t> topDown = top, bottomUp = bottom;
  topDown.insert(topDown.end(), bottom.begin(), bottom.end());
  bottomUp.insert(bottomUp.end(), top.begin(), top.end());
  auto a = LoadTga(Tga(2, 24, 2, 2, true, topDown));
  auto b = LoadTga(Tga(2, 24, 2, 2, false, bottomUp));
  EXPECT_THAT(To565(*a), ::testing::ElementsAre(0xF800, 0x07E0, 0x001F, 0x0841));
  EXPECT_EQ(To565(*a), To565(*b));
  // Scaled conversions follow the same row order.
  EXPECT_EQ(To565(*a, 1, 2), To565(*b, 1, 2));
  // Two pixels a box: red with green, blue with near-black.
  EXPECT_THAT(To565(*b, 1, 2), ::testing::ElementsAre(0x7BE0, 0x0030));
}

TEST_F(ImageTest, GreyWithoutColourMap) {
  auto img = LoadTga(Tga(3, 8, 3, 1, true, {0, 128, 255}));
  EXPECT_EQ(img->IsGrey(), 1);
  EXPECT_THAT(To565(*img), ::testing::ElementsAre(0x0000, 0x8410, 0xFFFF));
  EXPECT_THAT(Alpha(*img), ::testing::ElementsAre(0, 128, 255));
}

TEST_F(ImageTest, ColourMapped) {
  std::vector<uint8_t> map(768, 0);
  map[3 * 1 + 2] = 255;  // entry 1: red (B, G, R)
  map[3 * 2 + 0] = 200;  // entry 2: blue 200
  auto img = LoadTga(Tga(1, 8, 2, 1, true, {1, 2}, map));
  EXPECT_EQ(img->IsGrey(), 0);
  EXPECT_THAT(To565(*img), ::testing::ElementsAre(0xF800, 200 >> 3));
  // The alpha channel of a mapped picture is the map entry's first byte.
  EXPECT_THAT(Alpha(*img), ::testing::ElementsAre(0, 200));
}

TEST_F(ImageTest, SixteenBitPixels) {
  // Little-endian words: red 5 bits at 10, green at 5, blue at 0.
  auto img = LoadTga(Tga(2, 16, 3, 1, true, {0x00, 0x7C, 0x20, 0x00, 0x1F, 0x00}));
  EXPECT_THAT(To565(*img), ::testing::ElementsAre(0xF800, 0x0040, 0x001F));
  // No alpha in these pixels: the whole word is taken, its top byte kept.
  EXPECT_THAT(Alpha(*img), ::testing::ElementsAre(0x7C, 0x00, 0x00));
}

TEST_F(ImageTest, ThirtyTwoBitAlphaIsNotAColour) {
  auto img = LoadTga(Tga(2, 32, 2, 1, true, {255, 255, 255, 10, 0, 0, 0, 200}));
  EXPECT_THAT(To565(*img), ::testing::ElementsAre(0xFFFF, 0x0000));
  EXPECT_THAT(Alpha(*img), ::testing::ElementsAre(10, 200));
}

TEST_F(ImageTest, ScalingAveragesTheBox) {
  // 4 x 2 grey picture down to 2 x 1: each output is the mean of a 2 x 2 box.
  auto img = LoadTga(Tga(3, 8, 4, 2, true, {0, 100, 200, 200, 40, 60, 100, 104}));
  EXPECT_THAT(Alpha(*img, 2, 1), ::testing::ElementsAre(50, 151));
  // Up: each source pixel repeats.
  auto small = LoadTga(Tga(3, 8, 2, 1, true, {10, 20}));
  EXPECT_THAT(Alpha(*small, 4, 2), ::testing::ElementsAre(10, 10, 20, 20, 10, 10, 20, 20));
}

TEST_F(ImageTest, SamplingPositionsAndBoxesFollowTheSixteenSixteenSteps) {
  // One row of grey: column c starts at (c * step) >> 16 with step = (source << 16) / width,
  // and the box is step >> 16 wide (at least 1). The average multiplies by 65536 / box,
  // truncated, so three 255s average to 254.
  const struct {
    const char* label;
    std::vector<uint8_t> row;
    int width;
    std::vector<uint8_t> expected;
  } cases[] = {
      {"5 to 2: boxes of two, the last pixel unused", {10, 20, 30, 40, 50}, 2, {15, 35}},
      {"7 to 3: boxes of two at 0, 2 and 4", {0, 10, 20, 30, 40, 50, 60}, 3, {5, 25, 45}},
      {"3 to 2: no box, columns 0 and 1", {10, 20, 30}, 2, {10, 20}},
      {"2 to 3: columns 0, 0 and 1", {10, 20}, 3, {10, 10, 20}},
      {"3 to 1: the truncated average", {255, 255, 255}, 1, {254}},
      {"3 to 1: sums below a step", {1, 1, 0}, 1, {0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    auto img = LoadTga(Tga(3, 8, static_cast<int>(c.row.size()), 1, true, c.row));
    EXPECT_EQ(Alpha(*img, c.width, 1), c.expected);
  }
}

// Doubling the height goes through the general box sampling with one pixel a box: each pair
// of its rows must equal the same-size conversion's row (which has loops of its own for the
// usual layouts), in colour and in the channel taken.
void ExpectSameSizeAgreesWithTallerSampling(cFileImage& img) {
  const int w = img.width, h = img.height;
  const auto same = To565(img), tall = To565(img, w, 2 * h);
  const auto alpha = Alpha(img), tallAlpha = Alpha(img, w, 2 * h);
  for (int y = 0; y < 2 * h; ++y)
    for (int x = 0; x < w; ++x) {
      ASSERT_EQ(tall[y * w + x], same[(y / 2) * w + x]) << x << "," << y;
      ASSERT_EQ(tallAlpha[y * w + x], alpha[(y / 2) * w + x]) << x << "," << y;
    }
}

TEST_F(ImageTest, SameSizeConversionAgreesWithTheBoxSampling) {
  // Doubling the height goes through the general box sampling with one pixel a box; each
  // pair of its rows must equal the same-size conversion's row, for every depth.
  std::vector<uint8_t> map(768);
  for (size_t i = 0; i < map.size(); ++i) map[i] = static_cast<uint8_t>(i * 151 + 7);
  const int w = 7, h = 5;
  uint32_t seed = 12345;
  auto next = [&] { return static_cast<uint8_t>((seed = seed * 214013 + 2531011) >> 16); };
  for (const auto& [type, depth, withMap] :
       {std::tuple{3, 8, false}, std::tuple{1, 8, true}, std::tuple{2, 16, false},
        std::tuple{2, 24, false}, std::tuple{2, 32, false}}) {
    SCOPED_TRACE(depth);
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * depth / 8);
    for (uint8_t& b : px) b = next();
    auto img = LoadTga(Tga(type, depth, w, h, false, px, withMap ? map : std::vector<uint8_t>{}));
    ExpectSameSizeAgreesWithTallerSampling(*img);
  }
}

TEST_F(ImageTest, OtherDestinationBitsAreKept) {
  auto img = LoadTga(Tga(2, 24, 1, 1, true, {0, 0, 0}));
  uint16_t px = 0x8000;  // bit 15 is outside a 5-5-5 layout
  std::span<uint8_t> bytes(reinterpret_cast<uint8_t*>(&px), 2);
  EXPECT_EQ(img->Convert(bytes, 0, 2, 2, 5, 5, 5, 0, 10, 5, 0, 0, 1, 1), 0);
  EXPECT_EQ(px, 0x8000);
  uint8_t alphaAndMore[2] = {0xAB, 0xCD};
  auto grey = LoadTga(Tga(3, 8, 1, 1, true, {0xFF}));
  EXPECT_EQ(grey->ExtractChannel(alphaAndMore, 0, 2, 2, 4, 4, 1, 1), 0);
  EXPECT_EQ(alphaAndMore[0], 0xFB);
  EXPECT_EQ(alphaAndMore[1], 0xCD);
}

TEST_F(ImageTest, DestinationThatDoesNotFitIsRefused) {
  auto img = LoadTga(Tga(3, 8, 4, 4, true, std::vector<uint8_t>(16, 7)));
  std::vector<uint8_t> dst(15, 0);
  const struct {
    const char* label;
    int bytes, pitch, bits, shift, w, h;
  } cases[] = {
      {"buffer too small", 1, 4, 8, 0, -1, -1}, {"pitch below the row", 1, 3, 8, 0, 4, 3},
      {"negative pitch", 1, -4, 8, 0, 4, 3},    {"channel past the pixel", 1, 4, 8, 1, 3, 3},
      {"too many bits", 2, 4, 9, 0, 2, 3},      {"five-byte pixels", 5, 15, 8, 0, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(img->ExtractChannel(dst, 0, c.bytes, c.pitch, c.bits, c.shift, c.w, c.h), -1);
    EXPECT_EQ(dst, std::vector<uint8_t>(15, 0));
  }
  EXPECT_EQ(img->ExtractChannel(dst, 0, 1, 4, 8, 0, 3, 3), 0);  // 2 x 4 + 3 bytes fit
  // A channel of no bits writes nothing, wherever it is said to be.
  std::vector<uint8_t> px(2, 0x5A);
  EXPECT_EQ(img->Convert(px, 0, 2, 2, 0, 0, 0, 0, 40, 40, 40, 0, 1, 1), 0);
  EXPECT_EQ(px, std::vector<uint8_t>(2, 0x5A));
  EXPECT_EQ(img->ExtractChannel(dst, 0, 1, 4, 8, 0, 0, 0), 0);
}

TEST_F(ImageTest, UnreadableTgaFilesAreRefused) {
  const std::vector<uint8_t> good = Tga(2, 24, 2, 2, true, std::vector<uint8_t>(12, 9));
  auto with = [&](size_t at, uint8_t v) {
    auto f = good;
    f[at] = v;
    return f;
  };
  std::vector<uint8_t> shortMap = Tga(1, 8, 1, 1, true, {0}, std::vector<uint8_t>(768, 0));
  shortMap[5] = 255;
  shortMap[6] = 0;
  const struct {
    const char* label;
    std::vector<uint8_t> file;
  } cases[] = {
      {"empty", {}},
      {"header cut", std::vector<uint8_t>(good.begin(), good.begin() + 17)},
      {"pixels cut", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"colour map cut", std::vector<uint8_t>(shortMap.begin(), shortMap.begin() + 100)},
      {"image id", with(0, 4)},
      {"run-length", with(2, 10)},
      {"no image data", with(2, 0)},
      {"depth 15", with(16, 15)},
      {"wider than 8192", Tga(2, 24, 8193, 1, true, std::vector<uint8_t>(3 * 8193, 0))},
      {"colour map of 255 entries", shortMap},
      {"width 0", Tga(2, 24, 0, 3, true, {})},
      {"height 0", Tga(3, 8, 5, 0, true, {})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    cTGAImage img;
    img.setName("test.tga");
    EXPECT_NE(img.LoadFromMemory(FileData::Own(c.file)), 0);
    EXPECT_EQ(img.width, 0);
    EXPECT_EQ(img.height, 0);
    std::vector<uint8_t> dst(16, 0);
    EXPECT_EQ(img.ExtractChannel(dst, 0, 1, 4, 8, 0, 4, 4), 0);  // nothing to give
    EXPECT_EQ(dst, std::vector<uint8_t>(16, 0));
  }
  LogReset();
  const std::string log = Read("gerr.log");
  EXPECT_THAT(log, ::testing::HasSubstr("WARNING: TGA test.tga has an image id"));
  EXPECT_THAT(log, ::testing::HasSubstr("WARNING: TGA test.tga has no pixels"));
  // A trailing footer after the pixels is fine.
  auto longer = good;
  longer.resize(good.size() + 26, 0);
  cTGAImage img;
  EXPECT_EQ(img.LoadFromMemory(FileData::Own(longer)), 0);
  EXPECT_EQ(img.width, 2);
}

TEST_F(ImageTest, SaveRoundTrip) {
  std::vector<uint8_t> px(2 * 3 * 4);
  for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(i * 37);
  const auto bytes = Tga(2, 32, 2, 3, false, px);
  Write("in.tga", std::string(bytes.begin(), bytes.end()) + "trailing");
  cTGAImage a;
  ASSERT_EQ(a.Load("in.tga"), 0);
  EXPECT_EQ(a.Save("out.tga"), 0);
  EXPECT_EQ(Read("out.tga"), std::string(bytes.begin(), bytes.end()));
  cTGAImage b;
  ASSERT_EQ(b.Load("out.tga"), 0);
  EXPECT_EQ(To565(a), To565(b));
  EXPECT_EQ(Alpha(a), Alpha(b));
  cTGAImage empty;
  EXPECT_NE(empty.Save("none.tga"), 0);
  EXPECT_EQ(empty.Load("missing.tga"), 1);
}

TEST_F(ImageTest, DitherCarriesTheErrorAlongTheRow) {
  // Blue 4 quantised to 5 bits (steps of 8): 4 -> 0 carrying 4, then 8 -> 8, and so on.
  auto img = LoadTga(Tga(2, 24, 4, 1, true, {4, 0, 0, 4, 0, 0, 4, 0, 0, 4, 0, 0}));
  img->Dither(5, 6, 5);
  EXPECT_THAT(Alpha(*img), ::testing::ElementsAre(0, 8, 0, 8));
  // The second row runs right to left.
  auto two = LoadTga(Tga(2, 24, 2, 2, true, {4, 0, 0, 4, 0, 0, 4, 0, 0, 4, 0, 0}));
  two->Dither(5, 6, 5);
  EXPECT_THAT(Alpha(*two), ::testing::ElementsAre(0, 8, 8, 0));
}

TEST_F(ImageTest, DitherTouchesOnlyTheColoursOfDeepPictures) {
  // 32-bit: the colours are quantised with their errors carried (B 4, G 5, R 6 give 0, 4, 0
  // and carry 4, 1, 6 into the next pixel, which becomes 8, 4, 8), the alpha bytes stay.
  auto rgba = LoadTga(Tga(2, 32, 2, 1, true, {4, 5, 6, 77, 4, 5, 6, 78}));
  rgba->Dither(5, 6, 5);
  EXPECT_THAT(Alpha(*rgba), ::testing::ElementsAre(77, 78));
  EXPECT_THAT(To565(*rgba), ::testing::ElementsAre(0x0020, 0x0821));
  // 8- and 16-bit pictures are left as they are.
  for (const auto& [type, depth, px] : {std::tuple{3, 8, std::vector<uint8_t>{4, 5}},
                                        std::tuple{2, 16, std::vector<uint8_t>{1, 0, 2, 0}}}) {
    SCOPED_TRACE(depth);
    auto img = LoadTga(Tga(type, depth, 2, 1, true, px));
    const auto before = Alpha(*img);
    img->Dither(5, 6, 5);
    EXPECT_EQ(Alpha(*img), before);
  }
}

TEST_F(ImageTest, ArchivePicturesAreNeverWrittenTo) {
  const auto bytes = Tga(2, 24, 2, 1, true, {4, 0, 0, 4, 0, 0});
  std::string image(1, '\x01');
  const uint32_t n = static_cast<uint32_t>(bytes.size());
  image += std::string(reinterpret_cast<const char*>(&n), 4) + "pic.tga" + '\0';
  image += std::string(bytes.begin(), bytes.end());
  Write("p.pk", image);
  ASSERT_TRUE(PackOpen("p.pk"));
  cTGAImage img;
  ASSERT_EQ(img.Load("PIC.TGA"), 0);
  img.Dither(5, 6, 5);
  EXPECT_THAT(Alpha(img), ::testing::ElementsAre(0, 8));
  FileData again = FileLoad("pic.tga");
  EXPECT_EQ(again.data()[18], 4);  // the archive's copy is untouched
}

TEST(ImageForNameTest, ChoosesByExtensionAnywhereIgnoringCase) {
  const struct {
    const char* name;
    const char* kind;  // "tga", "jpg" or "" for none
  } cases[] = {
      {"data/bg.tga", "tga"},
      {"DATA/BG.TGA", "tga"},
      {"data/bg.JPG", "jpg"},
      {"a.tga.jpg", "tga"},
      {"a.jpg.tga", "tga"},
      {"a.tgax", "tga"},
      {"data/bg.png", ""},
      {"tga", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = ImageForName(c.name);
    const char* kind = !r                                             ? ""
                       : dynamic_cast<cTGAImage*>(r.get()) != nullptr ? "tga"
                       : dynamic_cast<cJPGImage*>(r.get()) != nullptr ? "jpg"
                                                                      : "?";
    EXPECT_STREQ(kind, c.kind);
    if (r) {
      EXPECT_EQ(r->name(), c.name);
    }
  }
  EXPECT_EQ(ImageForName(nullptr), nullptr);
}

// ---- JPEG ---------------------------------------------------------------------------------

std::vector<uint8_t> EncodeJpeg(int w, int h, int components, const std::vector<uint8_t>& px) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = static_cast<JDIMENSION>(w);
  c.image_height = static_cast<JDIMENSION>(h);
  c.input_components = components;
  c.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 100, TRUE);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = const_cast<JSAMPLE*>(px.data() + c.next_scanline * w * components);
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  std::vector<uint8_t> bytes(out, out + size);
  jpeg_destroy_compress(&c);
  std::free(out);
  return bytes;
}

// 16 x 8: the left half red, the right half blue.
std::vector<uint8_t> RedBlue() {
  std::vector<uint8_t> px;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) {
      px.push_back(x < 8 ? 250 : 0);
      px.push_back(0);
      px.push_back(x < 8 ? 0 : 250);
    }
  return px;
}

TEST_F(ImageTest, JpegFromMemory) {
  cJPGImage img;
  ASSERT_EQ(img.LoadFromMemory(FileData::Own(EncodeJpeg(16, 8, 3, RedBlue()))), 0);
  EXPECT_EQ(img.width, 16);
  EXPECT_EQ(img.height, 8);
  EXPECT_EQ(img.bpp, 24);
  EXPECT_EQ(img.IsGrey(), 0);
  const auto px = To565(img);
  const auto near = [](uint16_t v, int r, int g, int b) {
    return std::abs(((v >> 11) & 31) - r) <= 1 && std::abs(((v >> 5) & 63) - g) <= 2 &&
           std::abs((v & 31) - b) <= 1;
  };
  EXPECT_TRUE(near(px[2 * 16 + 1], 31, 0, 0)) << std::hex << px[2 * 16 + 1];
  EXPECT_TRUE(near(px[5 * 16 + 14], 0, 0, 31)) << std::hex << px[5 * 16 + 14];
  // The channel taken from a colour picture is its first byte: red.
  const auto a = Alpha(img);
  EXPECT_NEAR(a[3 * 16 + 2], 250, 3);
  EXPECT_NEAR(a[3 * 16 + 13], 0, 3);
}

// As for TGA pictures: the same-size conversion of a decoded JPEG (colour and grey) equals
// the general box sampling with one pixel a box, channel for channel.
TEST_F(ImageTest, JpegSameSizeConversionAgreesWithTheBoxSampling) {
  const int w = 13, h = 6;
  uint32_t seed = 777;
  auto next = [&] { return static_cast<uint8_t>((seed = seed * 214013 + 2531011) >> 16); };
  for (const int components : {3, 1}) {
    SCOPED_TRACE(components);
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * components);
    for (uint8_t& b : px) b = next();
    cJPGImage img;
    ASSERT_EQ(img.LoadFromMemory(FileData::Own(EncodeJpeg(w, h, components, px))), 0);
    ExpectSameSizeAgreesWithTallerSampling(img);
  }
}

TEST_F(ImageTest, GreyJpegGivesNoColour) {
  std::vector<uint8_t> px(8 * 8);
  for (size_t i = 0; i < px.size(); ++i) px[i] = static_cast<uint8_t>(i * 4);
  cJPGImage img;
  ASSERT_EQ(img.LoadFromMemory(FileData::Own(EncodeJpeg(8, 8, 1, px))), 0);
  EXPECT_EQ(img.bpp, 8);
  std::vector<uint16_t> out(64, 0x1234);
  std::span<uint8_t> bytes(reinterpret_cast<uint8_t*>(out.data()), 128);
  EXPECT_EQ(img.Convert(bytes, 0, 2, 16, 5, 6, 5, 0, 11, 5, 0, 0, 8, 8), 0);
  EXPECT_EQ(out, std::vector<uint16_t>(64, 0x1234));
  const auto a = Alpha(img);
  EXPECT_NEAR(a[9], 36, 3);
  EXPECT_NEAR(a[63], 252, 3);
}

TEST_F(ImageTest, JpegDitherQuantisesColourPicturesOnly) {
  std::vector<uint8_t> ramp;
  for (int i = 0; i < 16 * 8; ++i)
    for (int k = 0; k < 3; ++k) ramp.push_back(static_cast<uint8_t>(i * 2 + k * 40));
  cJPGImage img;
  ASSERT_EQ(img.LoadFromMemory(FileData::Own(EncodeJpeg(16, 8, 3, ramp))), 0);
  img.Dither(5, 6, 5);
  const auto& px = img.pixels();
  ASSERT_EQ(px.size(), 16u * 8 * 3);
  for (size_t i = 0; i < px.size(); i += 3) {
    ASSERT_EQ(px[i] & 7, 0) << i;      // red to 5 bits
    ASSERT_EQ(px[i + 1] & 3, 0) << i;  // green to 6
    ASSERT_EQ(px[i + 2] & 7, 0) << i;  // blue to 5
  }
  std::vector<uint8_t> greyPx(64, 77);
  cJPGImage grey;
  ASSERT_EQ(grey.LoadFromMemory(FileData::Own(EncodeJpeg(8, 8, 1, greyPx))), 0);
  const auto before = grey.pixels();
  grey.Dither(5, 6, 5);
  EXPECT_EQ(grey.pixels(), before);
}

TEST_F(ImageTest, CorruptJpegFailsCleanly) {
  const auto good = EncodeJpeg(16, 8, 3, RedBlue());
  std::vector<uint8_t> flipped = good;
  for (size_t i = 2; i < flipped.size(); i += 7) flipped[i] ^= 0x5A;
  const struct {
    const char* label;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"not a JPEG", {'n', 'o', 't', ' ', 'j', 'p', 'e', 'g'}},
      {"start marker only", {0xFF, 0xD8}},
      {"header cut", std::vector<uint8_t>(good.begin(), good.begin() + 40)},
      {"bytes flipped", flipped},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    cJPGImage img;
    EXPECT_EQ(img.LoadFromMemory(FileData::Own(c.bytes)), 1);
    EXPECT_EQ(img.width, 0);
    EXPECT_TRUE(img.pixels().empty());
  }
  // Data that end inside the scans still give a whole picture of the right size.
  cJPGImage cut;
  EXPECT_EQ(cut.LoadFromMemory(FileData::Own({good.begin(), good.end() - 12})), 0);
  EXPECT_EQ(cut.width, 16);
  EXPECT_EQ(cut.pixels().size(), 16u * 8 * 3);
}

TEST_F(ImageTest, JpegLargerThanAnyPictureIsRefused) {
  // Four million pixels at most: 2048 x 2049 is one row too many.
  cJPGImage img;
  EXPECT_EQ(img.LoadFromMemory(
                FileData::Own(EncodeJpeg(2048, 2049, 1, std::vector<uint8_t>(2048 * 2049, 128)))),
            1);
  EXPECT_EQ(img.width, 0);
}

TEST_F(ImageTest, JpegLoadReportsOnlyAMissingFile) {
  const auto good = EncodeJpeg(16, 8, 3, RedBlue());
  Write("bg.jpg", std::string(good.begin(), good.end()));
  Write("bad.jpg", "garbage");
  cJPGImage img;
  EXPECT_EQ(img.Load("missing.jpg"), 1);
  EXPECT_EQ(img.Load("bad.jpg"), 0);
  EXPECT_EQ(img.width, 0);
  EXPECT_EQ(img.Load("bg.jpg"), 0);
  EXPECT_EQ(img.width, 16);
  EXPECT_EQ(img.Free(), 0);
  EXPECT_EQ(img.width, 0);
}

}  // namespace
