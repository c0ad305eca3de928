// Shape checks of a loaded board: what every level's map must satisfy before anyone plays it.
// They look only at cell kinds and locks, so they run on the board as the level loader filled it.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace levelcheck {

constexpr int kCols = 13;
constexpr int kRows = 11;

// Cell kinds as the map reader stores them.
enum Kind { kHole = 0, kNormal = 1, kDouble = 2, kBroken = 3, kSpawn = 4 };

struct CellShape {
  int kind = kHole;
  int lock = 0;
};
using Shape = std::array<CellShape, kCols * kRows>;

inline bool OnBoard(int c, int r) {
  return c >= 0 && c < kCols && r >= 0 && r < kRows;
}
inline const CellShape& At(const Shape& s, int c, int r) {
  return s[r * kCols + c];
}
inline bool Playable(const Shape& s, int c, int r) {
  return OnBoard(c, r) && At(s, c, r).kind != kHole && At(s, c, r).kind != kSpawn;
}
inline bool Counted(const CellShape& cell) {
  return cell.kind == kNormal || cell.kind == kDouble;
}

inline std::string Where(int c, int r) {
  return "(" + std::to_string(c) + ", " + std::to_string(r) + ")";
}

// Cells that pieces coming out of the spawn cells can reach: a piece falls into the free cell
// below it, and when the cell below is a hole or holds a piece it may slide into a free cell
// diagonally below. While locks hold, a locked cell keeps its own piece and passes nothing on.
inline std::array<bool, kCols * kRows> Reachable(const Shape& s, bool locksHold) {
  auto locked = [&](int c, int r) { return locksHold && At(s, c, r).lock != 0; };
  auto source = [&](int c, int r) {
    return At(s, c, r).kind == kSpawn || (Playable(s, c, r) && !locked(c, r));
  };
  auto target = [&](int c, int r) { return Playable(s, c, r) && !locked(c, r); };
  std::array<bool, kCols * kRows> seen{};
  std::vector<int> todo;
  for (int i = 0; i < kCols * kRows; ++i) {
    if (s[i].kind == kSpawn) {
      seen[i] = true;
      todo.push_back(i);
    }
  }
  auto visit = [&](int c, int r) {
    if (!seen[r * kCols + c]) {
      seen[r * kCols + c] = true;
      todo.push_back(r * kCols + c);
    }
  };
  while (!todo.empty()) {
    const int c = todo.back() % kCols, r = todo.back() / kCols;
    todo.pop_back();
    if (!source(c, r) || r + 1 >= kRows) continue;
    if (target(c, r + 1)) visit(c, r + 1);
    // Every cell below is either a hole, a spawn cell (always holding a piece) or a playable
    // cell that is filled in time, so the diagonal slides open up sooner or later.
    for (int dc : {-1, 1}) {
      if (target(c + dc, r + 1)) visit(c + dc, r + 1);
    }
  }
  return seen;
}

// A cell can only be broken by a match through it: it needs a straight line of three playable
// cells (holes and spawn cells end lines).
inline bool InLineOfThree(const Shape& s, int c, int r) {
  for (auto [dc, dr] : {std::pair{1, 0}, std::pair{0, 1}}) {
    int run = 1;
    for (int k = 1; Playable(s, c + dc * k, r + dr * k); ++k) ++run;
    for (int k = 1; Playable(s, c - dc * k, r - dr * k); ++k) ++run;
    if (run >= 3) return true;
  }
  return false;
}

// Every problem of the shape, one line each; empty when the board is sound.
inline std::vector<std::string> CheckShape(const Shape& s) {
  std::vector<std::string> problems;
  int counted = 0;
  for (int c = 0; c < kCols; ++c) {
    bool spawnAbove = false;
    for (int r = 0; r < kRows; ++r) {
      const CellShape& cell = At(s, c, r);
      if (cell.kind == kSpawn) {
        spawnAbove = true;
        if (r > 0 && At(s, c, r - 1).kind != kHole)
          problems.push_back("spawn cell " + Where(c, r) + " has a cell above it");
        if (!Playable(s, c, r + 1))
          problems.push_back("spawn cell " + Where(c, r) + " opens onto no playable cell");
      }
      if (Playable(s, c, r) && !spawnAbove) {
        problems.push_back("column " + std::to_string(c) + " has no spawn cell above " +
                           Where(c, r));
        spawnAbove = true;  // once per column is enough
      }
      if (Counted(cell)) {
        ++counted;
        if (!InLineOfThree(s, c, r))
          problems.push_back("cell " + Where(c, r) + " lies in no line of three");
      }
    }
  }
  if (counted == 0) problems.push_back("no cell to clear");
  const auto first = Reachable(s, true);
  const auto later = Reachable(s, false);
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      if (!Playable(s, c, r)) continue;
      if (At(s, c, r).lock == 0 && !first[r * kCols + c])
        problems.push_back("cell " + Where(c, r) + " is never filled");
      if (!later[r * kCols + c])
        problems.push_back("cell " + Where(c, r) + " is never refilled once unlocked");
    }
  }
  return problems;
}

}  // namespace levelcheck
