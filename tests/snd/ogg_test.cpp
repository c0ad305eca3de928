/*
 * Checks the Ogg Vorbis reader on files that each test encodes from a generated sweep into a
 * temporary directory. The codec is lossy, so the samples that went in cannot serve as the
 * expected output; the fixture decodes the whole file once in a single read, and its tests compare
 * partial, looping and repeated reads with slices of that result. Lengths and positions are in
 * bytes of 16-bit PCM, 4 to a stereo frame.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "snd/sound_file.h"
#include "tests/snd/fixtures.h"
#include "tools/assetc/sound/audio_write.h"

using namespace sndtest;

namespace {

// Interleaved sines at half of full scale. Channel c advances 0.01 * (c + 1) radians a frame, so
// the second channel runs twice as fast as the first and the two can be told apart.
std::vector<float> Sweep(size_t frames, int channels) {
  std::vector<float> v(frames * static_cast<size_t>(channels));
  for (size_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      v[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] =
          0.5f * static_cast<float>(std::sin(0.01 * static_cast<double>(i) * (c + 1)));
  return v;
}

// Uses EXPECT because the ASSERT macros return without a value and so need a void function. The
// one read asks for exactly dataSize bytes without looping, so a short delivery shows up here.
std::vector<uint8_t> DecodeAll(const std::string& path) {
  CFileOGG ogg;
  EXPECT_EQ(ogg.Open(path.c_str()), 0);
  std::vector<uint8_t> all(ogg.dataSize);
  EXPECT_EQ(ogg.Read(all.data(), ogg.dataSize, false), ogg.dataSize);
  return all;
}

class OggFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.File("tone.ogg");
    // 20000 frames of 2 channels at 2 bytes a sample decode to the 80000 bytes asserted below. A
    // failed ASSERT in SetUp keeps the test body from running on a bad reference.
    ASSERT_TRUE(assetc::WriteOggVorbis(path_, Sweep(20000, 2), 2, 44100, 0.2f));
    all_ = DecodeAll(path_);
    ASSERT_EQ(all_.size(), 80000u);
  }
  TempDir dir_;
  std::string path_;
  std::vector<uint8_t> all_;
};

TEST(CFileOGGFormat, StereoTenSecondsReportsItsExactLength) {
  TempDir dir;
  std::string path = dir.File("ten.ogg");
  ASSERT_TRUE(assetc::WriteOggVorbis(path, Sweep(441000, 2), 2, 44100, 0.0f));
  CFileOGG ogg;
  ASSERT_EQ(ogg.Open(path.c_str()), 0);
  // 441000 frames * 4 bytes = 1764000, and 44100 * 4 = 176400 bytes a second.
  EXPECT_EQ(ogg.dataSize, 1764000u);
  EXPECT_EQ(ogg.format.formatTag, 1);
  EXPECT_EQ(ogg.format.channels, 2);
  EXPECT_EQ(ogg.format.samplesPerSec, 44100u);
  EXPECT_EQ(ogg.format.avgBytesPerSec, 176400u);
  EXPECT_EQ(ogg.format.blockAlign, 4);
  EXPECT_EQ(ogg.format.bitsPerSample, 16);
}

TEST(CFileOGGFormat, MonoAtAnotherRate) {
  TempDir dir;
  std::string path = dir.File("mono.ogg");
  ASSERT_TRUE(assetc::WriteOggVorbis(path, Sweep(11025, 1), 1, 22050, 0.2f));
  CFileOGG ogg;
  ASSERT_EQ(ogg.Open(path.c_str()), 0);
  EXPECT_EQ(ogg.format.channels, 1);
  EXPECT_EQ(ogg.format.samplesPerSec, 22050u);
  EXPECT_EQ(ogg.format.blockAlign, 2);
  // 11025 frames * 2 bytes. That this equals the sample rate is only because the tone lasts half a
  // second.
  EXPECT_EQ(ogg.dataSize, 22050u);
}

TEST(CFileOGGFormat, LoopingOverAStreamWithoutSamplesGivesSilenceAndReturns) {
  TempDir dir;
  std::string path = dir.File("empty.ogg");
  ASSERT_TRUE(assetc::WriteOggVorbis(path, {}, 2, 44100, 0.2f));
  CFileOGG ogg;
  ASSERT_EQ(ogg.Open(path.c_str()), 0);
  EXPECT_EQ(ogg.dataSize, 0u);
  // The 0xAA fill shows that the zeros checked below were written by Read and were not there
  // before.
  std::vector<uint8_t> buf(4000, 0xAA);
  EXPECT_EQ(ogg.Read(buf.data(), 4000, true), 0u);
  EXPECT_TRUE(std::all_of(buf.begin(), buf.end(), [](uint8_t b) { return b == 0; }));
}

TEST_F(OggFixture, ReadAcrossTheEndWrapsWhenLooping) {
  CFileOGG ogg;
  ASSERT_EQ(ogg.Open(path_.c_str()), 0);
  // Stops 200 bytes, or 50 frames, short of the end, so the next read of 1000 has to cross it.
  std::vector<uint8_t> skip(ogg.dataSize - 200);
  ASSERT_EQ(ogg.Read(skip.data(), static_cast<uint32_t>(skip.size()), true), skip.size());
  std::vector<uint8_t> buf(1000);
  EXPECT_EQ(ogg.Read(buf.data(), 1000, true), 1000u);
  EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + 200, all_.end() - 200)) << "the last 200";
  EXPECT_TRUE(std::equal(buf.begin() + 200, buf.end(), all_.begin())) << "then the first 800";
  // The position counts from the start of the data again after the wrap: 1000 - 200 = 800.
  EXPECT_EQ(ogg.position, 800u);
}

TEST_F(OggFixture, ReadAcrossTheEndZeroFillsWithoutLoop) {
  CFileOGG ogg;
  ASSERT_EQ(ogg.Open(path_.c_str()), 0);
  std::vector<uint8_t> skip(ogg.dataSize - 200);
  ASSERT_EQ(ogg.Read(skip.data(), static_cast<uint32_t>(skip.size()), false), skip.size());
  std::vector<uint8_t> buf(1000, 0xAA);
  // The return value counts decoded bytes only; the 800 bytes of silence after them are not
  // included.
  EXPECT_EQ(ogg.Read(buf.data(), 1000, false), 200u);
  EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + 200, all_.end() - 200));
  EXPECT_TRUE(std::all_of(buf.begin() + 200, buf.end(), [](uint8_t b) { return b == 0; }));
  EXPECT_EQ(ogg.Read(buf.data(), 1000, false), 0u);
}

// The decoder hands out whole sample frames only: a looping read of a length that is not a
// whole number of frames gets silence for the odd bytes, but must not start the stream over
// in the middle of its data.
TEST_F(OggFixture, LoopingReadOfAPartialFrameDoesNotRewind) {
  CFileOGG ogg;
  ASSERT_EQ(ogg.Open(path_.c_str()), 0);
  // 1002 bytes are 250 whole stereo frames and 2 bytes over.
  std::vector<uint8_t> buf(1002, 0xAA);
  EXPECT_EQ(ogg.Read(buf.data(), 1002, true), 1000u);
  EXPECT_EQ(ogg.position, 1000u);
  EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + 1000, all_.begin()));
  EXPECT_EQ(buf[1000], 0);
  EXPECT_EQ(buf[1001], 0);
  std::vector<uint8_t> next(400);
  EXPECT_EQ(ogg.Read(next.data(), 400, true), 400u);
  EXPECT_TRUE(std::equal(next.begin(), next.end(), all_.begin() + 1000)) << "goes on from there";
}

TEST_F(OggFixture, RewindStartsAgainAndReopenClosesFirst) {
  CFileOGG ogg;
  ASSERT_EQ(ogg.Open(path_.c_str()), 0);
  std::vector<uint8_t> a(4000), b(4000);
  ogg.Read(a.data(), 4000, false);
  // Puts the second 4000 bytes in b, so that the match with a below can only come from the read
  // after Rewind.
  ogg.Read(b.data(), 4000, false);
  ogg.Rewind();
  EXPECT_EQ(ogg.position, 0u);
  ogg.Read(b.data(), 4000, false);
  EXPECT_EQ(a, b);
  ASSERT_EQ(ogg.Open(path_.c_str()), 0);  // a second Open on an open reader
  ogg.Read(b.data(), 4000, false);
  EXPECT_EQ(a, b);
}

TEST_F(OggFixture, TruncatedFilesAreRefusedOrEndEarlyButNeverOverrun) {
  std::vector<uint8_t> image;
  {
    std::FILE* f = std::fopen(path_.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // An int, so that EOF stays distinct from a data byte of 0xFF.
    int c;
    while ((c = std::fgetc(f)) != EOF) image.push_back(static_cast<uint8_t>(c));
    std::fclose(f);
  }
  for (size_t cut : {size_t{0}, size_t{20}, size_t{100}, image.size() / 3, image.size() / 2,
                     image.size() - 30}) {
    CFileOGG ogg;
    // Refusing a cut file is a valid outcome; the limits below apply only to those that open.
    if (ogg.OpenMemory(image.data(), cut) != 0) continue;
    EXPECT_LE(ogg.dataSize, 80000u);
    std::vector<uint8_t> buf(8192);
    uint32_t total = 0;
    // 20 * 8192 = 163840 bytes, about twice the full tone, so the reads go on well past any end.
    for (int i = 0; i < 20; ++i) total += ogg.Read(buf.data(), 8192, false);
    EXPECT_LE(total, ogg.dataSize);
    // Looping over a stream that cannot deliver must come back, with silence.
    ogg.Read(buf.data(), 8192, true);
  }
}

}  // namespace
