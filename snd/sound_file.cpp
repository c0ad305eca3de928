#include "snd/sound_file.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "base/file_roots.h"

int CFileSND::Open(const char*) {
  return 1;
}
uint32_t CFileSND::Read(void*, uint32_t, bool) {
  return 0;
}

// ---- SoundSource ----------------------------------------------------------------------

bool SoundSource::OpenFile(const char* fileName) {
  Close();
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(ResolveFileName(fileName).c_str(), "rb"));
  if (!f) return false;
  if (std::fseek(f.get(), 0, SEEK_END) != 0) return false;
  long end = std::ftell(f.get());
  if (end < 0 || std::fseek(f.get(), 0, SEEK_SET) != 0) return false;
  file_ = std::move(f);
  size_ = static_cast<uint64_t>(end);
  pos_ = 0;
  return true;
}

void SoundSource::OpenMemory(const uint8_t* data, size_t size) {
  Close();
  static const uint8_t kEmpty = 0;
  memory_ = data ? data : &kEmpty;
  size_ = data ? size : 0;
  pos_ = 0;
}

void SoundSource::Close() {
  file_.reset();
  memory_ = nullptr;
  size_ = 0;
  pos_ = 0;
}

size_t SoundSource::Read(void* out, size_t bytes) {
  if (!IsOpen() || pos_ >= size_) return 0;
  size_t n = static_cast<size_t>(std::min<uint64_t>(bytes, size_ - pos_));
  if (memory_) {
    std::memcpy(out, memory_ + pos_, n);
  } else {
    n = std::fread(out, 1, n, file_.get());
  }
  pos_ += n;
  return n;
}

bool SoundSource::Seek(uint64_t offset) {
  if (!IsOpen() || offset > size_) return false;
  if (file_ && std::fseek(file_.get(), static_cast<long>(offset), SEEK_SET) != 0) return false;
  pos_ = offset;
  return true;
}

// ---- CFileWAV -------------------------------------------------------------------------

namespace {

uint16_t Le16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// The mixer plays 8- and 16-bit PCM in one or two channels; anything else is refused so that
// a strange file stays silent instead of playing noise.
bool PlayableFormat(const WaveFormat& f) {
  if (f.formatTag != 1) return false;
  if (f.channels < 1 || f.channels > 2) return false;
  if (f.bitsPerSample != 8 && f.bitsPerSample != 16) return false;
  if (f.blockAlign != f.channels * f.bitsPerSample / 8) return false;
  return f.samplesPerSec >= 1000 && f.samplesPerSec <= 192000;
}

}  // namespace

int CFileWAV::Open(const char* fileName) {
  Close(0);
  if (!fileName || !source_.OpenFile(fileName)) return 1;
  return Parse();
}

int CFileWAV::OpenMemory(const uint8_t* data, size_t size) {
  Close(0);
  source_.OpenMemory(data, size);
  return Parse();
}

// Walks the RIFF chunks. Every size is checked against the RIFF chunk and the file, so a
// truncated or mangled file is refused here and never read past its end.
int CFileWAV::Parse() {
  uint8_t head[12];
  if (source_.Read(head, 12) != 12 || std::memcmp(head, "RIFF", 4) != 0 ||
      std::memcmp(head + 8, "WAVE", 4) != 0)
    return Close(1);
  uint64_t riffEnd = 8 + static_cast<uint64_t>(Le32(head + 4));
  if (riffEnd > source_.Size()) return Close(1);

  bool haveFmt = false, haveData = false;
  uint64_t pos = 12;
  while (pos + 8 <= riffEnd && !(haveFmt && haveData)) {
    uint8_t chunk[8];
    if (!source_.Seek(pos) || source_.Read(chunk, 8) != 8) return Close(1);
    uint64_t body = pos + 8;
    uint64_t size = Le32(chunk + 4);
    if (body + size > riffEnd) return Close(1);
    // The first chunk of each kind counts; later ones are skipped like any other chunk.
    if (!haveFmt && std::memcmp(chunk, "fmt ", 4) == 0) {
      uint8_t f[16];
      if (size < 16 || source_.Read(f, 16) != 16) return Close(1);
      format.formatTag = Le16(f);
      format.channels = Le16(f + 2);
      format.samplesPerSec = Le32(f + 4);
      format.avgBytesPerSec = Le32(f + 8);
      format.blockAlign = Le16(f + 12);
      format.bitsPerSample = Le16(f + 14);
      format.extraSize = 0;
      haveFmt = true;
    } else if (!haveData && std::memcmp(chunk, "data", 4) == 0) {
      dataStart_ = body;
      dataSize = static_cast<uint32_t>(size);
      haveData = true;
    }
    pos = body + size + (size & 1);
  }
  if (!haveFmt || !haveData || !PlayableFormat(format)) return Close(1);
  format.avgBytesPerSec = format.samplesPerSec * format.blockAlign;
  dataSize -= dataSize % format.blockAlign;  // no partial sample frame at the end
  Rewind();
  return 0;
}

void CFileWAV::Rewind() {
  position = 0;
  source_.Seek(dataStart_);
}

uint32_t CFileWAV::Read(void* buffer, uint32_t bytes, bool) {
  if (!source_.IsOpen() || position >= dataSize) return 0;
  uint32_t n = std::min(bytes, dataSize - position);
  uint32_t got = static_cast<uint32_t>(source_.Read(buffer, n));
  position += got;
  return got;
}

int CFileWAV::Close(int code) {
  source_.Close();
  return code;
}

// ---- CFileOGG -------------------------------------------------------------------------

