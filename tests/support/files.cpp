/*
 * Reads and writes whole files in binary mode, so bytes pass unchanged, and a write replaces
 * earlier contents.
 */
#include "tests/support/files.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace test_files {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// True for directories too, since any successful stat counts.
bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

}  // namespace test_files
