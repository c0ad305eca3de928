// The running game shared by the game screens of one run: the rules' state (what lives
// from level to level survives ResetGameState inside it), the level sets and the board
// area. Each game screen plays the session's current level.
#pragma once

#include "game/state.h"

struct GameSession {
  GameState state;
  LevelSet sets[2];  // arcade, puzzle
  BoardArea area;
  // The seed of every level built; -1: the timer's whole milliseconds, as in play. A fixed
  // seed replays a level draw for draw (tests, level authors).
  int64_t seed = -1;
};

GameSession& Session();
// A fresh session: no game yet, the first level's tutorial still to be seen.
void ResetSession();

// Starts a game: type, difficulty and the player's record for them (brooms included). The
// level sets' tuning and the board area are read here.
void BeginGame(int gameType, int difficulty, const PlayerRecord& record);

// The level set of the session's game type.
const LevelSet& SessionLevelSet();
