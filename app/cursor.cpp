/*
 * Keeps at most one cursor object: before CursorCreate makes it, and again after CursorDestroy,
 * the calls to set, move or draw it do nothing.
 */
#include "app/cursor.h"

#include <memory>

#include "app/input.h"
#include "gfx/draw.h"

namespace {
std::unique_ptr<GameCursor> g_cursor;
}

void CursorCreate(Sprite* sprite) {
  if (g_cursor) return;
  ShowSystemCursor(0);
  g_cursor = std::make_unique<GameCursor>();
  g_cursor->sprite = sprite;
}

void CursorSet(Sprite* sprite, int hotX, int hotY) {
  if (!g_cursor || !sprite) return;
  g_cursor->hotX = hotX;
  g_cursor->hotY = hotY;
  g_cursor->sprite = sprite;
}

void CursorMove(int32_t param) {
  if (!g_cursor) return;
  // The low 16 bits are x and the high 16 bits y, both signed: 0xFFFF0005 gives x 5 and y -1.
  g_cursor->mouseX = static_cast<int16_t>(static_cast<uint32_t>(param) & 0xFFFF);
  g_cursor->mouseY = static_cast<int16_t>(static_cast<uint32_t>(param) >> 16);
}

void CursorDraw(int) {
  if (!g_cursor || !g_cursor->sprite) return;
  grDraw(g_cursor->mouseX + g_cursor->hotX, g_cursor->mouseY + g_cursor->hotY, g_cursor->sprite, 0);
}

void CursorDestroy() {
  if (!g_cursor) return;
  ShowSystemCursor(1);
  g_cursor.reset();
}

const GameCursor* CursorGet() {
  return g_cursor.get();
}
