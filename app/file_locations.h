// Where a run finds the game's content (the folder that holds data/) and where it keeps the
// player's own files (game.ini, profiles.ini and gerr.log).
//
// The content, first found wins:
//   1. the folder named by --data DIR;
//   2. the working folder, when it holds game.ini and data/ (./play's run/, a build tree,
//      the tests);
//   3. the installed tree beside the program (<prefix>/share/teahouse for <prefix>/bin),
//      when it holds data/;
//   4. the working folder (which then says, in one clear error, that the data is missing).
// The player's files:
//   1. the working folder, when it holds game.ini, or when the content is the working
//      folder's own (a run from a folder keeps everything in that folder, as it always did);
//   2. otherwise the per-user data folder ($XDG_DATA_HOME/<app id>/, by default
//      ~/.local/share/<app id>/): an installed game writes nothing where it is started. Its
//      first start gives it a game.ini copied from the content's defaults;
//   3. the working folder when there is no per-user folder (no home folder), with a note.
#pragma once

#include <functional>
#include <string>

// The game's desktop id (set in the build, dist/): its per-user folder, its desktop entry,
// its metainfo and its icon are named so.
const char* AppId();

struct LocationInputs {
  std::string dataOption;     // --data DIR as given (empty: none)
  std::string workingFolder;  // absolute
  std::string installedTree;  // where an installed game's tree would be (empty: not known)
  // The per-user data folder, created when missing; empty when there is none.
  std::function<std::string()> perUserFolder;
};

struct FileLocations {
  std::string contentRoot;  // absolute: the folder that holds data/
  std::string userFolder;   // absolute: the folder of game.ini, profiles.ini, gerr.log
  bool perUser = false;     // userFolder is the per-user data folder
  std::string note;         // something the player should be told on stderr (or empty)
};

FileLocations ChooseFileLocations(const LocationInputs& in);

// A per-user folder without game.ini gets one: the content's game.ini (the installed
// defaults), or the built-in defaults when the content has none. An existing game.ini is
// never touched. False, with `error` set, when it cannot be written.
bool PrepareUserFolder(const FileLocations& where, std::string& error);

// The game.ini a fresh game starts with (app/game.ini.default).
const char* DefaultGameIni();

// Where this program's installed tree would be: its own folder and the path from the
// installed binaries to the installed data. Empty when the program's folder is not known.
std::string InstalledTreeOfThisProgram();
