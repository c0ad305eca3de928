#include "res/pack.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "base/log.h"
#include "res/name.h"
#include "res/state.h"

using res_detail::OpenPack;
using res_detail::PackMember;
using res_detail::State;

namespace {

// The blob header's size field: a decimal integer of at most 8 characters (leading blanks,
// optional sign, digits up to the first other character). -1 when it holds no number or a
// negative one.
long BlobSize(const uint8_t* field) {
  int i = 0;
  while (i < 8 && (field[i] == ' ' || field[i] == '\t')) ++i;
  bool negative = false;
  if (i < 8 && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
  const int digits = i;
  long value = 0;
  while (i < 8 && field[i] >= '0' && field[i] <= '9') value = value * 10 + (field[i++] - '0');
  if (i == digits) return -1;
  return negative && value ? -1 : value;
}

// The two bytes every zlib stream starts with: deflate with a window of at most 32 KB, and
// a check value that makes them a multiple of 31. A gzip file or a bare deflate stream
// fails this.
bool IsZlibHeader(const uint8_t* p, size_t size) {
  return size >= 2 && (p[0] & 0x0F) == 8 && (p[0] >> 4) <= 7 && ((p[0] << 8) | p[1]) % 31 == 0;
}

bool EndsWithZ(const char* name) {
  const size_t n = std::strlen(name);
  return n > 0 && name[n - 1] == 'z';
}

bool InImage(const OpenPack& pack, const uint8_t* p) {
  const uint8_t* base = pack.image.data();
  return !pack.image.empty() && p >= base && p < base + pack.image.size();
}

// A damaged archive can raise these for every record: each kind is logged once with a count.
void Register(const char* archive, const char* name, const uint8_t* data, uint32_t size) {
  auto& members = State().members;
  for (const PackMember& m : members)
    if (PackNamesMatch(m.name, name)) return;  // the first registration wins
  if (std::strlen(name) >= static_cast<size_t>(kPackNameSize)) {
    // The table keeps 43 characters; a cut name would serve the wrong file.
    LogRepeated(archive, "archive member name too long, skipped",
                "WARNING: archive %s: member name too long, skipped: %.64s...\n", archive, name);
    return;
  }
  if (members.size() >= static_cast<size_t>(kPackMaxMembers)) {
    LogRepeated(archive, "archive member table full, skipped",
                "WARNING: archive %s: member table full, skipped: %s\n", archive, name);
    return;
  }
  PackMember m;
  std::memcpy(m.name, name, std::strlen(name) + 1);
  m.size = size;
  m.data = data;
  members.push_back(m);
}

// Removes the first entry of that name, but only when it is this image's: a member that
// another archive registered first must survive the closing of this one.
void Unregister(const char* name, const uint8_t* image, size_t size) {
  auto& members = State().members;
  for (auto it = members.begin(); it != members.end(); ++it) {
    if (PackNamesMatch(it->name, name)) {
      if (it->data >= image && it->data <= image + size) members.erase(it);
      return;
    }
  }
}

}  // namespace

bool PackNamesMatch(const char* a, const char* b) {
  if (!a) a = "";
  if (!b) b = "";
  size_t i = 0;
  while (a[i] &&
         NameFold(static_cast<unsigned char>(a[i])) == NameFold(static_cast<unsigned char>(b[i])))
    ++i;
  if (!a[i] && !b[i]) return true;
  if (!a[i]) return std::strcmp(b + i, ".zz") == 0;
  if (!b[i]) return std::strcmp(a + i, ".zz") == 0;
  return false;
}

int PackInflate(const uint8_t* blob, size_t blobSize, FileData& data, const char* name) {
  data.Reset();
  const char* what = name && *name ? name : "compressed data";
  if (!blob) return 0;
  if (blobSize < static_cast<size_t>(kBlobHeaderSize)) {
    LogPrint("WARNING: %s: compressed file shorter than its header, not loaded\n", what);
    return 0;
  }
  const long want = BlobSize(blob + 8);
  if (want == 0) return 0;  // an empty file, which counts as missing
  if (want < 0) {
    LogPrint("WARNING: %s: compressed file without a size in its header, not loaded\n", what);
    return 0;
  }
  if (want > kBlobMaxSize) {
    LogPrint("WARNING: %s: compressed data claims %ld bytes, refused\n", what, want);
    return 0;
  }
  const uint8_t* stream = blob + kBlobHeaderSize;
  const size_t streamSize = blobSize - kBlobHeaderSize;
  if (!IsZlibHeader(stream, streamSize)) {
    LogPrint("WARNING: %s: not a zlib stream, not loaded\n", what);
    return 0;
  }

  // Inflate in growing steps up to the size in the header, so that a small blob claiming a
  // large size costs only what its stream really yields.
  std::vector<uint8_t> out;
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return 0;
  zs.next_in = const_cast<Bytef*>(stream);
  zs.avail_in = static_cast<uInt>(streamSize);
  size_t cap = std::min<size_t>(static_cast<size_t>(want), 4 * blobSize + 4096);
  int rc = Z_OK;
  for (;;) {
    out.resize(cap);
    zs.next_out = out.data() + zs.total_out;
    zs.avail_out = static_cast<uInt>(cap - zs.total_out);
    rc = inflate(&zs, Z_FINISH);
    if (rc != Z_OK && rc != Z_BUF_ERROR) break;   // the end, or a failure
    if (zs.total_out < cap) break;                // the input ran out
    if (cap == static_cast<size_t>(want)) break;  // limited to the header's size
    cap = std::min<size_t>(static_cast<size_t>(want), cap * 2);
  }
  const size_t got = zs.total_out;
  if (rc == Z_OK || rc == Z_BUF_ERROR) {
    // The header's size is reached (or the input ran out) before the stream's end. One more
    // step tells a stream that goes on past that size, which is only cut to it, from one
    // that is damaged or itself cut short.
    uint8_t probe[256];
    zs.next_out = probe;
    zs.avail_out = sizeof probe;
    const int more = inflate(&zs, Z_FINISH);
    if (more == Z_STREAM_END || zs.total_out > got) {
      rc = Z_STREAM_END;
    } else if (more != Z_OK && more != Z_BUF_ERROR) {
      rc = more;
    }
  }
  inflateEnd(&zs);
  // Bytes that came before a failure are not the file: a damaged file is a missing one, so
  // that nothing is built from half of it (or saved over it).
  if (rc != Z_STREAM_END) {
    if (rc == Z_MEM_ERROR) {
      LogPrint("WARNING: %s: out of memory while inflating, not loaded\n", what);
    } else if (rc == Z_OK || rc == Z_BUF_ERROR) {
      LogPrint("WARNING: %s: compressed data ends early (%zu of %ld bytes), not loaded\n", what,
               got, want);
    } else {
      LogPrint("WARNING: %s: corrupt compressed data, not loaded\n", what);
    }
    return 0;
  }
  if (got == 0) return 0;
  out.resize(got);
  data = FileData::Own(std::move(out));
  return static_cast<int>(got);
}

int PackScan(const uint8_t* image, size_t size, int mode, const char* archive) {
  if (!image || size < 1) return 0;
  if (!archive || !*archive) archive = "(in memory)";
  const int version = image[0];
  size_t pos = 1;
  int records = 0;
  char name[1024];
  while (pos + 4 <= size) {
    const uint32_t n = static_cast<uint32_t>(image[pos]) |
                       (static_cast<uint32_t>(image[pos + 1]) << 8) |
                       (static_cast<uint32_t>(image[pos + 2]) << 16) |
                       (static_cast<uint32_t>(image[pos + 3]) << 24);
    const size_t nameAt = pos + 4;
    const size_t room = std::min<size_t>(1024, size - nameAt);
    const void* nul = std::memchr(image + nameAt, 0, room);
    if (!nul) {
      if (room < 1024) {
        LogPrint("WARNING: archive %s: record name runs past the end of the archive\n", archive);
        break;
      }
      pos += 4;  // no name within 1024 bytes: read on from just after the size field
      continue;
    }
    const size_t nameLen = static_cast<const uint8_t*>(nul) - (image + nameAt);
    for (size_t i = 0; i <= nameLen; ++i) {
      const char c = static_cast<char>(image[nameAt + i]);
      name[i] = c == '\\' ? '/' : c;
    }
    size_t dataAt = nameAt + nameLen + 1;
    if (version > 1 && (dataAt & 1)) ++dataAt;
    if (dataAt > size || n > size - dataAt) {
      LogPrint("WARNING: archive %s: member %.64s runs past the end of the archive\n", archive,
               name);
      break;
    }
    if (mode == PACK_REGISTER) Register(archive, name, image + dataAt, n);
    if (mode == PACK_UNREGISTER) Unregister(name, image, size);
    ++records;
    pos = dataAt + n;
  }
  return records;
}

bool PackOpen(const char* name) {
  auto& packs = State().packs;
  if (!name || !*name) return false;
  if (std::strlen(name) >= static_cast<size_t>(kPackNameSize)) {
    LogPrint("WARNING: archive name too long: %.64s...\n", name);
    return false;
  }
  for (const OpenPack& p : packs) {
    if (PackNamesMatch(p.name, name)) {
      LogPrint("WARNING: archive %s is already open\n", name);
      return false;
    }
  }
  if (packs.size() >= static_cast<size_t>(kPackMaxArchives)) {
    LogPrint("WARNING: too many open archives, %s not opened\n", name);
    return false;
  }
  // The archive itself is always a plain file, never inflated.
  FileHandle f = FileOpen(name, FILE_READ);
  const long size = f ? FileSize(f) : 0;
  if (size <= 0 || size > kFileLoadMax) {
    LogPrint("WARNING: archive %s is missing, empty or too large\n", name);
    return false;
  }
  OpenPack pack;
  pack.image.resize(static_cast<size_t>(size));
  if (FileRead(f, pack.image.data(), static_cast<int>(size)) != size) {
    LogPrint("WARNING: archive %s cannot be read\n", name);
    return false;
  }
  std::memcpy(pack.name, name, std::strlen(name) + 1);
  // The image's bytes never move once it is in the list (vector storage is owned by the
  // entry and moving the entry keeps it), so member pointers stay valid.
  packs.push_back(std::move(pack));
  const OpenPack& added = packs.back();
  PackScan(added.image.data(), added.image.size(), PACK_REGISTER, added.name);
  return true;
}

void PackClose(const char* name) {
  auto& packs = State().packs;
  for (auto it = packs.begin(); it != packs.end(); ++it) {
    if (PackNamesMatch(it->name, name)) {
      PackScan(it->image.data(), it->image.size(), PACK_UNREGISTER, it->name);
      // Anything still pointing into the image (a duplicate name that never unregistered)
      // must not outlive it.
      const uint8_t* base = it->image.data();
      const uint8_t* end = base + it->image.size();
      std::erase_if(State().members,
                    [&](const PackMember& m) { return m.data >= base && m.data <= end; });
      packs.erase(it);
      return;
    }
  }
}

int PackFind(const char* name, FileData& data) {
  data.Reset();
  if (!name || !*name) return 0;
  for (const PackMember& m : State().members) {
    if (!PackNamesMatch(m.name, name)) continue;
    if (m.size == 0) return 0;
    if (EndsWithZ(m.name)) return PackInflate(m.data, m.size, data, m.name);
    data = FileData::View(m.data, m.size);
    return static_cast<int>(m.size);
  }
  return 0;
}

bool PackOwns(const void* p) {
  const auto* b = static_cast<const uint8_t*>(p);
  for (const OpenPack& pack : State().packs)
    if (InImage(pack, b)) return true;
  return false;
}

int PackMemberCount() {
  return static_cast<int>(State().members.size());
}

const char* PackMemberName(int index) {
  const auto& members = State().members;
  if (index < 0 || static_cast<size_t>(index) >= members.size()) return nullptr;
  return members[static_cast<size_t>(index)].name;
}