namespace {

size_t OggRead(void* ptr, size_t size, size_t nmemb, void* src) {
  if (size == 0) return 0;
  return static_cast<SoundSource*>(src)->Read(ptr, size * nmemb) / size;
}

int OggSeek(void* src, ogg_int64_t offset, int whence) {
  auto* s = static_cast<SoundSource*>(src);
  int64_t base = whence == SEEK_SET   ? 0
                 : whence == SEEK_CUR ? static_cast<int64_t>(s->Tell())
                                      : static_cast<int64_t>(s->Size());
  int64_t target = base + offset;
  if (target < 0) return -1;
  return s->Seek(static_cast<uint64_t>(target)) ? 0 : -1;
}

long OggTell(void* src) {
  return static_cast<long>(static_cast<SoundSource*>(src)->Tell());
}

const ov_callbacks kOggCallbacks = {OggRead, OggSeek, nullptr, OggTell};

// Above this a length cannot be a sound of this game; it also keeps dataSize in 32 bits.
constexpr uint64_t kMaxOggData = 0x7FFFFFFFu;

}  // namespace

CFileOGG::CFileOGG() : vf_(std::make_unique<OggVorbis_File>()) {}

CFileOGG::~CFileOGG() {
  Close(0);
}

int CFileOGG::Open(const char* fileName) {
  Close(1);
  if (!fileName || !source_.OpenFile(fileName)) return 1;
  return Start();
}

int CFileOGG::OpenMemory(const uint8_t* data, size_t size) {
  Close(1);
  source_.OpenMemory(data, size);
  return Start();
}

int CFileOGG::Start() {
  if (ov_open_callbacks(&source_, vf_.get(), nullptr, 0, kOggCallbacks) != 0) {
    source_.Close();  // ov_open_callbacks cleans up its own state on failure
    return 2;
  }
  decoderOpen_ = true;
  vorbis_info* info = ov_info(vf_.get(), 0);
  ogg_int64_t samples = ov_pcm_total(vf_.get(), 0);
  if (!info || info->channels < 1 || info->channels > 2 || info->rate < 1000 ||
      info->rate > 192000 || samples < 0)
    return Close(2);
  uint64_t bytes = static_cast<uint64_t>(samples) * 2 * static_cast<uint64_t>(info->channels);
  if (bytes > kMaxOggData) return Close(2);
  format.formatTag = 1;
  format.channels = static_cast<uint16_t>(info->channels);
  format.samplesPerSec = static_cast<uint32_t>(info->rate);
  format.bitsPerSample = 16;
  format.blockAlign = static_cast<uint16_t>(format.channels * 2);
  format.avgBytesPerSec = format.samplesPerSec * format.blockAlign;
  format.extraSize = 0;
  dataSize = static_cast<uint32_t>(bytes);
  Rewind();
  return 0;
}

void CFileOGG::Rewind() {
  position = 0;
  ended_ = !decoderOpen_ || ov_pcm_seek(vf_.get(), 0) != 0;
}

// Decodes until `bytes` are delivered or the data ends; returns the count delivered.
uint32_t CFileOGG::ReadPass(uint8_t* out, uint32_t bytes) {
  uint32_t n = 0;
  while (n < bytes && position < dataSize && !ended_) {
    uint32_t want = std::min(bytes - n, dataSize - position);
    want = std::min<uint32_t>(want, 1u << 20);
    if (want < format.blockAlign) break;  // the decoder only hands out whole sample frames
    int link = 0;
    long got = ov_read(vf_.get(), reinterpret_cast<char*>(out + n), static_cast<int>(want), 0, 2, 1,
                       &link);
    // A decoder error or an early end of the stream ends the data here.
    if (got <= 0 || link != 0) {
      ended_ = true;
      break;
    }
    n += static_cast<uint32_t>(got);
    position += static_cast<uint32_t>(got);
  }
  return n;
}

uint32_t CFileOGG::Read(void* buffer, uint32_t bytes, bool loop) {
  auto* out = static_cast<uint8_t*>(buffer);
  uint32_t n = decoderOpen_ ? ReadPass(out, bytes) : 0;
  // Looping: start again from the top once the data has ended (not when only a part of a
  // sample frame is left to fill), but stop once a pass after a rewind brings nothing, so an
  // empty or undecodable stream gives silence instead of spinning.
  while (loop && n < bytes && decoderOpen_ && (ended_ || position >= dataSize)) {
    Rewind();
    uint32_t got = ReadPass(out + n, bytes - n);
    if (got == 0) break;
    n += got;
  }
  if (n < bytes) std::memset(out + n, 0, bytes - n);
  return n;
}

int CFileOGG::Close(int code) {
  if (decoderOpen_) ov_clear(vf_.get());
  decoderOpen_ = false;
  ended_ = false;
  source_.Close();
  return code;
}

// ---- CreateReader ---------------------------------------------------------------------

namespace {

bool SameExtension(const char* ext, const char* want) {
  for (; *ext && *want; ++ext, ++want) {
    char c = *ext;
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != *want) return false;
  }
  return *ext == 0 && *want == 0;
}

}  // namespace

std::unique_ptr<CFileSND> CreateReader(const char* fileName) {
  if (!fileName) return nullptr;
  const char* dot = std::strrchr(fileName, '.');
  if (!dot) return nullptr;
  const char* ext = dot + 1;
  if (SameExtension(ext, "WAV")) return std::make_unique<CFileWAV>();
  if (SameExtension(ext, "OGG")) return std::make_unique<CFileOGG>();
  return nullptr;
}
