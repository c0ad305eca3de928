/*
 * Builds archive images and compressed blobs byte by byte, hands them to the pack and file loading
 * calls, and compares sizes, bytes, view flags and log text with known answers. U32 and Archive
 * make the images, Blob and Deflated the compressed data, and the ScratchDir fixture writes them
 * into a scratch working directory. The tests go from name matching and inflation in memory to
 * archives served through PackFind and FileLoad, then to refusals, table limits and damaged
 * records. An archive has to be opened before its members can answer a FileLoad, and it stops
 * answering once closed.
 */
#include "res/pack.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "res/name.h"
#include "test_util.h"

namespace {

using PackTest = ScratchDir;

// The length comes from d.size() and not from a terminating NUL, so a zero byte inside the data
// cannot shorten the string being compared.
std::string AsString(const FileData& d) {
  return std::string(reinterpret_cast<const char*>(d.data()), d.size());
}

// Puts the lowest byte first whatever the byte order of the machine: U32(100) gives the bytes 64
// 00 00 00 in hex.
std::string U32(uint32_t v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}

// An archive image: the version byte, then { size, name, NUL, pad, data } records.
std::string Archive(int version, const std::vector<std::pair<std::string, std::string>>& m) {
  std::string a(1, static_cast<char>(version));
  for (const auto& [name, data] : m) {
    a += U32(static_cast<uint32_t>(data.size()));
    a += name;
    a += '\0';
    // The parity is that of the whole image, version byte included, so the data of a version 2
    // member starts at an even file offset. For a first member "good" the size is 1 + 4 + 5 = 10
    // and no pad is added. The filler is not zero, so a reader that took it for data would return
    // a wrong first byte.
    if (version > 1 && (a.size() & 1)) a += '\xEE';
    a += data;
  }
  return a;
}

// A single lower-case ".zz" at the end of either name is ignored, but not two of them, so "a" and
// "a.zz.zz" differ. Case folding is limited to letters: '{' is 32 above '[' just as 'a' is 32
// above 'A', and a fold that only cleared that bit would wrongly match "a{" with "A[".
TEST(PackNames, Match) {
  const struct {
    const char* a;
    const char* b;
    bool match;
  } cases[] = {
      {"data/main.ini", "DATA/MAIN.INI", true},
      {"data/main.ini", "data/main.ini.zz", true},
      {"data/main.ini.zz", "data/main.ini", true},
      {"data/main.ini", "data/main.ini.ZZ", false},
      {"data/main.ini", "data/main.ini.z", false},
      {"data/main.ini", "data/main.ini.zzz", false},
      {"data/main.ini", "data/main.in", false},
      {"a", "a.zz.zz", false},
      {"", "", true},
      {"", ".zz", true},
      {"\xE9", "\xC9", false},
      {"a{", "A[", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(PackNamesMatch(c.a, c.b), c.match);
  }
}

// The results are compared with exactly -1, 0 and 1, so returning some other negative or positive
// number would fail. A name that is the beginning of another sorts before it, and a null pointer
// counts as an empty name.
TEST(NameCompareTest, FoldsOnlyLowerCaseLetters) {
  EXPECT_EQ(NameCompare("abc", "ABC"), 0);
  EXPECT_EQ(NameCompare("abc", "abd"), -1);
  EXPECT_EQ(NameCompare("abd", "ABC"), 1);
  EXPECT_EQ(NameCompare("ab", "abc"), -1);
  // Letters fold to upper case, so '_' (95) sorts after every letter, even 'a' (97).
  EXPECT_EQ(NameCompare("_", "a"), 1);
  EXPECT_EQ(NameCompare("\xE9", "\xC9"), 1);  // bytes above 127 are not folded
  EXPECT_EQ(NameCompare(nullptr, ""), 0);
}

TEST_F(PackTest, InflateTakesTheSizeFromTheHeader) {
  const std::string plain = "[main]\r\nname=Teahouse\r\n";
  FileData d;
  // The pointer and the length come from two separate Blob strings. Both temporaries live until
  // the call has returned, and equal input compresses to equal bytes, so the two agree.
  EXPECT_EQ(
      PackInflate(reinterpret_cast<const uint8_t*>(Blob(plain).data()), Blob(plain).size(), d),
      static_cast<int>(plain.size()));
  EXPECT_EQ(AsString(d), plain);
}

// A stream of `plain` in another wrapping: windowBits 31 is gzip, -15 bare deflate.
std::string Deflated(const std::string& plain, int windowBits) {
  // Zeroed allocator fields make zlib use its default allocation functions.
  z_stream zs{};
  deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
  // The extra 32 bytes leave ample room, so that the single deflate call with Z_FINISH below can
  // write the whole stream, wrapper included.
  std::string out(deflateBound(&zs, plain.size()) + 32, '\0');
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
  zs.avail_in = static_cast<uInt>(plain.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

TEST_F(PackTest, InflateCases) {
  std::string plain;
  // The i / 13 term shifts the pattern as it goes, so it does not simply repeat every 26 letters:
  // i = 0 gives 'a', but i = 26 gives (182 + 2) % 26 = 2, a 'c'. That keeps the stream long enough
  // for the 40-byte cut below to fall inside it.
  for (int i = 0; i < 5000; ++i) plain += static_cast<char>('a' + (i * 7 + i / 13) % 26);
  const std::string blob = Blob(plain);
  std::string badCheck = blob;
  badCheck.back() = static_cast<char>(badCheck.back() ^ 0x55);          // the Adler-32 of the data
  // The 18 bytes kept are the blob's 16-byte header and the two-byte zlib header, so the stream is
  // recognised as zlib and decoding fails only at the first block.
  std::string badBlock = blob.substr(0, 18) + std::string(40, '\xFF');  // a reserved block type
  // Keeps a valid size field of 5000 in front of the foreign streams, so that only the wrapping of
  // the stream can be the reason for refusing them.
  const std::string head = blob.substr(0, 16);
  const struct {
    const char* label;
    std::string blob;
    int expected;     // inflated size; 0 is a missing file
    const char* log;  // what the log says about it, or "" for nothing
  } cases[] = {
      {"size in header below the stream: limited", Blob(plain, "100\0\0\0\0\0"), 100, ""},
      {"blanks and plus sign before the size", Blob(plain, "  +4000x"), 4000, ""},
      {"complete stream shorter than the header says", Blob(plain, "9000000"), 5000, ""},
      {"truncated stream is missing", blob.substr(0, 40), 0, "compressed data ends early"},
      {"stream that stops before its checksum", blob.substr(0, blob.size() - 2), 0,
       "compressed data ends early"},
      {"wrong checksum", badCheck, 0, "corrupt compressed data"},
      {"undecodable block", badBlock, 0, "corrupt compressed data"},
      {"gzip stream", head + Deflated(plain, 31), 0, "not a zlib stream"},
      {"bare deflate stream", head + Deflated(plain, -15), 0, "not a zlib stream"},
      {"not a zlib stream", std::string(16, '1') + "garbage", 0, "not a zlib stream"},
      {"shorter than the header", blob.substr(0, 15), 0, "compressed file shorter than its header"},
      {"header only", blob.substr(0, 16), 0, "not a zlib stream"},
      {"zero size: an empty file", Blob(plain, "0"), 0, ""},
      {"negative size", Blob(plain, "-5000"), 0, "compressed file without a size in its header"},
      {"no digits", Blob(plain, "abc"), 0, "compressed file without a size in its header"},
      {"absurd size", Blob(plain, "99999999"), 0, "compressed data claims 99999999 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    LogReset();
    FileData d;
    const int n =
        PackInflate(reinterpret_cast<const uint8_t*>(c.blob.data()), c.blob.size(), d, "x.iniz");
    EXPECT_EQ(n, c.expected);
    // A failed call must leave the buffer empty as well as return 0, since n is 0 in those cases.
    EXPECT_EQ(d.size(), static_cast<size_t>(n));
    // Output limited by the header is a prefix of the text: a size field of 100 must yield the
    // first 100 letters, not an error.
    EXPECT_EQ(AsString(d), plain.substr(0, static_cast<size_t>(n)));
    const std::string log = Logged();
    if (*c.log) {
      EXPECT_THAT(log, ::testing::HasSubstr(std::string("x.iniz: ") + c.log));
      // Each refusal is reported once; a second message for the same fault would fail here.
      EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    } else {
      EXPECT_EQ(log, "");
    }
  }
  FileData d;
  // A null pointer gives 0 even when the length passed with it is not zero.
  EXPECT_EQ(PackInflate(nullptr, 100, d), 0);
}

// A damaged compressed file is missing for every reader, wherever it comes from, and the log
// names it.
TEST_F(PackTest, DamagedCompressedFilesAreMissing) {
  const std::string plain = "[main]\r\nname=Teahouse\r\n";
  // Leaves the 16-byte header and 8 bytes of stream, so the size field still promises 23 bytes
  // that the stream cannot deliver.
  const std::string cut = Blob(plain).substr(0, 24);
  Write("level.mapz", cut);
  FileData d;
  EXPECT_EQ(FileLoad("level.mapz", d), 0);
  EXPECT_TRUE(d.empty());
  Write("p.pk", Archive(2, {{"menu.ini.zz", cut}}));
  ASSERT_TRUE(PackOpen("p.pk"));
  // The name asked for is "menu.ini", yet the log must show the stored name "menu.ini.zz". No
  // plain menu.ini is on the disk, so nothing can stand in for the damaged member.
  EXPECT_EQ(FileLoad("menu.ini", d), 0);
  EXPECT_TRUE(d.empty());
  const std::string log = Logged();
  EXPECT_THAT(log, ::testing::HasSubstr("level.mapz: compressed data ends early"));
  EXPECT_THAT(log, ::testing::HasSubstr("menu.ini.zz: compressed data ends early"));
}

TEST_F(PackTest, PlainFileEndingInZIsInflated) {
  Write("level.mapz", Blob("MAP 13 11"));
  // The two names differ only in case and must be two files, so this test needs a case-sensitive
  // file system.
  Write("level.mapZ", "MAP 13 11");  // only a lower-case 'z' marks a compressed file
  FileData d;
  EXPECT_EQ(FileLoad("level.mapz", d), 9);
  EXPECT_EQ(AsString(d), "MAP 13 11");
  EXPECT_EQ(FileLoad("level.mapZ", d), 9);
  // Five bytes cannot hold the 16-byte header, so the file counts as missing and is not handed
  // over as it stands.
  Write("broken.iniz", "short");
  EXPECT_EQ(FileLoad("broken.iniz", d), 0);
  EXPECT_TRUE(d.empty());
}

TEST_F(PackTest, PaddingByVersion) {
  // Version 2, first record at offset 1: a 6-character name ends with its NUL at offset 11,
  // data at 12; a 5-character name ends at 10, so one pad byte puts the data at 12 too.
  // Version 1 never pads.
  const struct {
    int version;
    const char* name;
    size_t dataAt;
  } cases[] = {{2, "abcdef", 12}, {2, "abcde", 12}, {1, "abcdef", 12}, {1, "abcde", 11}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " v" + std::to_string(c.version));
    std::string image(1, static_cast<char>(c.version));
    image += U32(3) + c.name + '\0';
    if (c.version > 1 && (image.size() & 1)) image += '\xEE';
    // Checks the hand-made image against the table before the reader sees it, so a slip in
    // building it is not blamed on PackFind.
    ASSERT_EQ(image.size(), c.dataAt);
    image += "xyz";
    // The second record can be found only if the walk ended the first at the right byte. In
    // version 2 its size field is at 15 and its data at 15 + 4 + 5 = 24, without a pad; in version
    // 1 after "abcde" its data sits at the odd offset 23.
    image += U32(2) + "next" + '\0';
    if (c.version > 1 && (image.size() & 1)) image += '\xEE';
    image += "ok";
    Write("p.pk", image);
    ASSERT_TRUE(PackOpen("p.pk"));
    FileData d;
    EXPECT_EQ(PackFind(c.name, d), 3);
    EXPECT_EQ(AsString(d), "xyz");
    EXPECT_EQ(PackFind("next", d), 2);
    EXPECT_EQ(AsString(d), "ok");
    // The next case writes p.pk again, and PackOpen refuses an archive that is still open.
    PackClose("p.pk");
  }
}

TEST_F(PackTest, MembersServeFileLoadBeforeTheDisk) {
  // The disk copies hold other text than the members of the same name, so the bytes returned show
  // which source answered.
  Write("data/main.ini", "from disk");
  Write("data/empty.ini", "disk");
  Write("base.pk", Archive(2, {{"data\\main.ini", "from archive"},
                               {"data/levels/one.map.zz", Blob("packed map")},
                               {"data/lower.ini", "lower"},
                               {"data/empty.ini", ""}}));
  ASSERT_TRUE(PackOpen("base.pk"));
  EXPECT_EQ(PackMemberCount(), 4);

  FileData d;
  EXPECT_EQ(FileLoad("data/main.ini", d), 12);  // backslashes read as slashes
  EXPECT_EQ(AsString(d), "from archive");
  EXPECT_TRUE(d.isView());
  EXPECT_TRUE(PackOwns(d.data()));
  // Together with the check above, this covers both ends of the range: the last byte of a view
  // still belongs to the archive.
  EXPECT_TRUE(PackOwns(d.data() + d.size() - 1));

  EXPECT_EQ(FileLoad("data/levels/one.map", d), 10);  // N.zz serves N, inflated
  EXPECT_EQ(AsString(d), "packed map");
  // Inflated data cannot point into the archive image, so it comes in a buffer of its own, outside
  // the range PackOwns accepts.
  EXPECT_FALSE(d.isView());
  EXPECT_FALSE(PackOwns(d.data()));

  EXPECT_EQ(FileLoad("DATA/LOWER.INI", d), 5);
  EXPECT_EQ(FileLoad("data/empty.ini", d), 4);  // an empty member falls through to the disk
  EXPECT_EQ(AsString(d), "disk");

  // The archive's own name is matched without regard to case, and closing it takes all four
  // members out of the table, which lets the disk file through again.
  PackClose("BASE.PK");
  EXPECT_EQ(PackMemberCount(), 0);
  EXPECT_EQ(FileLoad("data/main.ini", d), 9);
  EXPECT_EQ(AsString(d), "from disk");
  PackClose("base.pk");  // not open: nothing
}

TEST_F(PackTest, StoredNameDecidesInflation) {
  // Whether a member is inflated follows the name it is stored under (last character 'z'),
  // never the name it is asked for.
  Write("data/broken.ini", "on disk");
  // The broken member is long enough to pass the header check: the size field "89abcdef" reads as
  // 89, and the refusal comes from the text after byte 16, which is no zlib stream.
  Write("z.pk", Archive(1, {{"level.mapz", Blob("MAP z")},
                            {"pic.tga.zz", Blob("TGA zz")},
                            {"plain.zz.txt", "as stored"},
                            {"data/broken.ini.zz", "0123456789abcdef not a stream"}}));
  ASSERT_TRUE(PackOpen("z.pk"));
  const struct {
    const char* asked;
    const char* expected;
    bool view;
  } cases[] = {
      {"level.mapz", "MAP z", false},
      {"LEVEL.MAPZ", "MAP z", false},
      {"pic.tga", "TGA zz", false},
      {"pic.tga.zz", "TGA zz", false},
      {"plain.zz.txt", "as stored", true},
      // A member that cannot be inflated yields nothing, so the plain file serves the name.
      {"data/broken.ini", "on disk", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    FileData d = FileLoad(c.asked);
    EXPECT_EQ(AsString(d), c.expected);
    EXPECT_EQ(d.isView(), c.view);
  }
}

TEST_F(PackTest, FirstRegistrationWinsAndSurvivesTheOthersClose) {
  Write("a.pk", Archive(1, {{"shared", "from a"}, {"only_a", "a"}}));
  Write("b.pk", Archive(1, {{"SHARED", "from b"}, {"only_b", "b"}}));
  ASSERT_TRUE(PackOpen("a.pk"));
  ASSERT_TRUE(PackOpen("b.pk"));
  FileData d;
  EXPECT_EQ(AsString(FileLoad("shared")), "from a");
  // Closing b.pk must remove only its own members, although one of them shares a name with a
  // member of a.pk.
  PackClose("b.pk");
  EXPECT_EQ(AsString(FileLoad("shared")), "from a");
  EXPECT_EQ(AsString(FileLoad("only_a")), "a");
  EXPECT_EQ(FileLoad("only_b", d), 0);
}

TEST_F(PackTest, OpenRefusals) {
  EXPECT_FALSE(PackOpen("missing.pk"));
  Write("empty.pk", "");
  EXPECT_FALSE(PackOpen("empty.pk"));
  EXPECT_FALSE(PackOpen(std::string(44, 'n').c_str()));  // longer than the table's names
  // Logged takes the same step before it reads gerr.log. Read leaves the file in place, so both
  // messages can be looked up.
  LogReset();
  EXPECT_THAT(Read("gerr.log"), ::testing::HasSubstr("archive missing.pk is missing"));
  EXPECT_THAT(Read("gerr.log"), ::testing::HasSubstr("archive empty.pk is missing, empty"));
  for (int i = 0; i < 4; ++i) Write("p" + std::to_string(i) + ".pk", Archive(1, {{"m", "x"}}));
  EXPECT_TRUE(PackOpen("p0.pk"));
  EXPECT_FALSE(PackOpen("P0.PK"));  // already open
  EXPECT_TRUE(PackOpen("p1.pk"));
  // Succeeds only if the refused P0.PK above did not use up one of the three places.
  EXPECT_TRUE(PackOpen("p2.pk"));
  EXPECT_FALSE(PackOpen("p3.pk"));  // three archives at most
  // Frees a place in the middle, between two archives that stay open, and the next open must be
  // able to use it.
  PackClose("p1.pk");
  EXPECT_TRUE(PackOpen("p3.pk"));
}

TEST_F(PackTest, MemberTableLimits) {
  std::vector<std::pair<std::string, std::string>> members;
  // The table holds 400 members, so m0 to m399 get in and m400 is the first to be left out. The
  // archive still opens.
  for (int i = 0; i < 405; ++i) members.emplace_back("m" + std::to_string(i), "x");
  members.emplace_back(std::string(44, 'n'), "too long");
  members.emplace_back(std::string(43, 'n'), "fits");
  Write("big.pk", Archive(2, members));
  ASSERT_TRUE(PackOpen("big.pk"));
  EXPECT_EQ(PackMemberCount(), 400);
  FileData d;
  EXPECT_EQ(PackFind("m399", d), 1);
  EXPECT_EQ(PackFind("m400", d), 0);
  PackClose("big.pk");

  // The long names come again in an archive of their own, where the table has room, so only the
  // length can decide. 43 characters fit and 44 do not, and the walk goes on past the skipped
  // record.
  Write("names.pk",
        Archive(2, {{std::string(44, 'n'), "too long"}, {std::string(43, 'n'), "fits"}}));
  ASSERT_TRUE(PackOpen("names.pk"));
  EXPECT_EQ(PackMemberCount(), 1);
  EXPECT_EQ(AsString(FileLoad(std::string(43, 'n').c_str())), "fits");
}

// A damaged archive whose every record is faulty writes one line per kind of fault, with a
// count, not one line per record.
TEST_F(PackTest, ADamagedArchiveLogsEachKindOfFaultOnceWithACount) {
  std::vector<std::pair<std::string, std::string>> members;
  // The digits after the 50 letters make these names 51 to 53 characters long, all over the limit
  // of 43.
  for (int i = 0; i < 600; ++i) members.emplace_back(std::string(50, 'n') + std::to_string(i), "x");
  for (int i = 0; i < 410; ++i) members.emplace_back("m" + std::to_string(i), "x");
  Write("damaged.pk", Archive(2, members));
  ASSERT_TRUE(PackOpen("damaged.pk"));
  // The 600 skipped names take no places in the table, so 400 of the 410 short names still get in.
  EXPECT_EQ(PackMemberCount(), 400);
  std::istringstream log(Logged());
  std::vector<std::string> lines;
  for (std::string line; std::getline(log, line);) lines.push_back(line);
  // Two kinds of fault give two lines each: the first case with its name, then the count of the
  // rest, 600 - 1 = 599 and 10 - 1 = 9.
  ASSERT_EQ(lines.size(), 4u) << log.str();
  EXPECT_THAT(lines[0], ::testing::HasSubstr("damaged.pk: member name too long, skipped: nnnn"));
  EXPECT_EQ(lines[1], "WARNING: damaged.pk: archive member name too long, skipped, 599 more times");
  EXPECT_THAT(lines[2], ::testing::HasSubstr("damaged.pk: member table full, skipped: m400"));
  EXPECT_EQ(lines[3], "WARNING: damaged.pk: archive member table full, skipped, 9 more times");
}

TEST_F(PackTest, MalformedRecordsStopTheWalk) {
  const std::string good = Archive(2, {{"good", "data"}});
  const struct {
    const char* label;
    std::string image;
    int records;
  } cases[] = {
      {"empty", "", 0},
      {"version only", "\x02", 0},
      {"size field cut", "\x02\x05\x00", 0},
      {"name runs past the end", good + U32(1) + "unterminated", 1},
      {"data runs past the end", good + U32(100) + "big" + '\0' + "abc", 1},
      {"huge size", good + U32(0xFFFFFFFFu) + "big" + '\0', 1},
      {"name without NUL in 1024 bytes is skipped by 4",
       std::string("\x01") + U32(7) + std::string(1100, 'a'), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The result counts the whole records passed before the walk stops, so the intact "good"
    // record in front gives 1 whatever follows it.
    EXPECT_EQ(PackScan(reinterpret_cast<const uint8_t*>(c.image.data()), c.image.size(), PACK_WALK),
              c.records);
  }
  // After the 4-byte skip the walk reads on from the name's first byte.
  std::string skip = std::string("\x01") + U32(3) + std::string(1030, 'a') + '\0' + "xyz";
  // From offset 5 the "size" is "aaaa", far past the end: the walk stops there.
  EXPECT_EQ(PackScan(reinterpret_cast<const uint8_t*>(skip.data()), skip.size(), PACK_WALK), 0);

  Write("bad.pk", good + U32(100) + "big" + '\0' + "abc");
  // A faulty record does not make the archive unusable: the open succeeds and the members before
  // the fault are served.
  ASSERT_TRUE(PackOpen("bad.pk"));
  EXPECT_EQ(PackMemberCount(), 1);
  EXPECT_EQ(AsString(FileLoad("good")), "data");
  FileData d;
  EXPECT_EQ(FileLoad("big", d), 0);
}

}  // namespace
