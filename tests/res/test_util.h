// Shared helpers for the resource tests: a fresh scratch directory per test, entered as the
// working directory, and whole-file helpers that bypass the code under test.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "base/log.h"
#include "res/file.h"

class ScratchDir : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ =
        std::filesystem::temp_directory_path() / ("teahouse_res_" + std::to_string(getpid()) + "_" +
                                                  info->test_suite_name() + "_" + info->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
    ResReset();
    LogReset();
  }
  void TearDown() override {
    ResReset();
    LogReset();
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }

  static void Write(const std::string& name, const std::string& bytes) {
    std::filesystem::path p(name);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    std::ofstream(name, std::ios::binary) << bytes;
  }
  static std::string Read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static bool Exists(const std::string& name) { return std::filesystem::exists(name); }
  // What was logged since the last call (or the start of the test), without the log's two
  // header lines; the log is closed and removed.
  static std::string Logged() {
    LogReset();
    std::string text = Read("gerr.log");
    std::remove("gerr.log");
    for (int i = 0; i < 2; ++i) {
      const size_t nl = text.find('\n');
      text = nl == std::string::npos ? "" : text.substr(nl + 1);
    }
    return text;
  }

  std::filesystem::path old_, dir_;
};

// A compressed blob: 8 bytes of anything, the size field, the zlib stream.
inline std::string Blob(const std::string& plain, const char* sizeField = nullptr) {
  uLongf n = compressBound(plain.size());
  std::string z(n, '\0');
  compress(reinterpret_cast<Bytef*>(z.data()), &n, reinterpret_cast<const Bytef*>(plain.data()),
           plain.size());
  z.resize(n);
  char field[9] = {};
  std::snprintf(field, sizeof field, "%zu", plain.size());
  const char* f = sizeField ? sizeField : field;
  std::string head = "TEAHOUSE" + std::string(f, strnlen(f, 8));
  head.resize(16, '\0');
  return head + z;
}
