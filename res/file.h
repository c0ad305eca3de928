// Whole-file access. Every content file is read whole with FileLoad, which serves members of
// open archives first (res/pack.h), then plain files, and inflates compressed data (names
// ending in 'z'). Files are written whole, and atomically, with FileSave.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <vector>

// The bytes of a loaded file. Either it owns them (a plain file, an inflated blob) or it is
// a view into the memory image of an open archive; destroying it frees owned bytes and
// leaves archive memory alone, so callers never need to know where the data came from.
// A view stays valid only while its archive is open. Not NUL-terminated.
class FileData {
 public:
  FileData() = default;
  static FileData Own(std::vector<uint8_t> bytes);
  static FileData View(const uint8_t* bytes, size_t size);

  FileData(FileData&&) noexcept;
  FileData& operator=(FileData&&) noexcept;
  FileData(const FileData&) = delete;
  FileData& operator=(const FileData&) = delete;
  ~FileData() = default;

  const uint8_t* data() const { return view_ ? view_ : owned_.data(); }
  size_t size() const { return view_ ? viewSize_ : owned_.size(); }
  bool empty() const { return size() == 0; }
  explicit operator bool() const { return !empty(); }
  std::span<const uint8_t> bytes() const { return {data(), size()}; }
  bool isView() const { return view_ != nullptr; }

  // Writable bytes; a view is copied first, so an archive image is never written to.
  uint8_t* mutableData();
  // Takes the bytes out as an owned vector (copying a view); leaves this empty.
  std::vector<uint8_t> TakeBytes();
  void Reset();

 private:
  std::vector<uint8_t> owned_;
  const uint8_t* view_ = nullptr;
  size_t viewSize_ = 0;
};

// Loads a whole file: an archive member of that name first, else the plain file. Returns the
// size and sets `data`; 0 with `data` empty when nothing was found (a zero-length file counts
// as missing). A plain file whose name ends in 'z' is a compressed blob and is inflated.
int FileLoad(const char* name, FileData& data);
FileData FileLoad(const char* name);

// Writes a whole file and returns the number of bytes written, 0 on failure. The file is
// replaced atomically: the bytes go to a temporary file beside it, which is flushed to disk
// and renamed over the old one, so a failed save always leaves the old file as it was.
int FileSave(const char* name, const void* data, int size);

// ---- Streams ------------------------------------------------------------------------------
// Thin wrappers over buffered streams for the few callers that stream. Bytes are read and
// written without line-end translation.
struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

enum FileMode : int { FILE_READ = 1, FILE_WRITE = 2, FILE_UPDATE = 3 };

// Mode 1 "rb", 2 "wb" (truncating), any other "r+b". Null for a null or empty name or when
// the open fails.
FileHandle FileOpen(const char* name, int mode);
// 1, or 0 for a null handle. The handle is empty afterwards.
int FileClose(FileHandle& handle);
// Bytes from the start to the end; the position is kept. 0 for a null handle.
long FileSize(std::FILE* handle);
inline long FileSize(const FileHandle& h) {
  return FileSize(h.get());
}
// Bytes read; 0 if any argument is null or zero.
int FileRead(std::FILE* handle, void* buffer, int count);
inline int FileRead(const FileHandle& h, void* buffer, int count) {
  return FileRead(h.get(), buffer, count);
}
// Bytes written; 0 if any argument is null or zero. Every write is flushed at once.
int FileWrite(std::FILE* handle, const void* buffer, int count);
inline int FileWrite(const FileHandle& h, const void* buffer, int count) {
  return FileWrite(h.get(), buffer, count);
}

// Largest plain file FileLoad reads (a content file is never near this).
inline constexpr long kFileLoadMax = 256L * 1024 * 1024;

// ---- Layer state ----------------------------------------------------------------------
// Closes every archive, drops the INI cache and clears the test hooks: a clean start.
void ResReset();

// Test hook: makes the next FileSave fail at the given stage, as a full disk or a crash
// would (1 while writing, 2 while flushing, 3 at the rename). 0 turns it off.
void FileSaveFailForTest(int stage);
