/*
 * Decides which folder supplies the game's content and which one receives the player's files, from
 * the given inputs and a look at the file system. ChooseFileLocations only makes the decision;
 * PrepareUserFolder then takes its result and writes a first game.ini where one is needed. Folders
 * lose their trailing slashes on the way, so that they join and compare alike.
 */
#include "app/file_locations.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>

#include "app/build_settings.h"
#include "platform/user_folders.h"
#include "res/file.h"

namespace {

bool IsFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string Join(const std::string& folder, const std::string& name) {
  // An empty folder adds no slash, so the name stays relative instead of starting at the root.
  if (folder.empty() || folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// Without a trailing '/' (the root folder stays "/").
std::string Trimmed(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

// Both name the same folder (through links, "." or "..").
bool SameFolder(const std::string& a, const std::string& b) {
  char ra[PATH_MAX], rb[PATH_MAX];
  // realpath fails for a path that does not exist; the texts are compared then, so "/a/" and "/a"
  // still match.
  if (!realpath(a.c_str(), ra) || !realpath(b.c_str(), rb)) return Trimmed(a) == Trimmed(b);
  return std::string(ra) == rb;
}

}  // namespace

const char* AppId() {
  return kBuildAppId;
}

const char* DefaultGameIni() {
  return kBuildGameIniDefault;
}

std::string InstalledTreeOfThisProgram() {
  const std::string folder = plat::ProgramFolder();
  if (folder.empty()) return "";
  const std::string tree = Trimmed(Join(folder, kBuildDataFromBinaries));
  // Shown in messages: "/usr/share/teahouse" rather than "/usr/bin/../share/teahouse".
  char resolved[PATH_MAX];
  // A tree that does not exist cannot be resolved and is returned as joined; ChooseFileLocations
  // looks for data/ in it before using it.
  return realpath(tree.c_str(), resolved) ? std::string(resolved) : tree;
}

FileLocations ChooseFileLocations(const LocationInputs& in) {
  FileLocations out;
  const std::string here = Trimmed(in.workingFolder);
  const bool runFromHere = IsFile(Join(here, "game.ini"));
  if (!in.dataOption.empty()) {
    // A relative folder counts from the working folder: "build/release/" given in "/work" becomes
    // "/work/build/release".
    out.contentRoot = Trimmed(in.dataOption[0] == '/' ? in.dataOption : Join(here, in.dataOption));
  } else if (runFromHere && IsDirectory(Join(here, "data"))) {
    out.contentRoot = here;
  } else if (!in.installedTree.empty() && IsDirectory(Join(in.installedTree, "data"))) {
    out.contentRoot = Trimmed(in.installedTree);
  } else {
    out.contentRoot = here;
  }
  out.userFolder = here;
  if (runFromHere || SameFolder(out.contentRoot, here)) return out;
  const std::string perUser = in.perUserFolder ? in.perUserFolder() : std::string();
  if (perUser.empty()) {
    out.note =
        "there is no per-user data folder (is HOME set?); game.ini, profiles.ini and "
        "gerr.log stay in " +
        here;
    return out;
  }
  out.userFolder = Trimmed(perUser);
  out.perUser = true;
  return out;
}

bool PrepareUserFolder(const FileLocations& where, std::string& error) {
  const std::string target = Join(where.userFolder, "game.ini");
  if (!where.perUser || IsFile(target)) return true;
  const std::string defaults = Join(where.contentRoot, "game.ini");
  const FileData installed = FileLoad(defaults.c_str());
  const std::string builtIn = DefaultGameIni();
  // Without an installed file the pointer leads into builtIn, so both sources have to live until
  // the save is done.
  const void* bytes = installed ? static_cast<const void*>(installed.data()) : builtIn.data();
  const size_t size = installed ? installed.size() : builtIn.size();
  // Any result but the full size counts as a failure, a partial write included.
  if (FileSave(target.c_str(), bytes, static_cast<int>(size)) != static_cast<int>(size)) {
    error = "cannot write " + target;
    return false;
  }
  return true;
}
