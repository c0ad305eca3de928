#include "platform/keymap.h"

#include <gtest/gtest.h>

namespace plat {
namespace {

// SDL key codes: printable keys are their character, the others their scan code | 1 << 30.
constexpr int32_t Scan(int code) {
  return code | (1 << 30);
}

TEST(Keymap, GivesVirtualKeyCodes) {
  struct Case {
    int32_t sdl;
    int vk;
  } cases[] = {
      {'a', 'A'},       {'z', 'Z'},       {'0', '0'},       {'9', '9'},
      {Scan(58), 0x70},  // F1
      {Scan(69), 0x7B},  // F12
      {Scan(80), 37},   {Scan(82), 38},   {Scan(79), 39},   {Scan(81), 40},
      {Scan(74), 36},   {Scan(77), 35},   {Scan(75), 33},   {Scan(78), 34},
      {Scan(73), 45},   {127, 46},        {13, 13},         {27, 27},
      {9, 9},           {8, 8},           {' ', 32},        {Scan(88), 13},  // keypad Enter
      {Scan(225), 16},  {Scan(229), 16},  {Scan(224), 17},  {Scan(228), 17},
      {Scan(226), 18},  {Scan(230), 18},  {Scan(98), 0x60}, {Scan(89), 0x61},
      {Scan(97), 0x69}, {Scan(85), 0x6A}, {Scan(87), 0x6B}, {Scan(86), 0x6D},
      {Scan(99), 0x6E}, {Scan(84), 0x6F}, {Scan(83), 0x90}, {';', 0xBA},
      {Scan(300), 0},  // no such key
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sdl);
    EXPECT_EQ(VirtualKeyFromSdl(c.sdl), c.vk);
  }
}

// With Num Lock off the keypad is a second cursor block, as the desktop reports it: its
// keys are the arrows, Home, End, Page Up/Down, Insert, Delete and Clear; the operators and
// Enter stay what they are.
TEST(Keymap, KeypadWithoutNumLockIsTheCursorBlock) {
  struct Case {
    int32_t sdl;
    int numOn, numOff;
  } cases[] = {
      {Scan(89), 0x61, 35},   {Scan(90), 0x62, 40}, {Scan(91), 0x63, 34}, {Scan(92), 0x64, 37},
      {Scan(93), 0x65, 0x0C}, {Scan(94), 0x66, 39}, {Scan(95), 0x67, 36}, {Scan(96), 0x68, 38},
      {Scan(97), 0x69, 33},   {Scan(98), 0x60, 45}, {Scan(99), 0x6E, 46}, {Scan(84), 0x6F, 0x6F},
      {Scan(88), 13, 13},     {'a', 'A', 'A'},      {Scan(80), 37, 37},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sdl);
    EXPECT_EQ(VirtualKeyFromSdl(c.sdl, true), c.numOn);
    EXPECT_EQ(VirtualKeyFromSdl(c.sdl, false), c.numOff);
  }
}

}  // namespace
}  // namespace plat

namespace plat {
namespace {

TEST(TypedText, Utf8BecomesLatin1BytesDroppingTheRest) {
  struct Case {
    const char* utf8;
    std::string want;
  } cases[] = {
      {"abc", "abc"},
      {"caf\xC3\xA9", "caf\xE9"},        // é
      {"\xC2\xA0\xC3\xBF", "\xA0\xFF"},  // no-break space, ÿ: the ends of Latin-1
      {"\xE2\x82\xAC!", "!"},            // € is beyond Latin-1
      {"\xF0\x9F\x8D\xB5tea", "tea"},    // so is a four-byte character
      {"\xC3", ""},                      // cut short at the end
      {"\x80z\xC3(", "z("},              // stray and broken sequences
      {"\xC0\x80x", "x"},                // an overlong zero is not a character
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(Latin1FromUtf8(c.utf8), c.want);
  }
  EXPECT_EQ(Latin1FromUtf8(nullptr), "");
}

}  // namespace
}  // namespace plat
