/*
 * Keeps the two root folders in unguarded globals and builds paths by plain string joining,
 * without touching the disk.
 */
#include "base/file_roots.h"

#include <cstring>

namespace {

std::string g_contentRoot;
std::string g_userFolder;

std::string Join(const std::string& folder, const char* name) {
  if (folder.empty()) return name;
  std::string out = folder;
  // Both "/g" and "/g/" turn "a.ini" into "/g/a.ini".
  if (out.back() != '/') out += '/';
  return out + name;
}

}  // namespace

void SetFileRoots(const std::string& contentRoot, const std::string& userFolder) {
  g_contentRoot = contentRoot;
  g_userFolder = userFolder;
}

const std::string& ContentRoot() {
  return g_contentRoot;
}
const std::string& UserFolder() {
  return g_userFolder;
}

std::string ResolveFileName(const char* name) {
  if (!name || !*name || name[0] == '/') return name ? name : "";
  // The slash and lower case must match: "data" alone or "Data/x" goes under the user folder.
  const bool content = std::strncmp(name, "data/", 5) == 0;
  return Join(content ? g_contentRoot : g_userFolder, name);
}
