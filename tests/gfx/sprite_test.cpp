// Sprites from files: sharing and references, the registry, picture and alpha files, the
// colour key, animation and sprite lists.
#include "gfx/sprite.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "gfx/draw.h"
#include "gfx/font.h"
#include "gfx/state.h"
#include "gfx/surface.h"
#include "tests/gfx/helpers.h"

namespace {

using namespace gfxtest;

class Sprites : public GfxTest {};

// 3 x 2 RGB rows: distinct colours, one pure black pixel when `black`.
std::vector<uint8_t> Rgb3x2(bool black) {
  return {255, 255, 255, 8,
          4,   8,   7,   3,
          7,  // white, (8,4,8), (7,3,7)
          200, 100, 50,  uint8_t(black ? 0 : 1),
          0,   0,   16,  32,
          64};
}

TEST_F(Sprites, LoadingTwiceSharesAndReloadReadsAgain) {
  WriteTga("a.tga", 3, 2, 24, Rgb3x2(false));
  Sprite* s = grLoadSprite("a.tga");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->refCount(), 1);
  std::remove("a.tga");
  Sprite* again = grLoadSprite("A.TGA");  // names compare without case
  EXPECT_EQ(again, s);
  EXPECT_EQ(s->refCount(), 2);
  EXPECT_TRUE(Messages().empty());  // no file access the second time
  EXPECT_EQ(s->width, 3);
  // A reload of a missing file keeps the size with a blank picture.
  EXPECT_EQ(grLoadSprite("a.tga", nullptr, 1), s);
  EXPECT_EQ(s->width, 3);
  EXPECT_EQ(s->height, 2);
  ASSERT_TRUE(s->hasPixels());
  EXPECT_EQ(At(s, 0, 0), 0);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(Sprites, ReloadReadsTheFileAgainAndDecidesTheKeyAnew) {
  WriteTga("r.tga", 2, 1, 24, {0, 0, 0, 255, 255, 255});
  Sprite* s = grLoadSprite("r.tga");
  EXPECT_TRUE(s->colorKey());
  grSetAnimation(s, 100, 1);
  WriteTga("r.tga", 3, 2, 24, std::vector<uint8_t>(3 * 2 * 3, 255));
  EXPECT_EQ(grLoadSprite("r.tga"), s);  // no reload: the old picture
  EXPECT_EQ(s->width, 2);
  EXPECT_EQ(grLoadSprite("r.tga", nullptr, 1), s);
  EXPECT_EQ(s->width, 3);
  EXPECT_EQ(s->height, 2);
  EXPECT_EQ(s->time, 1);
  EXPECT_EQ(s->clipRight, 3);
  EXPECT_FALSE(s->colorKey());
  EXPECT_EQ(At(s, 2, 1), 0xFFFF);
  EXPECT_EQ(s->refCount(), 3);
}

TEST_F(Sprites, ConvertsToRgb565AndRowOrderDoesNotMatter) {
  WriteTga("top.tga", 3, 2, 24, Rgb3x2(false), true);
  WriteTga("bottom.tga", 3, 2, 24, Rgb3x2(false), false);
  Sprite* top = grLoadSprite("top.tga");
  Sprite* bottom = grLoadSprite("bottom.tga");
  const std::vector<uint16_t> expected = {0xFFFF,       0x0821,         0x0000, Rgb(200, 100, 50),
                                          Rgb(1, 0, 0), Rgb(16, 32, 64)};
  EXPECT_EQ(Pixels(top), expected);
  EXPECT_EQ(Pixels(bottom), expected);
  EXPECT_NE(top->surface, nullptr);  // opaque pictures live in display surfaces
  EXPECT_EQ(top->alpha, nullptr);
}

TEST_F(Sprites, ColourKeyFromBlackInTgaNeverInJpeg) {
  // (7, 3, 7) also converts to 0, so even the "no black" picture has a 0 pixel; a picture
  // without any 0 pixel is the counter-case.
  std::vector<uint8_t> noZero(3 * 2 * 3, 200);
  WriteTga("black.tga", 3, 2, 24, Rgb3x2(true));
  WriteTga("clean.tga", 3, 2, 24, noZero);
  std::vector<uint8_t> rgb(16 * 16 * 3, 0);  // all black
  WriteJpeg("black.jpg", 16, 16, rgb);
  WriteJpeg("upper.JPG", 16, 16, rgb);
  EXPECT_TRUE(grLoadSprite("black.tga")->colorKey());
  EXPECT_FALSE(grLoadSprite("clean.tga")->colorKey());
  Sprite* jpg = grLoadSprite("black.jpg");
  EXPECT_EQ(jpg->width, 16);
  EXPECT_FALSE(jpg->colorKey());
  EXPECT_FALSE(grLoadSprite("upper.JPG")->colorKey());  // the ".jpg" test ignores case
  EXPECT_TRUE(Messages().empty());
}

TEST_F(Sprites, GreyJpegShowsGrey) {
  WriteJpeg("grey.jpg", 16, 8, std::vector<uint8_t>(16 * 8, 128), true);
  WriteJpeg("colour.jpg", 16, 8, std::vector<uint8_t>(16 * 8 * 3, 128));
  Sprite* grey = grLoadSprite("grey.jpg");
  ASSERT_TRUE(grey->hasPixels());
  const uint16_t g = At(grey, 5, 5);
  EXPECT_EQ(g >> 11, (g >> 6) & 0x1F);  // red equals green's top bits: grey
  EXPECT_EQ(g & 0x1F, g >> 11);
  EXPECT_GE(g >> 11, 14);  // about half-way, not black
  EXPECT_LE(g >> 11, 17);
  EXPECT_EQ(g, At(grLoadSprite("colour.jpg"), 5, 5));
}

TEST_F(Sprites, ThirtyTwoBitPictureKeepsItsAlphaInMemory) {
  WriteTga("p.tga", 2, 1, 32, {255, 0, 0, 17, 0, 0, 255, 200});
  Sprite* s = grLoadSprite("p.tga");
  EXPECT_EQ(s->surface, nullptr);
  ASSERT_NE(s->alpha, nullptr);
  EXPECT_EQ(s->alpha[0], 17);
  EXPECT_EQ(s->alpha[1], 200);
  EXPECT_EQ(Pixels(s), (std::vector<uint16_t>{0xF800, 0x001F}));
  EXPECT_FALSE(s->colorKey());
}

TEST_F(Sprites, SeparateAlphaImageOverridesThe32BitPicturesOwn) {
  WriteTga("p.tga", 2, 1, 32, {255, 0, 0, 17, 0, 0, 255, 200});
  WriteTga("pa.tga", 2, 1, 8, {10, 250});
  Sprite* s = grLoadSprite("p.tga", "pa.tga");
  ASSERT_NE(s->alpha, nullptr);
  EXPECT_EQ(s->alpha[0], 10);
  EXPECT_EQ(s->alpha[1], 250);
  EXPECT_EQ(s->surface, nullptr);  // still memory pixels
  EXPECT_EQ(Pixels(s), (std::vector<uint16_t>{0xF800, 0x001F}));
  // A 24-bit picture's colour key is decided before its alpha image is read: black pixels
  // give it the key even though the alpha image follows.
  WriteTga("k.tga", 2, 1, 24, {0, 0, 0, 255, 255, 255});
  Sprite* k = grLoadSprite("k.tga", "pa.tga");
  EXPECT_NE(k->alpha, nullptr);
  EXPECT_TRUE(k->colorKey());
  EXPECT_TRUE(Messages().empty());
}

TEST_F(Sprites, SeparateAlphaImage) {
  WriteTga("pic.tga", 2, 1, 24, {255, 255, 255, 0, 0, 0});
  WriteTga("_pic.tga", 2, 1, 8, {10, 250});
  Sprite* s = grLoadSprite("pic.tga");
  EXPECT_STREQ(s->alphaFileName, "/_pic.tga");  // no directory: the name starts with "/_"
  // "/_pic.tga" is not this folder's file; an explicit alpha name is.
  EXPECT_EQ(s->alpha, nullptr);
  Sprite* t = grLoadSprite("pic2.tga", "_pic.tga");
  EXPECT_NE(t->alpha, nullptr);  // picture missing ...
  EXPECT_EQ(t->width, 2);        // ... the sprite takes the alpha's size, without pixels,
                                 // and the missing picture is still reported
  EXPECT_FALSE(t->hasPixels());
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], (std::pair<std::string, std::string>{"pic2.tga", "file not found"}));
}

