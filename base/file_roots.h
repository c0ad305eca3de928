// Where the game's files are. Content names start with "data/" and are found under the
// content root (the folder that holds data/); every other relative name (game.ini,
// profiles.ini, gerr.log) is the player's own and lives in the user folder. Both are the
// working directory until the shell names others (an installed game's tree and the
// per-user folder); absolute names are never changed. Set once at start-up, before any file
// is opened and before the sound thread runs.
#pragma once

#include <string>

// Empty folders mean the working directory.
void SetFileRoots(const std::string& contentRoot, const std::string& userFolder);
const std::string& ContentRoot();
const std::string& UserFolder();
// The name as the file system finds it: "data/..." under the content root, any other
// relative name under the user folder.
std::string ResolveFileName(const char* name);
