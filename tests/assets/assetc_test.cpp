// The asset compiler: alpha naming, parameter values and templates, manifest errors, the
// writers read back by the game's readers, and incremental, deterministic runs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "res/image.h"
#include "tools/assetc/image.h"
#include "tools/assetc/manifest.h"
#include "tools/assetc/render.h"

namespace fs = std::filesystem;
using namespace assetc;

namespace {

// The last separator, slash or backslash, becomes "/_" and the last extension becomes .tga. So a
// bare name gains a leading slash, "a.b.tga" keeps its inner dot, and an earlier backslash stays
// as it was.
TEST(AssetcNames, AlphaFileFollowsTheGamesRule) {
  const std::pair<const char*, const char*> cases[] = {
      {"data/combo.tga", "data/_combo.tga"},
      {"data/menu/gates.jpg", "data/menu/_gates.tga"},
      {"combo.tga", "/_combo.tga"},
      {"data/fx/noext", "data/fx/_noext.tga"},
      {"data\\fx\\a.b.tga", "data\\fx/_a.b.tga"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(AlphaNameFor(in), out) << in;
}

TEST(AssetcTemplates, FrameValues) {
  struct Case {
    const char* form;
    int frame, frames;
    double want;
  };
  // Frames count from 0. A plain range divides by the number of frames, so frame 2 of 4 gives 2/4
  // = 0.5. With "!" it divides by one less, so frame 3 of 4 gives 3/3 = 1, and a single frame
  // needs its own case because the divisor would be 0. "^2" squares the fraction first: (1/2)^2 *
  // 10 = 2.5.
  const Case cases[] = {
      {"0..1", 2, 4, 0.5},      // loops: the last frame stops short of the end
      {"0..1!", 3, 4, 1.0},     // ends on the last value
      {"10..20!", 0, 1, 10.0},  // a single frame takes the start
      {"0..10^2", 1, 2, 2.5},   // eased
      {"~1,2", 0, 4, 1.0},      // sine wave: base at the start
      {"~1,2", 1, 4, 3.0},      // a quarter turn later: base + amplitude
      {"7", 3, 9, 7.0},
  };
  // FrameValue returns text, so the number is parsed back and compared with a tolerance that
  // allows for the rounding of its decimals.
  for (const auto& c : cases)
    EXPECT_NEAR(std::atof(FrameValue(c.form, c.frame, c.frames).c_str()), c.want, 1e-3)
        << c.form << " frame " << c.frame;
  // Text that is not one of the animated forms must come back untouched; a path full of digits and
  // commas is not to be mistaken for numbers.
  EXPECT_EQ(FrameValue("#a0b0c0", 1, 3), "#a0b0c0");
  EXPECT_EQ(FrameValue("M2,4L13,2Z", 0, 1), "M2,4L13,2Z");
}

TEST(AssetcTemplates, SubstitutesParametersDefaultsAndExpressions) {
  Entry e;
  e.width = 30;
  e.height = 10;
  e.frames = 2;
  e.params = {{"r", "1..3!"}, {"c", "#123456"}};
  std::string out, error;
  // Frame 1 is the last of two, so r reaches the end of "1..3!", which is 3. Then w-2*r is 30-6 =
  // 24 and (h+2)/4 is 12/4 = 3. Animated and computed values print with three decimals, sizes and
  // defaults as they are, and {{i}} is the index from 0.
  ASSERT_TRUE(ExpandTemplate("{{w}}x{{h}} {{c}} {{r}} {{k|5}} {{=w-2*r}} {{=(h+2)/4}} {{i}}/{{n}}",
                             e, 1, out, &error))
      << error;
  EXPECT_EQ(out, "30x10 #123456 3.000 5 24.000 3.000 1/2");
  // A name with neither a value nor a default is an error that names it, so a typing slip in a
  // template cannot pass as empty text.
  EXPECT_FALSE(ExpandTemplate("{{missing}}", e, 0, out, &error));
  EXPECT_NE(error.find("missing"), std::string::npos);
  EXPECT_FALSE(ExpandTemplate("{{=w+}}", e, 0, out, &error));
  EXPECT_FALSE(ExpandTemplate("{{=nothere*2}}", e, 0, out, &error));
  // Braces that are never closed are ordinary text, not an error.
  ASSERT_TRUE(ExpandTemplate("no {{ close", e, 0, out, &error));
  EXPECT_EQ(out, "no {{ close");
}

TEST(AssetcManifest, RejectsMalformedLinesWithTheirNumber) {
  const char* bad[] = {
      "data/a.tga rgb 10x10 1 0",                    // no source
      "data/a.tga shiny 10x10 1 0 art/a.svg",        // unknown mode
      "data/a.tga rgb 0x10 1 0 art/a.svg",           // empty size
      "data/a.tga rgb 10x10 0 0 art/a.svg",          // no frames
      "data/a.tga rgb 10x10 1 0 art/a.svg novalue",  // option without '='
      "data/a.tga rgb 99999x10 1 0 art/a.svg",       // too large
  };
  for (const char* line : bad) {
    // Fresh for each case, so a message left by the previous line cannot satisfy the check below.
    std::vector<Entry> out;
    std::string error;
    // The comment and the blank line hold no entry but still count, which puts the bad line at
    // number 3.
    EXPECT_FALSE(ParseManifest(std::string("# comment\n\n") + line + "\n", out, &error)) << line;
    EXPECT_TRUE(error.find("line 3") != std::string::npos ||
                error.find("line 4") != std::string::npos)
        << error;
  }
}

TEST(AssetcManifest, SharedAlphaIsWrittenOnceAndRuleAppliesOtherwise) {
  std::vector<Entry> out;
  std::string error;
  ASSERT_TRUE(
      ParseManifest("data/b/red.tga rgb+a 24x24 1 0 art/b.svg alpha=data/b/_b.tga\n"
                    "data/b/blue.tga rgb+a 24x24 1 0 art/b.svg alpha=data/b/_b.tga\n"
                    "data/fx/boom.tga add+a 8x8 5 1000 art/f.svg\n"
                    "data/fx/spark.tga add 8x8 14 1000 art/s.svg\n"
                    "data/f.tga font Face.ttf size=12 style=game\n",
                    out, &error))
      << error;
  ASSERT_EQ(out.size(), 5u);
  // Both entries name the same alpha file, and only the first one writes it; the second still
  // refers to it.
  EXPECT_TRUE(out[0].writesAlpha);
  EXPECT_FALSE(out[1].writesAlpha);
  EXPECT_EQ(out[2].alpha, "data/fx/_boom.tga");
  EXPECT_EQ(out[2].frames, 5);
  EXPECT_EQ(out[2].period, 1000);
  // Plain "add" has no alpha file, unlike "add+a" above, which gets its name from the naming rule.
  EXPECT_TRUE(out[3].alpha.empty());
  // A font line has no mode, size or frame fields of the picture kind, yet its alpha name follows
  // the same rule.
  EXPECT_EQ(out[4].alpha, "data/_f.tga");
  EXPECT_EQ(out[4].params.at("size"), "12");
}

TEST(AssetcPixels, PureBlackIsLiftedOnlyWhereTheGameWouldKeyIt) {
  struct Case {
    uint8_t in[3];
    uint8_t out[3];
  };
  // A colour is lifted only if all three channels vanish in RGB565: red and blue below 8, green
  // below 4. So (7, 3, 7) becomes (8, 8, 8), while a lone 8 in red or blue, or a lone 4 in green,
  // is enough to leave the pixel alone.
  const Case cases[] = {
      {{0, 0, 0}, {8, 8, 8}}, {{7, 3, 7}, {8, 8, 8}}, {{8, 0, 0}, {8, 0, 0}},
      {{0, 4, 0}, {0, 4, 0}}, {{0, 0, 8}, {0, 0, 8}}, {{200, 100, 50}, {200, 100, 50}},
  };
  for (const auto& c : cases) {
    Image img(1, 1);
    std::copy_n(c.in, 3, img.At(0, 0));
    LiftPureBlack(img);
    EXPECT_EQ(img.At(0, 0)[0], c.out[0]);
    EXPECT_EQ(img.At(0, 0)[1], c.out[1]);
    EXPECT_EQ(img.At(0, 0)[2], c.out[2]);
  }
}

// After the dither, the game's cut to RGB565 keeps a flat colour's level on average (without
// it every value would drop to the step below), and never goes past white.
TEST(AssetcPixels, DitherMakesTheRgb565CutRoundOnAverage) {
  // The levels cover both ends, where the dither could run out of range, and values between the
  // steps of 8 and 4 that the cut leaves.
  for (int level : {0, 3, 100, 101, 127, 250, 255}) {
    Image img(8, 8);
    for (size_t i = 0; i < img.rgba.size(); i += 4) {
      img.rgba[i] = img.rgba[i + 1] = img.rgba[i + 2] = uint8_t(level);
      img.rgba[i + 3] = 255;
    }
    Dither565(img);
    double red = 0, green = 0;
    for (size_t i = 0; i < img.rgba.size(); i += 4) {
      // The masks do what the cut does: five bits stay for red, six for green. A flat 127 would
      // become 120 in red; to average within 2.5 of 127, most pixels must be raised to 128 and a
      // few left at 120.
      red += img.rgba[i] & 0xF8;
      green += img.rgba[i + 1] & 0xFC;
    }
    red /= 64;
    green /= 64;
    const double top5 = 248, top6 = 252;  // the largest values the cut can give
    // Level 255 cannot survive the cut, so it is compared with 248. A dither that wrapped past 255
    // would produce dark pixels and pull this mean down.
    EXPECT_NEAR(red, std::min<double>(level, top5), 2.5) << level;
    EXPECT_NEAR(green, std::min<double>(level, top6), 1.5) << level;
  }
}

// Gives each test an empty folder of its own, named after the process and the test so that
// parallel runs do not meet, and removes it afterwards.
class AssetcFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("assetc_test_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A folder left by an interrupted run with the same process number would make outputs look
    // already built.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  static void Write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // reader or the compiler opens it. Binary mode keeps the bytes exact.
    std::ofstream(p, std::ios::binary) << text;
  }
  static std::string Read(const fs::path& p) {
    std::string s;
    ReadFile(p, s);
    return s;
  }
  fs::path dir_;
};

// A 3 x 2 picture with colour and alpha, written by each writer and read back by the game.
TEST_F(AssetcFiles, WritersAreReadByTheGamesReaders) {
  Image img(3, 2);
  // (8, 4, 8) is the smallest colour with every RGB565 channel above zero, and the third pixel has
  // alpha 0 but must keep its red.
  const uint8_t px[6][4] = {{255, 255, 255, 255}, {8, 4, 8, 128},   {255, 0, 0, 0},
                            {0, 255, 0, 10},      {0, 0, 255, 200}, {16, 32, 64, 255}};
  for (int i = 0; i < 6; ++i) std::copy_n(px[i], 4, img.At(i % 3, i / 3));
  // The same six pixels packed by hand. For (16, 32, 64): 16/8 = 2 in the top five bits, 32/4 = 8
  // in the middle six, 64/8 = 8 at the bottom, which gives 0x1108.
  const uint16_t want565[6] = {0xFFFF, 0x0821, 0xF800, 0x07E0, 0x001F, 0x1108};

  struct Case {
    const char* name;
    bool (*write)(const fs::path&, const Image&);
    int bpp;
  };
  const Case cases[] = {{"c24.tga", WriteTga24, 24}, {"c32.tga", WriteTga32, 32}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path p = dir_ / c.name;
    ASSERT_TRUE(c.write(p, img));
    auto r = ImageForName(p.c_str());
    ASSERT_EQ(r->Load(p.c_str()), 0);
    EXPECT_EQ(r->width, 3);
    EXPECT_EQ(r->height, 2);
    EXPECT_EQ(r->bpp, c.bpp);
    std::vector<uint8_t> out(12);
    // Asks for two bytes a pixel and six a row, with 5, 6 and 5 bits placed at bits 11, 5 and 0.
    ASSERT_EQ(r->Convert(out, 0, 2, 6, 5, 6, 5, 0, 11, 5, 0, 0, 3, 2), 0);
    // The low byte comes first in the converted pixels.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(out[i * 2] | (out[i * 2 + 1] << 8), want565[i]) << i;
    if (c.bpp == 32) {
      std::vector<uint8_t> a(6);
      ASSERT_EQ(r->ExtractChannel(a, 0, 1, 3, 8, 0, 3, 2), 0);
      for (int i = 0; i < 6; ++i) EXPECT_EQ(a[i], px[i][3]);
    }
  }
  fs::path grey = dir_ / "_c24.tga";
  // The grey file holds the picture's alpha channel, not the brightness of its colours, as the
  // comparison below shows.
  ASSERT_TRUE(WriteTgaGrey(grey, img));
  auto g = ImageForName(grey.c_str());
  ASSERT_EQ(g->Load(grey.c_str()), 0);
  EXPECT_EQ(g->IsGrey(), 1);
  std::vector<uint8_t> a(6);
  ASSERT_EQ(g->ExtractChannel(a, 0, 1, 3, 8, 0, 3, 2), 0);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(a[i], px[i][3]);

  fs::path jpg = dir_ / "c.jpg";
  Image big(40, 24);
  // JPEG is lossy, so only the size and depth are checked, not the pixels.
  for (auto& b : big.rgba) b = 180;
  ASSERT_TRUE(WriteJpeg(jpg, big, 90));
  auto j = ImageForName(jpg.c_str());
  ASSERT_EQ(j->Load(jpg.c_str()), 0);
  EXPECT_EQ(j->width, 40);
  EXPECT_EQ(j->height, 24);
  EXPECT_EQ(j->bpp, 24);
}

#ifdef ASSETC_PATH
// One small project: a copied data file and two pictures from SVG templates.
TEST_F(AssetcFiles, SecondRunDoesNothingAndChangesRebuildOnlyTheirOutputs) {
  const char* svg =
      "<svg xmlns='http://www.w3.org/2000/svg' width='{{w}}' height='{{h}}' "
      "viewBox='0 0 {{w}} {{h}}'><circle cx='{{=w/2}}' cy='{{=h/2}}' r='{{r}}' "
      "fill='{{c|#c02020}}'/></svg>";
  Write(dir_ / "repo/art/dot.svg", svg);
  Write(dir_ / "repo/data/some.ini", "[a]\nb=1\n");
  Write(dir_ / "repo/tools/assetc/manifest.txt",
        "data/pics/dot.tga rgb+a 16x16 3 1000 art/dot.svg r=2..7!\n"
        "data/pics/flat.tga rgb 8x8 1 0 art/dot.svg r=3 c=#000000\n");
  // The log is overwritten by each run, so it holds the output of the latest one only.
  const std::string cmd = std::string("ASAN_OPTIONS=detect_leaks=0 ") + ASSETC_PATH +
                          " --no-sounds --source " + (dir_ / "repo").string() + " --out " +
                          (dir_ / "build/data").string() + " > " + (dir_ / "log").string() +
                          " 2>&1";
  auto run = [&] { return std::system(cmd.c_str()); };
  const fs::path dot = dir_ / "build/data/pics/dot.tga", flat = dir_ / "build/data/pics/flat.tga";

  ASSERT_EQ(run(), 0) << Read(dir_ / "log");
  EXPECT_EQ(Read(dir_ / "build/data/some.ini"), "[a]\nb=1\n");
  ASSERT_TRUE(fs::exists(dir_ / "build/data/pics/_dot.tga"));
  ASSERT_TRUE(fs::exists(flat));
  // The mode of this entry is plain rgb, so no alpha file belongs to it.
  EXPECT_FALSE(fs::exists(dir_ / "build/data/pics/_flat.tga"));
  Image img;
  ASSERT_TRUE(ReadTga(dot, img));
  EXPECT_EQ(img.width, 16);
  EXPECT_EQ(img.height, 48);  // three frames stacked
  // The black circle of the opaque picture is lifted off the transparent colour.
  ASSERT_TRUE(ReadTga(flat, img));
  // Pixel (4, 4) lies well inside the circle of radius 3 around the centre, where the fill is
  // #000000.
  EXPECT_GE(img.At(4, 4)[0], 8);
  const std::string first = Read(dot);
  // Since a rebuild would give the same bytes, only the file times can show that a picture was
  // left alone.
  const auto dotTime = fs::last_write_time(dot), flatTime = fs::last_write_time(flat);

  ASSERT_EQ(run(), 0);
  EXPECT_EQ(Read(dir_ / "log"), "") << "a second run has nothing to do";
  EXPECT_EQ(fs::last_write_time(dot), dotTime);

  // A changed manifest line rebuilds that picture only.
  Write(dir_ / "repo/tools/assetc/manifest.txt",
        "data/pics/dot.tga rgb+a 16x16 3 1000 art/dot.svg r=2..6!\n"
        "data/pics/flat.tga rgb 8x8 1 0 art/dot.svg r=3 c=#000000\n");
  ASSERT_EQ(run(), 0);
  // The radii go from 2, 4.5, 7 to 2, 4, 6, so the last two frames differ.
  EXPECT_NE(Read(dot), first);
  // The manifest file is new and both pictures share one template, so the decision has to rest on
  // the picture's own line.
  EXPECT_EQ(fs::last_write_time(flat), flatTime);

  // Forced rebuilds give the same bytes: the output depends only on the sources.
  const std::string before = Read(dot);
  std::string forced = cmd;
  // The option goes into a copy of the command, ahead of its first path argument.
  forced.insert(forced.find(" --source"), " --force");
  ASSERT_EQ(std::system(forced.c_str()), 0);
  EXPECT_EQ(Read(dot), before);
}

TEST_F(AssetcFiles, BrokenSourcesFailTheBuildWithAMessage) {
  struct Case {
    const char* manifest;
    const char* svg;
    const char* message;
  };
  const Case cases[] = {
      {"data/a.tga rgb 8x8 1 0 art/a.svg\n",
       "<svg xmlns='http://www.w3.org/2000/svg' "
       "width='8' height='8'>{{nothing}}</svg>",
       "nothing"},
      {"data/a.tga rgb 8x8 1 0 art/missing.svg\n", "", "missing.svg"},
      {"data/a.tga rgb 8x8 1 0 art/a.svg\n", "<svg this is not xml", "SVG"},
      {"data/a.tga sparkly 8x8 1 0 art/a.svg\n", "", "line 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.manifest);
    // Each case starts from a clean source tree, so a template from the previous one cannot stand
    // in for a missing file.
    fs::remove_all(dir_ / "repo");
    Write(dir_ / "repo/tools/assetc/manifest.txt", c.manifest);
    Write(dir_ / "repo/art/a.svg", c.svg);
    std::string cmd = std::string("ASAN_OPTIONS=detect_leaks=0 ") + ASSETC_PATH +
                      " --no-sounds --source " + (dir_ / "repo").string() + " --out " +
                      (dir_ / "build/data").string() + " > " + (dir_ / "log").string() + " 2>&1";
    EXPECT_NE(std::system(cmd.c_str()), 0);
    // A failing exit code is not enough: the log must also name the culprit, be it the parameter,
    // the file or the manifest line.
    EXPECT_NE(Read(dir_ / "log").find(c.message), std::string::npos) << Read(dir_ / "log");
  }
}
#endif

}  // namespace