TEST_F(Sprites, AlphaNextToPictureInAFolder) {
  ASSERT_EQ(system("mkdir -p d"), 0);
  WriteTga("d/pic.tga", 2, 1, 24, {255, 255, 255, 0, 0, 0});
  WriteTga("d/_pic.tga", 2, 1, 8, {10, 250});
  Sprite* s = grLoadSprite("d/pic.tga");
  ASSERT_NE(s->alpha, nullptr);
  EXPECT_EQ(s->alpha[0], 10);
  EXPECT_EQ(s->alpha[1], 250);
  EXPECT_NE(s->surface, nullptr);  // an opaque picture with an alpha image keeps its surface
  // A colour-mapped alpha image is reported and used all the same.
  WriteTga("d/q.tga", 2, 1, 24, {255, 255, 255, 0, 0, 0});
  WriteTga("d/_q.tga", 2, 1, 8, {3, 4}, true, true);
  Sprite* q = grLoadSprite("d/q.tga");
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].second, "Error : alpha format must be gray scale");
  EXPECT_EQ(Messages()[0].first, "d/_q.tga");
  ASSERT_NE(q->alpha, nullptr);
  EXPECT_EQ(q->alpha[0], 255 - 3);  // the map's first byte (blue) of index 3
}

TEST_F(Sprites, AlphaOfAnotherSizeIsScaledOverThePicture) {
  WriteTga("big.tga", 4, 2, 24, std::vector<uint8_t>(4 * 2 * 3, 100));
  WriteTga("_small.tga", 2, 1, 8, {0, 200});
  Sprite* s = grLoadSprite("big.tga", "_small.tga");
  EXPECT_EQ(s->width, 4);
  EXPECT_EQ(s->height, 2);
  ASSERT_NE(s->alpha, nullptr);
  EXPECT_EQ(s->alphaCols, 4);
  EXPECT_EQ(s->alphaRows, 2);
  EXPECT_EQ(s->alpha[0], 0);
  EXPECT_EQ(s->alpha[3], 200);
  EXPECT_EQ(s->alpha[7], 200);
  EXPECT_NE(TakeLog().find("alpha scaled"), std::string::npos);
}

