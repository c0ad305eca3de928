// Starting straight into a level (--level): a first screen that waits for the end of
// start-up, begins a game with a fresh player that is never saved, and gives its place to
// the game screen.
#pragma once

#include <memory>

class UIWnd;

std::unique_ptr<UIWnd> MakeLevelStartScreen(int level, int gameType, int difficulty);
