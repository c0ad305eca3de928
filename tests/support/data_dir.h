// A working folder of a test's own whose data/ is the build's generated data tree, as the
// game finds it beside its executable; the previous folder comes back at the end.
#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

class DataTreeFolder {
 public:
  // `prefix` names the folder under the temporary directory, with the process id and
  // the running test's name (CTest runs cases in parallel).
  DataTreeFolder(const std::string& prefix, const std::filesystem::path& buildDir);
  ~DataTreeFolder();
  DataTreeFolder(const DataTreeFolder&) = delete;
  DataTreeFolder& operator=(const DataTreeFolder&) = delete;

  const std::filesystem::path& Path() const { return dir_; }

 private:
  std::filesystem::path old_, dir_;
};

}  // namespace testsupport
