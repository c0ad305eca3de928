// Drawing new pieces and the initial fill of a level.
#include "game/rules.h"

int DistinctLevelPieces(const Board& board) {
  int distinct = 0;
  for (int i = 0; i < kLevelPieceSlots; ++i) {
    int kind = board.levelPieces[i];
    if (kind == 0) continue;
    bool seen = false;
    for (int j = 0; j < i; ++j) seen = seen || board.levelPieces[j] == kind;
    if (!seen) ++distinct;
  }
  return distinct;
}

DrawnPiece DrawPiece(GameState& g) {
  DrawnPiece drawn;
  const int distinct = DistinctLevelPieces(g.board);
  // With no kind at all nothing can ever be accepted: the board stays empty (no draw). With
  // a single kind the history would reject it forever, so the first allowed draw is taken.
  if (distinct == 0) {
    drawn.kind = 0;
  } else {
    for (;;) {
      int v = g.rng.Range(12);
      bool allowed = false;
      for (int slot : g.board.levelPieces) allowed = allowed || (v != 0 && v == slot);
      if (!allowed) continue;
      bool accepted = true;
      for (int i = 0; i < g.recentCount; ++i) accepted = accepted && g.recentKinds[i] != v;
      if (g.recentCount == 5) g.recentCount = 0;
      g.recentKinds[g.recentCount++] = v;
      if (accepted || distinct < 2) {
        drawn.kind = v;
        break;
      }
    }
  }
  drawn.bonus = g.bonusReady ? ChooseBonus(g) : 0;
  return drawn;
}

namespace {

bool TutorialRejects(const GameState& g, int c, int r, int kind) {
  const Board& b = g.board;
  if (r < 7 && c > 3 && kind == b.levelPieces[0]) return true;
  if (c < kColumns - 1 && b.CellAt(c + 1, r).piece == kind) return true;
  if (c > 0 && b.CellAt(c - 1, r).piece == kind) return true;
  if (r < kRows - 1 && b.CellAt(c, r + 1).piece == kind) return true;
  if (r > 0 && b.CellAt(c, r - 1).piece == kind) return true;
  return false;
}

// Bound on redraws for one cell of the initial fill. A level with at least two kinds never
// comes near it; it only keeps a mis-made level (one kind, or neighbours of every kind on the
// tutorial board) from hanging the game.
constexpr int kFillAttempts = 10000;

}  // namespace

void FillBoard(GameState& g) {
  Board& b = g.board;
  const bool tutorial = g.IsTutorial();
  const bool canDiffer = DistinctLevelPieces(b) >= 2;
  for (int r = kRows - 1; r >= 0; --r) {
    for (int c = kColumns - 1; c >= 0; --c) {
      Cell& cell = b.CellAt(c, r);
      if (cell.kind != CELL_HOLE && cell.piece == 0) {
        for (int attempt = 0;; ++attempt) {
          int kind = DrawPiece(g).kind;
          while (canDiffer && kind == g.lastCandidate) kind = DrawPiece(g).kind;
          g.lastCandidate = kind;
          if (cell.lock != 0) {
            cell.piece = kind;
            break;
          }
          if (!tutorial) break;  // drawn and discarded: pieces fall in from the spawn cells
          if (attempt < kFillAttempts && TutorialRejects(g, c, r, kind)) continue;
          cell.piece = kind;
          break;
        }
      }
      Point home = b.HomePosition(c, r);
      cell.x = home.x;
      cell.y = home.y;
    }
  }
  if (tutorial) {
    b.CellAt(5, 4).piece = b.levelPieces[0];
    b.CellAt(6, 4).piece = b.levelPieces[0];
    b.CellAt(7, 3).piece = b.levelPieces[0];
  }
}
