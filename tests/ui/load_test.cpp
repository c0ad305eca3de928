// Loading a window's layout from its INI section.
#include <gtest/gtest.h>

#include <filesystem>

#include "gfx/state.h"
#include "res/ini.h"
#include "tests/ui/ui_files.h"
#include "tests/ui/ui_fixture.h"

using namespace uitest;

namespace {

// Each test writes its own small INI files, fonts and pictures, loads a window from them and
// checks the fields that result. The graphics state and the INI cache are cleared both before and
// after a test, so a file rewritten under the same name is read afresh rather than answered from
// an earlier test's copy.
class LoadTest : public UITest {
 protected:
  void SetUp() override {
    UITest::SetUp();
    grReset();
    IniFlushCache();
    dir_ = std::filesystem::path("files");
    // Captions starting with '#' are looked up in the translation file of the data tree.
    WriteText("data/translation.ini", "#greet=Welcome to the tea house\n[other]\n#late=no\n");
  }
  void TearDown() override {
    UITest::TearDown();
    IniFlushCache();
    grReset();
  }
  std::string File(const std::string& name) const { return (dir_ / name).string(); }
  // Relative, so the files land under the working directory the test runs in.
  std::filesystem::path dir_;
};

// The 130-byte buffer holds the longest caption a window keeps, 127 characters, with its
// terminator.
std::string Caption(const UIWnd& w) {
  char out[130];
  w.GetTextNarrow(out, sizeof out);
  return out;
}

TEST_F(LoadTest, ReadsTheLayoutKeys) {
  WriteSolidTga(File("active.tga"), 40, 12, {200, 100, 50});
  WriteBlockFont(File("font.tga"));
  // The x=999 in the section before [Play] would show up in w.x if keys were read across section
  // borders.
  WriteText(File("layout.ini"),
            "[other]\nx=999\n"
            "[Play]\nx=-12\ny=34\nxs=100\nselect=2\nxalign=-1\nname=Play now\n"
            "sndNormalActive=btn_hover\nsndActivePress=btn_press\nfont=" +
                File("font.tga") + "\nactive=" + File("active.tga") + "\n");
  UIWndSprite w;
  w.Load(File("layout.ini").c_str(), "Play");
  EXPECT_STREQ(w.name, "Play");
  EXPECT_EQ(w.x, -12);
  EXPECT_EQ(w.y, 34);
  // The picture is 40 by 12: xs=100 overrides its width, while the missing height key lets its 12
  // through.
  EXPECT_EQ(w.width, 100);  // given
  EXPECT_EQ(w.height, 12);  // taken from the first state image present
  EXPECT_EQ(w.select, 2);
  EXPECT_EQ(w.xalign, -1);
  EXPECT_EQ(Caption(w), "Play now");
  EXPECT_STREQ(w.sndNormalActive, "btn_hover");
  EXPECT_STREQ(w.sndActivePress, "btn_press");
  ASSERT_NE(w.font, nullptr);
  EXPECT_EQ(grFontHeight(w.font.get()), 9);
  EXPECT_EQ(w.images[0], nullptr);
  EXPECT_EQ(w.images[1], nullptr);
  ASSERT_NE(w.images[2], nullptr);
  EXPECT_EQ(w.images[2]->width, 40);
}

TEST_F(LoadTest, TranslatesCaptionsThatStartWithAHash) {
  WriteText(File("t.ini"), "[hello]\nname=#greet\n[late]\nname=#late\n");
  UIWnd w;
  w.Load(File("t.ini").c_str(), "hello");
  EXPECT_EQ(Caption(w), "Welcome to the tea house");
  w.Load(File("t.ini").c_str(), "late");  // only keys before the first header translate
  // "#late" sits under [other] in the translation file, so the lookup finds nothing and the
  // caption ends up empty instead of showing the raw key.
  EXPECT_EQ(Caption(w), "");
}

TEST_F(LoadTest, MissingSectionGivesZerosButKeepsTheName) {
  WriteText(File("empty.ini"), "");
  UIWnd w;
  // Old values are planted first, so the checks below prove that loading overwrites them rather
  // than skipping absent keys.
  w.x = 5;
  w.SetText("old");
  CopyField(w.sndNormalActive, "old");
  w.Load(File("empty.ini").c_str(), "nothing");
  EXPECT_STREQ(w.name, "nothing");
  EXPECT_EQ(w.x, 0);
  EXPECT_EQ(w.width, 0);
  EXPECT_EQ(Caption(w), "");
  EXPECT_STREQ(w.sndNormalActive, "");  // an absent key empties the field
  w.Load(File("missing-file.ini").c_str(), nullptr);
  EXPECT_STREQ(w.name, "nothing");  // a null section leaves the name alone
}

TEST_F(LoadTest, LimitsOfNamesCaptionsAndSoundsHold) {
  const std::string longCaption(300, 'c');
  WriteText(File("long.ini"), "[a_very_long_section_name]\nname=" + longCaption +
                                  "\nsndNormalActive=a_sound_name_longer_than_fifteen\n");
  UIWnd w;
  w.Load(File("long.ini").c_str(), "a_very_long_section_name");
  // Names and sounds are cut to 15 characters and captions to 127. The section is still looked up
  // by its full 24-character name, or the caption would not have been found.
  EXPECT_STREQ(w.name, "a_very_long_sec");
  EXPECT_EQ(w.TextLength(), 127);
  EXPECT_STREQ(w.sndNormalActive, "a_sound_name_lo");
}

TEST_F(LoadTest, OwnFontReplacesTheInheritedOneAndMissingPicturesLeaveNoImage) {
  WriteBlockFont(File("font.tga"));
  Font* inherited = MakeMemoryFont(3);
  WriteText(File("f.ini"),
            "[plain]\nnormal=" + File("no-such.tga") + "\n[own]\nfont=" + File("font.tga") + "\n");
  UIWnd parent;
  parent.SetFont(inherited);
  UIWnd* a = parent.Add(std::make_unique<UIWnd>());
  UIWnd* b = parent.Add(std::make_unique<UIWnd>());
  EXPECT_EQ(a->font, inherited);
  a->Load(File("f.ini").c_str(), "plain");
  b->Load(File("f.ini").c_str(), "own");
  EXPECT_EQ(a->font, inherited);
  EXPECT_NE(b->font, inherited);
  EXPECT_NE(b->font, nullptr);
  // A picture that cannot be read gives a sprite without pixels and no size.
  EXPECT_EQ(a->width, 0);
  EXPECT_EQ(a->height, 0);
  // The windows let go of the inherited font before the test gives up its own reference to it.
  parent.children.clear();
  parent.SetFont(nullptr);
  grRelease(inherited);
}

}  // namespace
