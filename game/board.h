// The board: 13 columns by 11 rows of fixed-size cell records, plus the per-level lists the
// rules need. Row 0 is the top, "below" is row + 1; index = row * 13 + column.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>

inline constexpr int kColumns = 13;
inline constexpr int kRows = 11;
inline constexpr int kCells = kColumns * kRows;
inline constexpr int kCellPitch = 34;
inline constexpr int kLevelPieceSlots = 5;
inline constexpr int kLevelBonusSlots = 7;
inline constexpr int kTrashSlots = 10;

enum CellKind : int32_t {
  CELL_HOLE = 0,
  CELL_NORMAL = 1,
  CELL_DOUBLE = 2,
  CELL_BROKEN = 3,
  CELL_SPAWN = 4,
};

enum PieceKind : int32_t {
  PIECE_NONE = 0,
  PIECE_LAMP = 1,
  PIECE_FAN = 2,
  PIECE_SAKURA = 3,
  PIECE_HAT = 4,
  PIECE_PEARL = 5,
  PIECE_SCROLL = 6,
  PIECE_TEA = 7,
  PIECE_LAMPRED = 8,
  PIECE_FISH = 9,
  PIECE_PEARLBLUE = 10,
  PIECE_PITCHER = 11,
};

enum BonusKind : int32_t {
  BONUS_NONE = 0,
  BONUS_X2 = 1,
  BONUS_X3 = 2,
  BONUS_BOMB = 3,
  BONUS_MULTICOLOR = 4,
  BONUS_TRASH = 5,
  BONUS_RANDOM = 6,
  BONUS_QUAKE = 7,
  BONUS_TIME_MOVE = 8,
};

// Six signed 32-bit fields, in this order; the drawing and the effects read them directly.
struct Cell {
  int32_t kind;
  int32_t lock;
  int32_t piece;
  int32_t bonus;
  int32_t x;
  int32_t y;
};
static_assert(sizeof(Cell) == 24, "a cell is six 32-bit integers");

struct CellPos {
  int32_t column = -1;
  int32_t row = -1;
  bool operator==(const CellPos&) const = default;
  bool IsSet() const { return column != -1; }
};

struct Point {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const Point&) const = default;
};

inline bool OnBoard(int column, int row) {
  return column >= 0 && column < kColumns && row >= 0 && row < kRows;
}
inline int CellIndex(int column, int row) {
  return row * kColumns + column;
}

// Kind neither hole nor spawn: drawn, matched, selectable, visited by the keyboard cursor.
inline bool IsPlayable(const Cell& cell) {
  return cell.kind != CELL_HOLE && cell.kind != CELL_SPAWN;
}

// The screen area the board is centred in, from the interface layout.
struct BoardArea {
  int32_t topRightX = 0;
  int32_t topRightXs = 0;
  int32_t topLeftY = 0;
  int32_t bottomLeftY = 0;
  int32_t bottomLeftYs = 0;
};

inline constexpr const char* kInterfaceFile = "data/interface/interface.ini";

// Reads "top_right" x, xs, "top_left" y and "bottom_left" y, ys (missing keys read as 0).
BoardArea LoadBoardArea(const char* interfaceIni = kInterfaceFile);

// The board's change counter. Every change of a cell bumps it, so that a result computed
// from the cells (the move search of an idle board) can be kept while the counter stands.
// Assigning one board over another also moves it on: a board put in place of another never
// takes the number that other board's cells once had.
class BoardRevision {
 public:
  BoardRevision() = default;
  BoardRevision(const BoardRevision&) = default;
  BoardRevision& operator=(const BoardRevision& other) {
    value_ = (value_ > other.value_ ? value_ : other.value_) + 1;
    return *this;
  }
  void Bump() { ++value_; }
  uint64_t Value() const { return value_; }

 private:
  uint64_t value_ = 0;
};

class Board {
 public:
  int32_t boardLeft = 0;
  int32_t boardTop = 0;
  uint16_t cellAlpha[kCells] = {};
  uint8_t marks[kCells] = {};
  int32_t levelPieces[kLevelPieceSlots] = {};
  int32_t levelBonuses[kLevelBonusSlots] = {};
  CellPos trashPositions[kTrashSlots] = {};
  int32_t cellsToClear = 0;
  int32_t animClock = 0;

  // The swap in progress.
  CellPos swapFrom;
  CellPos swapTo;
  bool arrived[4] = {};
  bool revert = false;
  bool swapping = false;

  // All cells all-zero, every trash position (-1, -1).
  void Clear();
  // The caller guarantees OnBoard(column, row). The writable forms count as a change.
  const Cell& CellAt(int column, int row) const { return cells_[CellIndex(column, row)]; }
  Cell& CellAt(int column, int row) {
    revision_.Bump();
    return cells_[CellIndex(column, row)];
  }
  std::span<const Cell, kCells> Cells() const { return cells_; }
  std::span<Cell, kCells> EditCells() {
    revision_.Bump();
    return cells_;
  }
  // Moves on with every change of a cell (and with ComputeOrigin, which moves every home).
  uint64_t Revision() const { return revision_.Value(); }

  uint8_t& MarkAt(int column, int row) { return marks[CellIndex(column, row)]; }
  uint8_t MarkAt(int column, int row) const { return marks[CellIndex(column, row)]; }
  void ClearMarks() { std::memset(marks, 0, sizeof marks); }
  bool AnyMarked() const;

  Point HomePosition(int column, int row) const {
    return {boardLeft + kCellPitch * column, boardTop + kCellPitch * row};
  }
  // Truncates toward zero, so up to 33 pixels left of or above the board still give 0.
  CellPos CellFromPoint(int x, int y) const {
    return {(x - boardLeft) / kCellPitch, (y - boardTop) / kCellPitch};
  }
  // Centres the playable cells (spawn cells do not count) in the board area.
  void ComputeOrigin(const BoardArea& area);
  // First playable cell in row-major order; (-1, -1) on a board without one.
  CellPos FirstPlayableCell() const;

 private:
  Cell cells_[kCells] = {};
  BoardRevision revision_;
};
