// The folders the desktop gives a program: its own (where the executable is) and the
// per-user folder where it keeps settings and saved games. Neither needs a display or an
// initialised backend, so headless runs find them too. Built in teahouse_platform_sdl.
#pragma once

#include <string>

namespace plat {

// The folder holding the running executable, ending in '/'; empty when it cannot be told.
std::string ProgramFolder();
// The per-user data folder of the program `app` ($XDG_DATA_HOME/app/ or
// ~/.local/share/app/ on Linux), created when missing, ending in '/'. Empty when there is
// none (no home folder, or it cannot be created).
std::string UserDataFolder(const char* app);

}  // namespace plat