TEST_F(Sprites, MissingAndUnknownFiles) {
  Sprite* missing = grLoadSprite("nothing.tga");
  ASSERT_NE(missing, nullptr);  // registered all the same
  EXPECT_EQ(missing->width, 0);
  EXPECT_EQ(grFindSprite("NOTHING.TGA"), missing);
  WriteText("pic.bmp", "BM");
  Sprite* unknown = grLoadSprite("pic.bmp");
  ASSERT_NE(unknown, nullptr);
  EXPECT_FALSE(unknown->hasPixels());
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"nothing.tga", "file not found"}, {"pic.bmp", "unknown file format"}};
  EXPECT_EQ(Messages(), expected);  // one message each, nothing after "unknown file format"
  EXPECT_EQ(grLoadSprite(""), nullptr);
  EXPECT_EQ(grLoadSprite(nullptr), nullptr);
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// Picture files that are there but cannot be shown, each written by `make` as `name`.
struct RefusedCase {
  const char* label;
  const char* name;
  void (*make)(const char* name);
  const char* why;  // what the log says
};

const RefusedCase kRefused[] = {
    {"run-length TGA", "p.tga",
     [](const char* n) {
       std::vector<uint8_t> rle(18 + 12, 0);
       rle[2] = 10;  // run-length true colour
       rle[12] = 2, rle[14] = 2, rle[16] = 24;
       WriteBytes(n, rle);
     },
     "is not an uncompressed picture"},
    {"TGA cut short", "p.tga",
     [](const char* n) {
       WriteTga(n, 30, 30, 24, std::vector<uint8_t>(30 * 30 * 3, 9));
       std::vector<uint8_t> bytes = ReadBytes(n);
       bytes.resize(bytes.size() / 2);
       WriteBytes(n, bytes);
     },
     "is shorter than its pixel data"},
    {"TGA of width 0", "p.tga", [](const char* n) { WriteTga(n, 0, 4, 24, {}); }, "has no pixels"},
    {"TGA of height 0", "p.tga", [](const char* n) { WriteTga(n, 4, 0, 8, {}); }, "has no pixels"},
    {"JPEG that does not decode", "p.jpg", [](const char* n) { WriteText(n, "\xFF\xD8 broken"); },
     "cannot be decoded"},
};

