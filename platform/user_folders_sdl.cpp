#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/user_folders.h"

namespace plat {
namespace {

// SDL hands out strings the caller frees.
std::string Take(char* text) {
  std::string out = text ? text : "";
  SDL_free(text);
  return out;
}

// ~/.local/share/app/, created (owner only) when missing; empty without a home folder.
std::string DefaultDataFolder(const char* app) {
  const char* home = std::getenv("HOME");
  if (!home || home[0] != '/') return "";
  const std::filesystem::path folder = std::filesystem::path(home) / ".local" / "share" / app;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error || !std::filesystem::is_directory(folder, error)) return "";
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
  return folder.string() + "/";
}

}  // namespace

std::string ProgramFolder() {
  return Take(SDL_GetBasePath());
}

std::string UserDataFolder(const char* app) {
  // A desktop sets XDG_DATA_HOME to an absolute folder; set but empty or relative it is to
  // be ignored as if unset. SDL would take it as it stands and put the player's files at
  // the root of the file system or wherever the game was started.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] != '/') return DefaultDataFolder(app);
  return Take(SDL_GetPrefPath(nullptr, app));
}

}  // namespace plat
