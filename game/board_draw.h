// Drawing the board of the game screen: the frame and cell backgrounds (faded in at the
// level's start, then baked into the background), the pieces with their bonus pictures,
// locks and trash, the cursor and selection frames, the tip, the removal flashes and the
// broom pictures. Everything is read from the rules' state; nothing here changes it.
#pragma once

#include <cstdint>

struct GameState;
struct GameResources;
class Board;
struct Sprite;

// The colour word of a picture drawn at opacity `alpha` (above 255 counts as 255).
inline uint32_t OpacityColor(int alpha) {
  const uint32_t a = alpha > 255 ? 255u : (alpha < 0 ? 0u : uint32_t(alpha));
  return (a << 24) | 0x00FFFFFFu;
}

// The cell's background picture by kind (broken, double, otherwise normal).
Sprite* CellBackground(const GameResources& r, int kind);

// The frame pieces around every playable cell, each at its cell's fade-in opacity.
void DrawBoardFrame(const Board& board, const GameResources& r);
void DrawFadingBoard(const Board& board, const GameResources& r);
void DrawCellBackgrounds(const Board& board, const GameResources& r);
void DrawPieces(const GameState& g, const GameResources& r);
// The keyboard cursor's frame, the selection frame and, while a broom sweeps, the broom at
// its target. Returns true when the pointer must show its normal picture (the broom is busy
// on the board, not in the hand).
bool DrawCursor(const GameState& g, const GameResources& r);
void DrawTip(const GameState& g, const GameResources& r);
void DrawRemovalFlashes(const GameState& g, const GameResources& r);
void DrawBroomEarned(const GameState& g, const GameResources& r);
