// Archive images on any bytes: the record walk, registration, lookups through FileLoad and
// the release of every member again.
#include <cstdlib>
#include <fstream>
#include <string>

#include "fuzz/res/fuzz_setup.h"
#include "res/file.h"
#include "res/pack.h"

TEAHOUSE_FUZZ_SCRATCH_DIR

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResReset();
  PackScan(data, size, PACK_WALK);
  PackScan(data, size, PACK_REGISTER);
  const int count = PackMemberCount();
  if (count > kPackMaxMembers) std::abort();
  for (int i = 0; i < count; ++i) {
    const std::string name = PackMemberName(i);
    FileData found;
    const int n = PackFind(name.c_str(), found);
    if (n < 0 || static_cast<size_t>(n) != found.size()) std::abort();
    if (found.isView() && (found.data() < data || found.data() + found.size() > data + size))
      std::abort();
    PackFind((name + ".zz").c_str(), found);
  }
  PackScan(data, size, PACK_UNREGISTER);
  if (PackMemberCount() != 0) std::abort();

  // The same bytes as an archive file, opened, searched and closed.
  std::ofstream("a.pk", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (PackOpen("a.pk")) {
    for (int i = 0; i < PackMemberCount(); ++i) {
      FileData d = FileLoad(PackMemberName(i));
      if (d.isView() && !PackOwns(d.data())) std::abort();
    }
    PackClose("a.pk");
    if (PackMemberCount() != 0) std::abort();
  }
  return 0;
}
