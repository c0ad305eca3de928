/*
 * Paints the board from the game state, one layer per function, looking each picture up in the
 * resources. Backgrounds, frame, cursor, selection, tip, flashes and broom sit at a cell's home
 * position, while pieces follow the cell's own x and y and so show falling, swapping and shaking.
 * During the fade-in DrawFadingBoard applies each cell's opacity; DrawCellBackgrounds paints the
 * same backgrounds without it. Within a function the later draw covers the earlier one, so the
 * order of calls matters.
 */
#include "game/board_draw.h"

#include "content/resources.h"
#include "game/state.h"
#include "gfx/draw.h"
#include "gfx/sprite.h"

namespace {

// The whole picture at (x, y) in `mode` at opacity `alpha`.
void DrawFaded(uint32_t mode, int x, int y, Sprite* sprite, int alpha, int frame = 0) {
  // The size is read from the sprite just below, so a null one has to be turned away here.
  if (!sprite || !sprite->hasPixels()) return;
  grDraw(mode, x, y, sprite->width, sprite->height, sprite, 0, 0, sprite->width, sprite->height,
         OpacityColor(alpha), frame);
}

// Positions off the board count as not playable, so a run is closed at the board's edge just as it
// is at a hole. OnBoard must come first because it guards the cell lookup.
bool PlayableAt(const Board& board, int column, int row) {
  return OnBoard(column, row) && IsPlayable(board.CellAt(column, row));
}

}  // namespace

// Any kind other than broken or double gets the normal picture, so callers filter out unplayable
// cells first. The resources keep ownership of the sprite.
Sprite* CellBackground(const GameResources& r, int kind) {
  if (kind == CELL_BROKEN) return r.cellBroken.get();
  if (kind == CELL_DOUBLE) return r.cellDouble.get();
  return r.cellNormal.get();
}

void DrawBoardFrame(const Board& board, const GameResources& r) {
  constexpr uint32_t mode = DRAW_ALPHA_OPACITY;
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      if (!IsPlayable(board.CellAt(column, row))) continue;
      const Point h = board.HomePosition(column, row);
      const int a = board.cellAlpha[CellIndex(column, row)];
      // For a home of (100, 200) the top strip starts at (99, 196), the bottom at (99, 237), the
      // left at (97, 199) and the right at (137, 199).
      DrawFaded(mode, h.x - 1, h.y - 4, r.edgeTop.get(), a);
      DrawFaded(mode, h.x - 1, h.y + 37, r.edgeBottom.get(), a);
      DrawFaded(mode, h.x - 3, h.y - 1, r.edgeLeft.get(), a);
      DrawFaded(mode, h.x + 37, h.y - 1, r.edgeRight.get(), a);
      // The last cell of a run closes the frame toward its open side.
      if (!PlayableAt(board, column + 1, row)) {
        // The closing strips repeat the ordinary ones 34 pixels further right. With columns 2 to 4
        // playable, just column 4 draws them.
        DrawFaded(mode, h.x + 33, h.y - 4, r.edgeTop.get(), a);
        DrawFaded(mode, h.x + 33, h.y + 37, r.edgeBottom.get(), a);
      }
      // The same closing for a vertical run: its lowest cell repeats the side strips 34 pixels
      // further down.
      if (!PlayableAt(board, column, row + 1)) {
        DrawFaded(mode, h.x - 3, h.y + 33, r.edgeLeft.get(), a);
        DrawFaded(mode, h.x + 37, h.y + 33, r.edgeRight.get(), a);
      }
    }
  }
}

// The frame goes first, so a background covers it wherever the two overlap.
void DrawFadingBoard(const Board& board, const GameResources& r) {
  DrawBoardFrame(board, r);
  for (int i = 0; i < kCells; ++i) {
    const Cell& cell = board.Cells()[i];
    if (!IsPlayable(cell)) continue;
    Sprite* sprite = CellBackground(r, cell.kind);
    if (!sprite || !sprite->hasPixels()) continue;
    // Cells are stored row by row, so the remainder gives the column and the quotient the row.
    const Point h = board.HomePosition(i % kColumns, i / kColumns);
    const uint32_t mode = cell.kind == CELL_BROKEN ? DRAW_SURFACE_ALPHA_OPACITY : DRAW_OPACITY;
    // The picture is cropped to 37 pixels, not scaled: a 40 pixel wide sprite loses its last 3
    // columns, and a smaller one keeps its size.
    const int w = sprite->width < 37 ? sprite->width : 37;
    const int hh = sprite->height < 37 ? sprite->height : 37;
    grDraw(mode, h.x, h.y, w, hh, sprite, 0, 0, w, hh, OpacityColor(board.cellAlpha[i]), 0);
  }
}

void DrawCellBackgrounds(const Board& board, const GameResources& r) {
  for (int i = 0; i < kCells; ++i) {
    const Cell& cell = board.Cells()[i];
    if (!IsPlayable(cell)) continue;
    const Point h = board.HomePosition(i % kColumns, i / kColumns);
    grDraw(h.x, h.y, CellBackground(r, cell.kind), 0);
  }
}