// A refused file is told once as an unknown format, with the reason in the log. As the
// picture, the load stops there: not "file not found", and no alpha image gives the sprite
// an invisible size. As the alpha image, the picture keeps its pixels and has no alpha plane.
TEST_F(Sprites, RefusedPicturesAndAlphaImagesAreReported) {
  for (const bool asAlpha : {false, true}) {
    for (const RefusedCase& c : kRefused) {
      SCOPED_TRACE(std::string(c.label) + (asAlpha ? " as the alpha image" : " as the picture"));
      Messages().clear();
      TakeLog();
      c.make(c.name);
      WriteTga("pic.tga", 2, 1, 24, {255, 255, 255, 0, 0, 0});
      WriteTga("_p.tga", 4, 4, 8, std::vector<uint8_t>(16, 200));
      Sprite* s = asAlpha ? grLoadSprite("pic.tga", c.name) : grLoadSprite(c.name, "_p.tga");
      EXPECT_EQ(s->hasPixels(), asAlpha);
      EXPECT_EQ(s->alpha, nullptr);
      EXPECT_EQ(s->width, asAlpha ? 2 : 0);
      const std::vector<std::pair<std::string, std::string>> expected = {
          {c.name, "unknown file format"}};
      EXPECT_EQ(Messages(), expected);
      const std::string log = TakeLog();
      EXPECT_NE(log.find(c.name), std::string::npos) << log;
      EXPECT_NE(log.find(c.why), std::string::npos) << log;
      grRelease(s);
    }
  }
}

TEST_F(Sprites, ReferencesAndSlotReuse) {
  Sprite* a = grCreateSprite(4, 4, "");
  Sprite* b = grCreateSprite(4, 4, "");
  ASSERT_EQ(grRegistrySlot(0), a);
  ASSERT_EQ(grRegistrySlot(1), b);
  grAddRef(a);
  EXPECT_EQ(a->refCount(), 2);
  grRelease(a);
  EXPECT_EQ(grRegistrySlot(0), a);  // still referenced
  grRelease(a);
  EXPECT_EQ(grRegistrySlot(0), nullptr);
  EXPECT_EQ(grRegistrySize(), 2);  // no compaction
  Sprite* c = grCreateSprite(2, 2, "");
  EXPECT_EQ(grRegistrySlot(0), c);  // first empty slot reused
  grAddRef(nullptr);
  grRelease(nullptr);
}

// ---- Owned references ------------------------------------------------------------------

// True while the sprite is still in the registry (not freed).
bool Registered(const Sprite* s) {
  for (int i = 0; i < grRegistrySize(); ++i)
    if (grRegistrySlot(i) == s) return true;
  return false;
}

TEST_F(Sprites, HandlesCopyMoveAndResetTheirReference) {
  Sprite* raw = grCreateSprite(2, 2, "");
  SpriteRef a = SpriteRef::Adopt(raw);  // takes over the creation's reference
  EXPECT_EQ(raw->refCount(), 1);
  {
    SpriteRef copy = a;
    EXPECT_EQ(raw->refCount(), 2);
    EXPECT_EQ(copy, a);
    SpriteRef moved = std::move(copy);
    EXPECT_EQ(raw->refCount(), 2) << "a move hands the reference over";
    EXPECT_FALSE(copy);
    EXPECT_EQ(moved.get(), raw);
  }
  EXPECT_EQ(raw->refCount(), 1) << "the copy gave its reference back";
  a = a;  // self-assignment keeps the sprite
  ASSERT_TRUE(Registered(raw));
  EXPECT_EQ(raw->refCount(), 1);

  SpriteRef other = CreateSprite(3, 3);
  Sprite* otherRaw = other.get();
  other = a;  // the old sprite goes, the new one gains a reference
  EXPECT_FALSE(Registered(otherRaw));
  EXPECT_EQ(raw->refCount(), 2);
  other.reset();
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(raw->refCount(), 1);

  Sprite* handedBack = a.release();  // the caller holds the reference now
  EXPECT_FALSE(a);
  EXPECT_TRUE(Registered(raw));
  SpriteRef shared = SpriteRef::Share(handedBack);
  EXPECT_EQ(raw->refCount(), 2);
  grRelease(handedBack);
  shared.reset();
  EXPECT_FALSE(Registered(raw)) << "the last reference frees the sprite";
}

