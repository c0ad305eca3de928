// assetc-sound: builds only the sounds, for working on them alone.
//   assetc-sound <art dir> <out data dir> [--force]
#include <cstdio>
#include <cstring>

#include "tools/assetc/sound/build_sounds.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: assetc-sound <art dir> <out data dir> [--force]\n");
    return 2;
  }
  bool force = argc > 3 && std::strcmp(argv[3], "--force") == 0;
  return BuildSounds(argv[1], argv[2], force);
}
