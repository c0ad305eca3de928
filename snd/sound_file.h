// Sound file readers: RIFF WAVE (PCM) and Ogg Vorbis, each turning a file into a stream of
// PCM bytes in the format it reports. Sound files are opened straight from the file system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

// The PCM format of a reader's data, laid out like a WAVE "fmt " record.
struct WaveFormat {
  uint16_t formatTag = 0;  // 1 = PCM
  uint16_t channels = 0;
  uint32_t samplesPerSec = 0;
  uint32_t avgBytesPerSec = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;
  uint16_t extraSize = 0;
};

class CFileSND {
 public:
  virtual ~CFileSND() = default;
  // 0 on success, nonzero on failure.
  virtual int Open(const char* fileName);
  // Back to the first data byte.
  virtual void Rewind() {}
  // Delivers up to `bytes` bytes of PCM data; returns the count of real data delivered.
  virtual uint32_t Read(void* buffer, uint32_t bytes, bool loop);
  // Releases the file and returns `code`.
  virtual int Close(int code) { return code; }

  WaveFormat format;
  uint32_t dataSize = 0;  // total bytes of PCM data
  uint32_t position = 0;  // bytes delivered since the last rewind
};

// Where a reader takes its bytes from: a file on disk or a caller's memory block.
class SoundSource {
 public:
  bool OpenFile(const char* fileName);
  void OpenMemory(const uint8_t* data, size_t size);
  void Close();
  bool IsOpen() const { return file_ || memory_ != nullptr; }
  size_t Read(void* out, size_t bytes);
  bool Seek(uint64_t offset);
  uint64_t Tell() const { return pos_; }
  uint64_t Size() const { return size_; }

 private:
  struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, FileCloser> file_;
  const uint8_t* memory_ = nullptr;
  uint64_t size_ = 0;
  uint64_t pos_ = 0;
};

class CFileWAV : public CFileSND {
 public:
  ~CFileWAV() override { Close(0); }
  int Open(const char* fileName) override;
  // Parses a WAVE file held in memory (the block must outlive the reader).
  int OpenMemory(const uint8_t* data, size_t size);
  void Rewind() override;
  uint32_t Read(void* buffer, uint32_t bytes, bool loop) override;
  int Close(int code) override;

 private:
  int Parse();
  SoundSource source_;
  uint64_t dataStart_ = 0;
};

struct OggVorbis_File;

class CFileOGG : public CFileSND {
 public:
  CFileOGG();
  ~CFileOGG() override;
  int Open(const char* fileName) override;
  // Decodes an Ogg Vorbis stream held in memory (the block must outlive the reader).
  int OpenMemory(const uint8_t* data, size_t size);
  void Rewind() override;
  uint32_t Read(void* buffer, uint32_t bytes, bool loop) override;
  int Close(int code) override;

 private:
  int Start();
  uint32_t ReadPass(uint8_t* out, uint32_t bytes);
  SoundSource source_;
  std::unique_ptr<OggVorbis_File> vf_;
  bool decoderOpen_ = false;
  bool ended_ = false;  // the decoder failed or ran dry before dataSize
};

// The reader for a file name's extension ("wav" or "ogg", any case), or none.
std::unique_ptr<CFileSND> CreateReader(const char* fileName);