TEST_F(Sprites, LoadedHandlesShareByNameAndFreeWithTheLast) {
  WriteTga("a.tga", 3, 2, 24, Rgb3x2(false));
  SpriteRef first = LoadSprite("a.tga");
  SpriteRef second = LoadSprite("A.TGA");
  ASSERT_TRUE(first);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first->refCount(), 2);
  EXPECT_EQ(LoadSprite(""), nullptr);
  const Sprite* raw = first.get();
  first.reset();
  EXPECT_TRUE(Registered(raw));
  second = nullptr;
  EXPECT_FALSE(Registered(raw));
}

TEST_F(Sprites, AFontHandleIsASpriteHandle) {
  WriteTga("f.tga", 3, 2, 24, Rgb3x2(false));
  FontRef font = LoadFont("f.tga");
  ASSERT_TRUE(font);
  SpriteRef asSprite = font;
  EXPECT_EQ(asSprite.get(), font.get());
  EXPECT_EQ(font->refCount(), 2);
  const Sprite* raw = font.get();
  font.reset();
  EXPECT_TRUE(Registered(raw)) << "the sprite handle keeps the font";
  EXPECT_TRUE(asSprite->isFont());
  asSprite.reset();
  EXPECT_FALSE(Registered(raw));
}

TEST_F(Sprites, RegistryGrowsByHalf) {
  EXPECT_EQ(grRegistryCapacity(), 0);
  grCreateSprite(1, 1, "");
  EXPECT_EQ(grRegistryCapacity(), 500);
  for (int i = 1; i < 500; ++i) grCreateSprite(1, 1, "");
  EXPECT_EQ(grRegistryCapacity(), 500);
  grCreateSprite(1, 1, "");
  EXPECT_EQ(grRegistryCapacity(), 750);
  EXPECT_EQ(grRegistrySize(), 501);
}

TEST_F(Sprites, ReleasingTheTargetClearsIt) {
  Sprite* t = grCreateSprite(2, 2, "");
  grSetTarget(t);
  grRelease(t);
  EXPECT_EQ(grGetTarget(), nullptr);
}

TEST_F(Sprites, CreateKeepsTheSizeAndFallsBackToNothing) {
  Sprite* s = grCreateSprite(30, 20, "");
  EXPECT_EQ(s->width, 30);
  EXPECT_EQ(s->height, 20);
  ASSERT_NE(s->surface, nullptr);
  EXPECT_EQ(s->surface->width(), 30);
  EXPECT_EQ(s->surface->height(), 20);
  EXPECT_EQ(s->clipRight, 30);
  grState().refuseSurfaces = true;
  Sprite* none = grCreateSprite(30, 20, "");
  EXPECT_FALSE(none->hasPixels());
  // A loaded opaque picture falls back to memory pixels.
  WriteTga("m.tga", 2, 1, 24, {255, 0, 0, 0, 0, 255});
  Sprite* m = grLoadSprite("m.tga");
  EXPECT_EQ(m->surface, nullptr);
  EXPECT_EQ(m->pitch, 4);
  EXPECT_EQ(Pixels(m), (std::vector<uint16_t>{0xF800, 0x001F}));
}

TEST_F(Sprites, FrameSelection) {
  Sprite s;
  s.time = 1000;
  s.length = 4;
  const int cases[][2] = {{250, 1},  {999, 3},  {1000, 0}, {0, 0},   {-1, 0},
                          {-249, 0}, {-250, 0}, {-999, 0}, {2250, 1}};
  for (const auto& c : cases) EXPECT_EQ(grFrameIndex(&s, c[0]), c[1]) << "frame " << c[0];
  Sprite one;
  EXPECT_EQ(grFrameIndex(&one, 123456), 0);
  // Still pictures: one image over any time, or several images over one time step, show
  // image 0 for every frame, the negative and the largest included.
  const int still[][2] = {{1, 1000}, {1, 7}, {1, 0}, {4, 1}, {7, 1}};
  for (const auto& st : still) {
    Sprite p;
    p.length = uint16_t(st[0]);
    p.time = st[1];
    for (int frame : {0, 1, 6, 999, 1000, -1, -999, INT_MAX, INT_MIN})
      EXPECT_EQ(grFrameIndex(&p, frame), 0)
          << "length " << st[0] << " time " << st[1] << " frame " << frame;
  }
}