void DrawPieces(const GameState& g, const GameResources& r) {
  const Board& board = g.board;
  const int clock = board.animClock;
  for (int i = 0; i < kCells; ++i) {
    const Cell& cell = board.Cells()[i];
    if (cell.kind == CELL_HOLE) continue;
    // Pieces waiting in spawn cells stay hidden. Trash has no piece, so it must be drawn here,
    // before the cell is skipped.
    if (cell.kind == CELL_SPAWN || cell.piece == PIECE_NONE) {
      if (cell.piece == PIECE_NONE && cell.bonus == BONUS_TRASH)
        grDraw(cell.x + 5, cell.y + 6, r.trash.get(), clock);
      continue;
    }
    const int alpha = board.cellAlpha[i];
    // A piece number above kPieceKinds would index past the known pictures, so it becomes null.
    Sprite* piece = cell.piece <= kPieceKinds ? r.piece[cell.piece] : nullptr;
    switch (cell.bonus) {
      // Of these cases just the plain piece takes the cell's opacity; pieces with a bonus are
      // drawn without it.
      case BONUS_NONE:
        DrawFaded(DRAW_SURFACE_ALPHA_OPACITY, cell.x - 4, cell.y - 4, piece, alpha);
        break;
      case BONUS_MULTICOLOR:
        // The rainbow stands for every kind: its own kind is not shown.
        grDraw(cell.x + 7, cell.y + 5, r.bonusMulticolor.get(), 0);
        break;
      case BONUS_RANDOM:
        // The animated picture goes down first so that the piece stays visible on top of it.
        grDraw(DRAW_ADD, cell.x - 8, cell.y - 11, r.bonusRandom.get(), clock);
        grDraw(cell.x - 4, cell.y - 4, piece, 0);
        break;
      case BONUS_TRASH:
        break;
      default:
        grDraw(cell.x - 4, cell.y - 4, piece, 0);
        grDraw(cell.x + 5, cell.y + 5, BonusPicture(cell.bonus, cell.piece, g.gameType), 0);
        break;
    }
    // Locks come after the switch so that they lie over both piece and bonus picture.
    if (cell.lock == 1)
      DrawFaded(DRAW_SURFACE_ALPHA_OPACITY, cell.x + 11, cell.y + 9, r.lock.get(), alpha);
    if (cell.lock == 2)
      DrawFaded(DRAW_SURFACE_ALPHA_OPACITY, cell.x + 9, cell.y + 9, r.lock2.get(), alpha);
  }
}

bool DrawCursor(const GameState& g, const GameResources& r) {
  const Board& board = g.board;
  if (g.cursor.IsSet() && OnBoard(g.cursor.column, g.cursor.row) && r.boardCursor.get()) {
    const Point h = board.HomePosition(g.cursor.column, g.cursor.row);
    Sprite* frame = r.boardCursor.get();
    const int w = frame->width < 50 ? frame->width : 50;
    const int hh = frame->height < 48 ? frame->height : 48;
    // PlayStep turns the pulse around at 100 and 355. OpacityColor caps it at 255, so the frame
    // stays fully opaque through the top of each swing.
    grDraw(DRAW_ALPHA_OPACITY, h.x - 6, h.y - 6, w, hh, frame, 0, 0, w, hh,
           OpacityColor(g.cursorPulse), board.animClock);
  }
  if (g.hasSelection && OnBoard(g.selected.column, g.selected.row)) {
    const Point h = board.HomePosition(g.selected.column, g.selected.row);
    grDraw(h.x - 6, h.y - 6, r.selectionFrame.get(), board.animClock);
  }
  // A broom that is armed but not yet erasing is not drawn on the board.
  if (!(g.broomArmed && g.broomErasing) || !OnBoard(g.broomTarget.column, g.broomTarget.row))
    return false;
  const Point h = board.HomePosition(g.broomTarget.column, g.broomTarget.row);
  grDraw(h.x + 3, h.y - 60, r.flyingBroom.get(), g.broomEraseFrame);
  grDraw(h.x, h.y, r.broomEffect.get(), g.broomEraseClock);
  return true;
}

void DrawTip(const GameState& g, const GameResources& r) {
  const SwapPair& tip = g.tipCells;
  // A tip is a pair: if either cell is unset, neither is highlighted.
  if (tip.first.column == -1 || tip.second.column == -1) return;
  for (const CellPos& at : {tip.first, tip.second}) {
    if (!OnBoard(at.column, at.row)) continue;
    const Point h = g.board.HomePosition(at.column, at.row);
    grDraw(DRAW_ADD, h.x + 2, h.y + 1, r.tip.get(), g.tipAnimClock);
  }
}

void DrawRemovalFlashes(const GameState& g, const GameResources& r) {
  const Board& board = g.board;
  for (int i = 0; i < kCells; ++i) {
    if (!board.marks[i]) continue;
    const Point h = board.HomePosition(i % kColumns, i / kColumns);
    // The first picture stops once the clock passes 1000; the second goes on for as long as the
    // cell is marked.
    if (g.removalClock <= 1000) grDraw(h.x + 6, h.y + 5, r.explosion.get(), g.removalClock);
    grDraw(DRAW_ADD, h.x, h.y, r.explosion2.get(), g.removalClock);
  }
}

void DrawBroomEarned(const GameState& g, const GameResources& r) {
  // The frame number becomes a clock value, so frame 3 passes 3000. Whether the glow is showing at
  // all is for the caller to check.
  grDraw(DRAW_ADD, 478, 359, r.broomGlow.get(), g.broomAddFrame * 1000);
}
