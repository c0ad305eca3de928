// The layer order of the source tree, as rules over its #include lines.
//
// Layers, lowest first: platform <- base <- res <- gfx/snd <- ui <- game <- content <- menus
// <- app. A file may include headers of its own folder and of the layers below it; gfx and
// snd sit side by side and do not include each other. Besides:
// - platform/ (and its tests) includes nothing of the layers above but base/codes.h, a
//   header with no dependencies (the window-message and key codes the backends produce);
// - the rules library: a game/ file that teahouse_rules compiles, or that one of those
//   files includes (directly or through other game/ headers), includes only base/, res/ and
//   other rules files of game/; the game screen's files in game/ may use ui/, gfx/ and snd/;
// - tools/sim/ (the level simulator) keeps to the rules library, plus tools/;
// - tests/<layer>/ includes its layer and what lies below it, plus tests/ and tools/; every
//   other file of tests/, tools/, bench/ and fuzz/ includes anything but app/;
// - only platform/ and tests/platform/ include SDL headers (and the bare SDL program the
//   start-up benchmark measures the game against, bench/app/bare_window.cpp). tests/layers/
//   holds a probe that breaks that rule on purpose and is not checked.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace layers {

// One line per include that breaks the order: `file:line: includes "x/y.h": why`, files as
// paths relative to root with '/' separators, in path order. rulesSources are the sources of
// teahouse_rules relative to root/game.
std::vector<std::string> CheckIncludes(const std::filesystem::path& root,
                                       const std::vector<std::string>& rulesSources);

}  // namespace layers