TEST_F(Sprites, SetAnimationDividesTheFullHeight) {
  Sprite* s = grCreateSprite(8, 64, "");
  grSetAnimation(s, 1000, 4);
  EXPECT_EQ(s->height, 16);
  EXPECT_EQ(s->clipBottom, 64);
  EXPECT_EQ(s->time, 1000);
  grSetAnimation(s, 500, 2);  // divides the full height again, not the image height
  EXPECT_EQ(s->height, 32);
  grSetAnimation(s, 0, 4);  // ignored: it would divide by zero
  grSetAnimation(s, 100, 0);
  EXPECT_EQ(s->time, 500);
  EXPECT_EQ(s->length, 2);
  grSetAnimation(nullptr, 1, 1);
}

TEST_F(Sprites, AlphaNames) {
  const char* cases[][2] = {
      {"data/combo.tga", "data/_combo.tga"}, {"data/menu/gates.jpg", "data/menu/_gates.tga"},
      {"combo.tga", "/_combo.tga"},          {"data\\x.jpg", "data/_x.tga"},
      {"data/noext", "data/_noext.tga"},     {"a.b/c", "a.b/_c.tga"}};
  for (const auto& c : cases) EXPECT_EQ(grAlphaNameFor(c[0]), c[1]) << c[0];
}

TEST_F(Sprites, LongNamesAreCut) {
  std::string name(80, 'x');
  Sprite* s = grLoadSprite(name.c_str());
  EXPECT_EQ(std::string(s->key).size(), 63u);
  // The name is looked up as it was stored: a long name still shares its sprite, and a
  // long section name of a sprite list still releases it.
  EXPECT_EQ(grLoadSprite(name.c_str()), s);
  EXPECT_EQ(s->refCount(), 2);
  EXPECT_EQ(grFindSprite(name.c_str()), s);
  EXPECT_EQ(Messages().size(), 1u);  // one load, one "file not found"
  const std::string section(70, 'L');
  WriteText("long.ini", "[" + section + "]\nname = nothing.tga\n");
  grLoadSpriteList("long.ini");
  ASSERT_NE(grFindSprite(section.c_str()), nullptr);
  grReleaseSpriteList("long.ini");
  EXPECT_EQ(grFindSprite(section.c_str()), nullptr);
  EXPECT_EQ(grCompareNames("abc", "ABD"), -1);
  EXPECT_EQ(grCompareNames("b", "A"), 1);
  EXPECT_EQ(grCompareNames("[", "{"), -1);  // only a-z fold
}

TEST_F(Sprites, SpriteListsLoadThenKeepOnlyWhatIsReferenced) {
  WriteTga("one.tga", 2, 4, 24, std::vector<uint8_t>(2 * 4 * 3, 50));
  WriteTga("two.tga", 2, 2, 24, std::vector<uint8_t>(2 * 2 * 3, 60));
  WriteTga("font.tga", 20, 10, 24, std::vector<uint8_t>(20 * 10 * 3, 70));
  WriteText("font.fh", "5 10 1\n65 0 0 0 8 1\n");
  WriteText("list.ini",
            "[First]\nname = one.tga\nlength = 2\ntime = 400\n"
            "[Second]\nname = two.tga\nlength = 2\n"
            "[Letters]\nname = font.tga\nfont = 1\n");
  grLoadSpriteList("list.ini");
  Sprite* first = grFindSprite("first");
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->fileName, "one.tga");
  EXPECT_EQ(first->height, 2);  // animation applied
  EXPECT_EQ(first->time, 400);
  Sprite* second = grFindSprite("Second");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->length, 1);  // time missing: not applied
  Sprite* letters = grFindSprite("LETTERS");
  ASSERT_NE(letters, nullptr);
  ASSERT_TRUE(letters->isFont());
  EXPECT_EQ(static_cast<Font*>(letters)->glyphWidth['A'], 8);
  EXPECT_EQ(grLoadSprite("First"), first);
  grReleaseSpriteList("list.ini");
  EXPECT_EQ(grFindSprite("First"), first);
  EXPECT_EQ(first->refCount(), 1);
  EXPECT_EQ(grFindSprite("Second"), nullptr);
  EXPECT_EQ(grFindSprite("Letters"), nullptr);
}

}  // namespace
