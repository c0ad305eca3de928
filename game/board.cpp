/*
 * Places the board on the screen and scans its cells. LoadBoardArea supplies the area, and
 * ComputeOrigin combines it with the extent of the playable cells into boardLeft and boardTop,
 * which the header's position conversions use. The cells must therefore be in place before
 * ComputeOrigin runs.
 */
#include "game/board.h"

#include "res/ini.h"

BoardArea LoadBoardArea(const char* interfaceIni) {
  BoardArea area;
  area.topRightX = IniGetInt(interfaceIni, "top_right", "x");
  area.topRightXs = IniGetInt(interfaceIni, "top_right", "xs");
  area.topLeftY = IniGetInt(interfaceIni, "top_left", "y");
  area.bottomLeftY = IniGetInt(interfaceIni, "bottom_left", "y");
  area.bottomLeftYs = IniGetInt(interfaceIni, "bottom_left", "ys");
  return area;
}

// Marks, alpha values and the origin are left as they were.
void Board::Clear() {
  for (Cell& cell : EditCells()) cell = Cell{};
  for (CellPos& pos : trashPositions) pos = CellPos{};
}

bool Board::AnyMarked() const {
  for (uint8_t mark : marks)
    if (mark) return true;
  return false;
}

void Board::ComputeOrigin(const BoardArea& area) {
  // Without a playable cell these inverted bounds remain; their sums, 12 and 10, equal those of a
  // full board, so it is centred like one.
  int minC = kColumns - 1, maxC = 0, minR = kRows - 1, maxR = 0;
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      if (!IsPlayable(cells_[CellIndex(c, r)])) continue;
      if (c < minC) minC = c;
      if (c > maxC) maxC = c;
      if (r < minR) minR = r;
      if (r > maxR) maxR = r;
    }
  }
  revision_.Bump();
  // With topRightX 600, topRightXs 40 and columns 2 to 10 in use: (640 - 12 * 34) / 2 = 116.
  boardLeft = (area.topRightX + area.topRightXs - (minC + maxC) * kCellPitch) / 2;
  boardTop = (area.bottomLeftYs + area.bottomLeftY - (minR + maxR) * kCellPitch - area.topLeftY -
              kCellPitch) /
             2;
}

CellPos Board::FirstPlayableCell() const {
  // The const CellAt is used here, so searching does not bump the revision.
  for (int r = 0; r < kRows; ++r)
    for (int c = 0; c < kColumns; ++c)
      if (IsPlayable(CellAt(c, r))) return {c, r};
  return {};
}
