/*
 * Checks how a reader is picked from a file name, how the WAV reader parses and delivers its data,
 * and which codes the Ogg reader returns on failure. Most WAV images are built in memory by the
 * fixture helpers and then extended, patched or cut, so each case departs from a good file in a
 * known way. Unlike the Ogg reader, the WAV reader neither wraps when looping nor fills the rest
 * of a buffer after a short read.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "snd/sound_file.h"
#include "tests/snd/fixtures.h"

using namespace sndtest;

namespace {

// The text after the last dot must be exactly "wav" or "ogg" in either case. A bare ".wav" counts,
// while a dot in a directory name, as in "dir.ogg/click", does not.
TEST(CreateReader, PicksTheReaderByExtensionIgnoringCase) {
  struct Case {
    const char* name;
    const char* kind;  // "wav", "ogg" or "" for none
  } cases[] = {
      {"data/sounds/click.wav", "wav"},
      {"CLICK.WAV", "wav"},
      {"music.OgG", "ogg"},
      {"a.b.ogg", "ogg"},
      {".wav", "wav"},
      {"click.wave", ""},
      {"click.wa", ""},
      {"wav", ""},
      {"click.mp3", ""},
      {"click.", ""},
      {"dir.ogg/click", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    std::unique_ptr<CFileSND> r = CreateReader(c.name);
    // Null is tested first so that no reader gives "" and not "?". A reader of neither type gives
    // "?", which matches no row and so fails.
    std::string kind = !r                                            ? ""
                       : dynamic_cast<CFileWAV*>(r.get()) != nullptr ? "wav"
                       : dynamic_cast<CFileOGG*>(r.get()) != nullptr ? "ogg"
                                                                     : "?";
    EXPECT_EQ(kind, c.kind) << c.name;
  }
  EXPECT_EQ(CreateReader(nullptr), nullptr);
}

TEST(CFileWAV, ReportsFormatAndDataOfAPlainFile) {
  TempDir dir;
  // 1000 mono samples of 2 bytes make the 2000 bytes of data, and 22050 * 2 gives 44100 bytes a
  // second.
  ASSERT_TRUE(WriteFile(dir.File("a.wav"), WavImage(PatternData(1000), 1, 22050, 16)));
  CFileWAV wav;
  ASSERT_EQ(wav.Open(dir.File("a.wav").c_str()), 0);
  EXPECT_EQ(wav.format.formatTag, 1);
  EXPECT_EQ(wav.format.channels, 1);
  EXPECT_EQ(wav.format.samplesPerSec, 22050u);
  EXPECT_EQ(wav.format.avgBytesPerSec, 44100u);
  EXPECT_EQ(wav.format.blockAlign, 2);
  EXPECT_EQ(wav.format.bitsPerSample, 16);
  EXPECT_EQ(wav.format.extraSize, 0);
  EXPECT_EQ(wav.dataSize, 2000u);
  EXPECT_EQ(wav.position, 0u);
  std::vector<uint8_t> got(2000);
  EXPECT_EQ(wav.Read(got.data(), 2000, false), 2000u);
  EXPECT_EQ(got, PatternData(1000));
}

TEST(CFileWAV, FindsChunksPastOddSizedOthersAndRewinds) {
  // fmt, an odd-sized LIST chunk with its pad byte, then data.
  std::vector<uint8_t> v = WavImage({}, 2, 44100, 16);
  // With no samples the image ends in a bare data header, a 4-byte tag and a 4-byte size, which
  // has to go so that LIST comes before the real data.
  v.resize(v.size() - 8);  // drop the empty data chunk
  PutTag(v, "LIST");
  // The size counts the 3 bytes of content but not the pad byte. A parser that steps on by 3
  // instead of 4 lands on the pad and misses the "data" tag.
  Put32(v, 3);
  Append(v, std::vector<uint8_t>{'a', 'b', 'c', 0});
  std::vector<uint8_t> data = PatternData(64);
  PutTag(v, "data");
  Put32(v, static_cast<uint32_t>(data.size()));
  Append(v, data);
  // The RIFF size covers everything after its own 8-byte header, so it has to be set again once
  // the chunks have been appended.
  uint32_t riff = static_cast<uint32_t>(v.size() - 8);
  std::memcpy(v.data() + 4, &riff, 4);

  CFileWAV wav;
  ASSERT_EQ(wav.OpenMemory(v.data(), v.size()), 0);
  ASSERT_EQ(wav.dataSize, 128u);
  std::vector<uint8_t> first(100), again(100);
  EXPECT_EQ(wav.Read(first.data(), 100, false), 100u);
  wav.Rewind();
  EXPECT_EQ(wav.position, 0u);
  EXPECT_EQ(wav.Read(again.data(), 100, false), 100u);
  EXPECT_EQ(first, again);
  EXPECT_TRUE(std::equal(first.begin(), first.end(), data.begin()));
}

TEST(CFileWAV, ReadNearTheEndNeverWraps) {
  TempDir dir;
  ASSERT_TRUE(WritePatternWav(dir.File("a.wav"), 4000));
  // The loop flag must make no difference to this reader: both passes expect the same counts and
  // bytes.
  for (bool loop : {false, true}) {
    CFileWAV wav;
    ASSERT_EQ(wav.Open(dir.File("a.wav").c_str()), 0);
    std::vector<uint8_t> skip(3800);
    // Leaves 200 of the 4000 bytes, so the request for 1000 below can only be met in part.
    ASSERT_EQ(wav.Read(skip.data(), 3800, loop), 3800u);
    std::vector<uint8_t> buf(1000, 0xAA);
    EXPECT_EQ(wav.Read(buf.data(), 1000, loop), 200u) << "loop " << loop;
    EXPECT_EQ(wav.position, 4000u);
    std::vector<uint8_t> all = PatternData(2000);
    std::vector<uint8_t> tail(all.begin() + 3800, all.end());
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), buf.begin()));
    EXPECT_EQ(buf[200], 0xAA) << "bytes past the data are not touched";
    EXPECT_EQ(wav.Read(buf.data(), 1000, loop), 0u);
  }
}

// A file with two "fmt " or two "data" chunks plays the first of each, wherever they lie.
TEST(CFileWAV, TheFirstChunkOfEachKindCounts) {
  // A 16-byte PCM format chunk for 16-bit samples; the byte rate and block align are derived from
  // the channels and rate, so each chunk is valid by itself.
  auto fmt = [](int channels, int rate) {
    std::vector<uint8_t> v;
    PutTag(v, "fmt ");
    Put32(v, 16);
    Put16(v, 1);
    Put16(v, static_cast<uint32_t>(channels));
    Put32(v, static_cast<uint32_t>(rate));
    Put32(v, static_cast<uint32_t>(rate * channels * 2));
    Put16(v, static_cast<uint32_t>(channels * 2));
    Put16(v, 16);
    return v;
  };
  auto data = [](size_t samples) {
    std::vector<uint8_t> v;
    PutTag(v, "data");
    Put32(v, static_cast<uint32_t>(samples * 2));
    Append(v, PatternData(samples));
    return v;
  };
  // Writes 0 as the RIFF size and patches it at offset 4 once all the chunks are in and the length
  // is known.
  auto riff = [](const std::vector<std::vector<uint8_t>>& chunks) {
    std::vector<uint8_t> v;
    PutTag(v, "RIFF");
    Put32(v, 0);
    PutTag(v, "WAVE");
    for (const auto& c : chunks) Append(v, c);
    uint32_t size = static_cast<uint32_t>(v.size() - 8);
    std::memcpy(v.data() + 4, &size, 4);
    return v;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> image;
  } cases[] = {
      {"two fmt chunks", riff({fmt(2, 44100), fmt(1, 22050), data(40)})},
      {"two data chunks before fmt", riff({data(40), data(10), fmt(2, 44100)})},
  };
  // The duplicates differ so that the wrong choice shows: a second fmt would give mono at 22050, a
  // second data chunk 20 bytes instead of 80. In the second case the data comes before the format,
  // so the reader has to remember where it lies until fmt turns up.
  for (const Case& c : cases) {
    CFileWAV wav;
    ASSERT_EQ(wav.OpenMemory(c.image.data(), c.image.size()), 0) << c.what;
    EXPECT_EQ(wav.format.channels, 2) << c.what;
    EXPECT_EQ(wav.format.samplesPerSec, 44100u) << c.what;
    EXPECT_EQ(wav.dataSize, 80u) << c.what;
    std::vector<uint8_t> got(80);
    EXPECT_EQ(wav.Read(got.data(), 80, false), 80u) << c.what;
    EXPECT_EQ(got, PatternData(40)) << c.what;
  }
}

TEST(CFileWAV, MissingFileFails) {
  CFileWAV wav;
  EXPECT_NE(wav.Open("no/such/file.wav"), 0);
  char b[4];
  // After a failed Open the reader can still be called and delivers nothing.
  EXPECT_EQ(wav.Read(b, 4, false), 0u);
}

// Every way a header can lie: each image must be refused, never read past.
TEST(CFileWAV, RefusesMalformedFiles) {
  // 32 samples give 64 bytes of data, 16 stereo frames, so a data size of 65 in the table is the
  // smallest one that runs past the chunk.
  auto good = [] { return WavImage(PatternData(32), 2, 44100, 16); };
  // The patch helpers take the image by value and return the changed copy, so calls can be nested
  // and no case affects another.
  auto set32 = [](std::vector<uint8_t> v, size_t at, uint32_t x) {
    std::memcpy(v.data() + at, &x, 4);
    return v;
  };
  auto set16 = [](std::vector<uint8_t> v, size_t at, uint16_t x) {
    std::memcpy(v.data() + at, &x, 2);
    return v;
  };
  auto tag = [](std::vector<uint8_t> v, size_t at, const char* t) {
    std::memcpy(v.data() + at, t, 4);
    return v;
  };
  // Offsets in the canonical image: 4 RIFF size, 8 WAVE, 12 "fmt ", 16 fmt size, 20 tag,
  // 22 channels, 24 rate, 32 block align, 34 bits, 36 "data", 40 data size.
  struct Case {
    const char* what;
    std::vector<uint8_t> image;
  } cases[] = {
      {"empty", {}},
      {"not RIFF", tag(good(), 0, "RIFX")},
      {"not WAVE", tag(good(), 8, "AVI ")},
      {"RIFF size past the file", set32(good(), 4, 1000)},
      {"RIFF size huge", set32(good(), 4, 0xFFFFFFF0u)},
      {"data size past the RIFF chunk", set32(good(), 40, 65)},
      {"data size huge", set32(good(), 40, 0xFFFFFFFFu)},
      {"fmt size past the RIFF chunk", set32(good(), 16, 0x7FFFFFFF)},
      {"fmt too short", set32(good(), 16, 8)},
      {"no fmt", tag(good(), 12, "junk")},
      {"no data", tag(good(), 36, "junk")},
      {"float samples", set16(good(), 20, 3)},
      {"no channels", set16(good(), 22, 0)},
      {"six channels", set16(set16(good(), 22, 6), 32, 12)},
      {"24-bit samples", set16(set16(good(), 34, 24), 32, 6)},
      {"block align wrong", set16(good(), 32, 3)},
      {"rate zero", set32(good(), 24, 0)},
  };
  for (const Case& c : cases) {
    CFileWAV wav;
    EXPECT_NE(wav.OpenMemory(c.image.data(), c.image.size()), 0) << c.what;
  }
}

TEST(CFileWAV, EveryTruncationIsRefused) {
  std::vector<uint8_t> image = WavImage(PatternData(50), 1, 44100, 16);
  for (size_t n = 0; n < image.size(); ++n) {
    // A copy of exactly n bytes, so that a read past the cut leaves the allocation, where a memory
    // checker can see it, and does not land in the rest of the image.
    std::vector<uint8_t> cut(image.begin(), image.begin() + static_cast<long>(n));
    CFileWAV wav;
    EXPECT_NE(wav.OpenMemory(cut.data(), cut.size()), 0) << "cut at " << n;
  }
  // The control: the same image uncut opens, so the refusals above come from the cuts.
  CFileWAV whole;
  EXPECT_EQ(whole.OpenMemory(image.data(), image.size()), 0);
}

TEST(CFileWAV, DropsAPartialFrameAtTheEnd) {
  std::vector<uint8_t> data = PatternData(21);  // 42 bytes: 10 stereo frames and a half
  std::vector<uint8_t> image = WavImage(data, 2, 44100, 16);
  CFileWAV wav;
  ASSERT_EQ(wav.OpenMemory(image.data(), image.size()), 0);
  // The size is rounded down to whole frames, 42 / 4 = 10 frames or 40 bytes; the half frame is
  // dropped and the file is still accepted.
  EXPECT_EQ(wav.dataSize, 40u);
}

// The two codes keep a file that cannot be opened (1) apart from one whose content is not Ogg
// Vorbis (2). One reader goes through all three failures, so a failed open must leave it fit for
// another.
TEST(CFileOGG, MissingFileIsOneAndGarbageIsTwo) {
  CFileOGG ogg;
  EXPECT_EQ(ogg.Open("no/such/file.ogg"), 1);
  TempDir dir;
  ASSERT_TRUE(WriteFile(dir.File("bad.ogg"), std::vector<uint8_t>(5000, 0x4F)));
  EXPECT_EQ(ogg.Open(dir.File("bad.ogg").c_str()), 2);
  // A well-formed WAV file is still garbage to this reader: it goes by the content, not by whether
  // the bytes are valid sound of another kind.
  std::vector<uint8_t> wav = WavImage(PatternData(100), 1, 44100, 16);
  EXPECT_EQ(ogg.OpenMemory(wav.data(), wav.size()), 2);
  char b[8];
  EXPECT_EQ(ogg.Read(b, 8, true), 0u) << "a closed reader delivers nothing, even looping";
}

}  // namespace
