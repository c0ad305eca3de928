// Archives and compressed blobs.
//
// Compressed blob: 8 bytes not examined, 8 bytes of ASCII decimal uncompressed size, then a
// zlib stream. Archive image: one version byte, then member records back to back:
// { u32 little-endian size, NUL-terminated name, one pad byte to an even offset when the
// version is above 1, data }. Members are served straight from the archive's memory image.
#pragma once

#include <cstddef>
#include <cstdint>

#include "res/file.h"

inline constexpr int kPackMaxMembers = 400;
inline constexpr int kPackMaxArchives = 3;
inline constexpr int kPackNameSize = 44;  // member and archive names: 43 characters and NUL
inline constexpr int kBlobHeaderSize = 16;
// Inflated sizes above this are refused: no content file comes near it, and a corrupt
// header must not make us allocate gigabytes.
inline constexpr int kBlobMaxSize = 64 * 1024 * 1024;

// Inflates a compressed blob into a new owned buffer. Returns the inflated size: the size in
// the header, or what a complete stream yields if that is less. 0 (and `data` empty) for a
// blob shorter than its header, a size of 0, a negative size or one above kBlobMaxSize, and
// for a stream that fails to decode (not a zlib stream, corrupt, or ending early): a damaged
// file counts as missing. Every refusal but the empty file is logged, naming `name`.
int PackInflate(const uint8_t* blob, size_t blobSize, FileData& data, const char* name = nullptr);

// Loads the archive file whole and registers its members. False (with a log line) when the
// file is missing, already open, or the table of open archives is full.
bool PackOpen(const char* name);
// Unregisters the archive's members and frees its image; nothing if it is not open.
void PackClose(const char* name);
// The first registered member matching `name` (PackNamesMatch). A member stored with a name
// ending in 'z' is inflated into owned data; any other is a view into the archive image.
// 0 and empty data when there is no such member.
int PackFind(const char* name, FileData& data);

enum PackScanMode : int { PACK_UNREGISTER = 0, PACK_REGISTER = 1, PACK_WALK = 2 };
// Walks the member records of an archive image; returns the number of whole records seen.
// `archive` names the image in log lines.
int PackScan(const uint8_t* image, size_t size, int mode, const char* archive = nullptr);
// True when `p` lies inside the image of an open archive.
bool PackOwns(const void* p);
// Names match ignoring case ('a'-'z' only) when equal, or when one is the other followed by
// exactly ".zz" (lower case, as written).
bool PackNamesMatch(const char* a, const char* b);
// Number of registered members, and the name of one of them (null past the end); for tests
// and diagnostics.
int PackMemberCount();
const char* PackMemberName(int index);
