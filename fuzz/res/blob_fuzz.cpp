// Compressed blobs on any bytes.
#include <cstdlib>

#include "fuzz/res/fuzz_setup.h"
#include "res/file.h"
#include "res/pack.h"

TEAHOUSE_FUZZ_SCRATCH_DIR

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FileData out;
  const int n = PackInflate(data, size, out);
  // The count must match the output's size and stay within 0 to kBlobMaxSize; a negative result
  // aborts too.
  if (n < 0 || n > kBlobMaxSize || static_cast<size_t>(n) != out.size()) std::abort();
  return 0;
}
