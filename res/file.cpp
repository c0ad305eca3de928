#include "res/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/file_roots.h"
#include "base/log.h"
#include "res/pack.h"
#include "res/state.h"

namespace res_detail {
ResState& State() {
  static ResState state;
  return state;
}
}  // namespace res_detail

using res_detail::State;

// ---- FileData -------------------------------------------------------------------------------

FileData FileData::Own(std::vector<uint8_t> bytes) {
  FileData d;
  d.owned_ = std::move(bytes);
  return d;
}

FileData FileData::View(const uint8_t* bytes, size_t size) {
  FileData d;
  if (bytes && size) {
    d.view_ = bytes;
    d.viewSize_ = size;
  }
  return d;
}

FileData::FileData(FileData&& o) noexcept
    : owned_(std::move(o.owned_)), view_(o.view_), viewSize_(o.viewSize_) {
  o.owned_.clear();
  o.view_ = nullptr;
  o.viewSize_ = 0;
}

FileData& FileData::operator=(FileData&& o) noexcept {
  if (this != &o) {
    owned_ = std::move(o.owned_);
    view_ = o.view_;
    viewSize_ = o.viewSize_;
    o.owned_.clear();
    o.view_ = nullptr;
    o.viewSize_ = 0;
  }
  return *this;
}

uint8_t* FileData::mutableData() {
  if (view_) {
    owned_.assign(view_, view_ + viewSize_);
    view_ = nullptr;
    viewSize_ = 0;
  }
  return owned_.data();
}

std::vector<uint8_t> FileData::TakeBytes() {
  if (view_) mutableData();
  std::vector<uint8_t> out = std::move(owned_);
  Reset();
  return out;
}

void FileData::Reset() {
  owned_.clear();
  owned_.shrink_to_fit();
  view_ = nullptr;
  viewSize_ = 0;
}

// ---- Streams --------------------------------------------------------------------------------

FileHandle FileOpen(const char* name, int mode) {
  if (!name || !*name) return nullptr;
  const char* m = mode == FILE_READ ? "rb" : mode == FILE_WRITE ? "wb" : "r+b";
  return FileHandle(std::fopen(ResolveFileName(name).c_str(), m));
}

int FileClose(FileHandle& handle) {
  if (!handle) return 0;
  handle.reset();
  return 1;
}

long FileSize(std::FILE* handle) {
  if (!handle) return 0;
  const long here = std::ftell(handle);
  if (here < 0 || std::fseek(handle, 0, SEEK_END) != 0) return 0;
  const long size = std::ftell(handle);
  std::fseek(handle, here, SEEK_SET);
  return size < 0 ? 0 : size;
}

int FileRead(std::FILE* handle, void* buffer, int count) {
  if (!handle || !buffer || count <= 0) return 0;
  return static_cast<int>(std::fread(buffer, 1, static_cast<size_t>(count), handle));
}

int FileWrite(std::FILE* handle, const void* buffer, int count) {
  if (!handle || !buffer || count <= 0) return 0;
  const size_t n = std::fwrite(buffer, 1, static_cast<size_t>(count), handle);
  std::fflush(handle);
  return static_cast<int>(n);
}

// ---- Whole files ----------------------------------------------------------------------------

static bool EndsWithZ(const char* name) {
  const size_t n = std::strlen(name);
  return n > 0 && name[n - 1] == 'z';
}

int FileLoad(const char* name, FileData& data) {
  data.Reset();
  if (!name || !*name) return 0;
  if (int n = PackFind(name, data); n > 0) return n;
  data.Reset();

  FileHandle f = FileOpen(name, FILE_READ);
  if (!f) return 0;
  const long size = FileSize(f);
  if (size <= 0) return 0;
  if (size > kFileLoadMax) {
    LogPrint("WARNING: %s is too large to load (%ld bytes)\n", name, size);
    return 0;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  const int got = FileRead(f, bytes.data(), static_cast<int>(size));
  FileClose(f);
  if (got <= 0) return 0;
  bytes.resize(static_cast<size_t>(got));
  if (EndsWithZ(name)) return PackInflate(bytes.data(), bytes.size(), data, name);
  data = FileData::Own(std::move(bytes));
  return got;
}

FileData FileLoad(const char* name) {
  FileData d;
  FileLoad(name, d);
  return d;
}

void FileSaveFailForTest(int stage) {
  State().saveFailStage = stage;
}

int FileSave(const char* name, const void* data, int size) {
  if (size < 0) return 0;
  return res_detail::SaveWhole(name, data, static_cast<size_t>(size)) ? size : 0;
}

namespace {

// Creates a temporary file beside `name` that no one else has: a name of this process and
// call, opened with O_EXCL so that an existing file of that name (another save, or one a
// crash left behind) is never shared; such a name is skipped for the next. The file gets
// the permissions a new file would get (the umask applies). -1 when none can be created.
int CreateTemporary(const std::string& name, std::string& temp) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = name + "." + std::to_string(getpid()) + "-" + std::to_string(counter++) + ".tmp~";
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

bool WriteAll(int fd, const uint8_t* p, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool res_detail::SaveWhole(const char* fileName, const void* data, size_t size) {
  if (!fileName || !*fileName || (size > 0 && !data)) return false;
  const std::string path = ResolveFileName(fileName);
  const char* name = path.c_str();
  const int fail = State().saveFailStage;
  State().saveFailStage = 0;

  // The temporary file lives beside the target so that the rename stays on one file system
  // and is atomic; its name is this save's own, so two saves of one file at once (two
  // running games, say) each write a whole file of their own, and the rename installs one
  // of them whole.
  std::string temp;
  const int fd = CreateTemporary(name, temp);
  if (fd < 0) {
    LogPrint("WARNING: cannot write %s\n", name);
    return false;
  }
  // The new file keeps the permissions of the one it replaces.
  struct stat old {};
  if (stat(name, &old) == 0) fchmod(fd, old.st_mode & 07777);
  const auto* bytes = static_cast<const uint8_t*>(data);
  bool ok = WriteAll(fd, bytes, fail == 1 ? size / 2 : size) && fail != 1;
  ok = ok && fail != 2 && fsync(fd) == 0;
  ok = (close(fd) == 0) && ok;
  ok = ok && fail != 3 && std::rename(temp.c_str(), name) == 0;
  if (!ok) {
    std::remove(temp.c_str());
    LogPrint("WARNING: cannot write %s\n", name);
    return false;
  }
  return true;
}

void ResReset() {
  while (!State().packs.empty()) PackClose(State().packs.front().name);
  // Every field back to its first value, the shared result buffers included: a text returned
  // before the reset must not survive it.
  State() = res_detail::ResState{};
}
