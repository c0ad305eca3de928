// The game's own mouse cursor: a sprite drawn at the last mouse position plus an offset,
// over the game area where the system cursor is hidden.
#pragma once

#include <cstdint>

struct Sprite;

struct GameCursor {
  int hotX = 0, hotY = 0;
  int16_t mouseX = 0, mouseY = 0;
  Sprite* sprite = nullptr;  // not owned: the resource set holds it
};

// Hides the system cursor and creates the cursor, unless one exists.
void CursorCreate(Sprite* sprite);
// Changes the picture and offset; a null sprite changes nothing.
void CursorSet(Sprite* sprite, int hotX, int hotY);
void CursorMove(int32_t param);
void CursorDraw(int ms);
// Shows the system cursor again and deletes the cursor.
void CursorDestroy();
// The cursor, or null when there is none.
const GameCursor* CursorGet();
