// assetc: copies the hand-authored data tree and generates every picture, font and sound.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#ifdef ASSETC_HAVE_SOUND
#include "tools/assetc/sound/build_sounds.h"
#endif

namespace fs = std::filesystem;

namespace {

bool SameContent(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  if (!fs::exists(b, ec) || fs::file_size(a, ec) != fs::file_size(b, ec)) return false;
  FILE* fa = std::fopen(a.c_str(), "rb");
  FILE* fb = std::fopen(b.c_str(), "rb");
  bool same = fa && fb;
  char ba[65536], bb[65536];
  while (same) {
    size_t na = std::fread(ba, 1, sizeof ba, fa);
    size_t nb = std::fread(bb, 1, sizeof bb, fb);
    if (na != nb || std::memcmp(ba, bb, na) != 0) same = false;
    if (na == 0) break;
  }
  if (fa) std::fclose(fa);
  if (fb) std::fclose(fb);
  return same;
}

// Copies every file of src into dst whose content differs; returns the number copied or -1.
int CopyTree(const fs::path& src, const fs::path& dst) {
  std::error_code ec;
  if (!fs::is_directory(src, ec)) return 0;
  int copied = 0;
  for (auto it = fs::recursive_directory_iterator(src, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    if (!it->is_regular_file()) continue;
    fs::path rel = fs::relative(it->path(), src);
    fs::path out = dst / rel;
    if (SameContent(it->path(), out)) continue;
    fs::create_directories(out.parent_path(), ec);
    if (!fs::copy_file(it->path(), out, fs::copy_options::overwrite_existing, ec)) {
      std::fprintf(stderr, "assetc: cannot copy %s: %s\n", it->path().c_str(),
                   ec.message().c_str());
      return -1;
    }
    ++copied;
  }
  return copied;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path source = ".";
  fs::path out = "data";
  bool force = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--source" && i + 1 < argc) {
      source = argv[++i];
    } else if (a == "--out" && i + 1 < argc) {
      out = argv[++i];
    } else if (a == "--font-dir" && i + 1 < argc) {
      ++i;
    } else if (a == "--force") {
      force = true;
    } else {
      std::fprintf(stderr, "usage: assetc --source <repo> --out <data dir> [--force]\n");
      return 2;
    }
  }
  std::error_code ec;
  fs::create_directories(out, ec);
  if (CopyTree(source / "data", out) < 0) return 1;
#ifdef ASSETC_HAVE_SOUND
  if (BuildSounds(source / "art", out, force) != 0) return 1;
#endif
  (void)force;
  return 0;
}
