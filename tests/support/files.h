// Whole files for tests: read, written and looked for by path.
#pragma once

#include <string>

namespace test_files {

// The file's bytes; empty when it cannot be read.
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& text);
bool Exists(const std::string& path);

}  // namespace test_files
