#include <SDL.h>

#include "platform/user_folders.h"

namespace plat {
namespace {

// SDL hands out strings the caller frees.
std::string Take(char* text) {
  std::string out = text ? text : "";
  SDL_free(text);
  return out;
}

}  // namespace

std::string ProgramFolder() {
  return Take(SDL_GetBasePath());
}

std::string UserDataFolder(const char* app) {
  return Take(SDL_GetPrefPath(nullptr, app));
}

}  // namespace plat
