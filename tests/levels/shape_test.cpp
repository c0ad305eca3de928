// The map checks themselves: each fixture is a small board with one fault the checks must name.
#include <gtest/gtest.h>

#include <string>

#include "tests/levels/map_checks.h"

namespace {

using levelcheck::Shape;

// 11 rows of 13 map characters.
Shape Parse(const char* rows) {
  // Starts as holes throughout, so a text that ends early leaves the rest of the board empty.
  Shape s{};
  int i = 0;
  // i counts cells while p walks the text, so the spaces between rows cost no cell. The bound on i
  // keeps writes inside the 143 cells when the text is too long.
  for (const char* p = rows; *p && i < levelcheck::kCols * levelcheck::kRows; ++p) {
    switch (*p) {
      case '0':
        s[i++] = {levelcheck::kHole, 0};
        break;
      case '1':
        s[i++] = {levelcheck::kNormal, 0};
        break;
      case '2':
        s[i++] = {levelcheck::kDouble, 0};
        break;
      case 'b':
        s[i++] = {levelcheck::kBroken, 0};
        break;
      case 's':
        s[i++] = {levelcheck::kSpawn, 0};
        break;
      case 'z':
        s[i++] = {levelcheck::kNormal, 1};
        break;
      case 'Z':
        s[i++] = {levelcheck::kNormal, 2};
        break;
      // Spaces end up here. A mistyped character does too, and would move each later cell one
      // place forward.
      default:
        break;
    }
  }
  return s;
}

// Puts the problems into one text, a line each, so the test can search them at once and print them
// on failure.
std::string Joined(const std::vector<std::string>& v) {
  std::string out;
  for (const auto& s : v) out += s + "\n";
  return out;
}

struct Case {
  // Becomes part of the gtest name, so it may hold only letters, digits and underscores and must
  // not repeat.
  const char* name;
  const char* rows;
  const char* expected;  // a problem the checks must report; "" for a sound board
};

// Each board is two adjacent literals, six rows and five rows, which the language joins without a
// space; Parse does not need one. Positions in the messages are (column, row), counted from 0. In
// MissingSpawnCell the spawn cells of row 1 cover columns 1 to 4 while row 2 reaches column 5, so
// the first uncovered cell is (5, 2).
const Case kCases[] = {
    {"SoundBoard",
     "0000000000000 00sssss000000 0011111000000 0011z11000000 0011111000000 0001110000000"
     "0000000000000 0000000000000 0000000000000 0000000000000 0000000000000",
     ""},
    {"PocketUnderSingleHoleIsFedDiagonally",
     "0000000000000 0sssss0000000 0111110000000 0110110000000 0111110000000 0000000000000"
     "0000000000000 0000000000000 0000000000000 0000000000000 0000000000000",
     ""},
    {"MissingSpawnCell",
     "0000000000000 0ssss00000000 0111110000000 0111110000000 0111110000000 0000000000000"
     "0000000000000 0000000000000 0000000000000 0000000000000 0000000000000",
     "column 5 has no spawn cell above (5, 2)"},
    // Three holes side by side: the middle cell below them has no cell diagonally above.
    {"PocketUnderWideGapNeverFilled",
     "0000000000000 0sssss0000000 0111110000000 0100010000000 0111110000000 0000000000000"
     "0000000000000 0000000000000 0000000000000 0000000000000 0000000000000",
     "cell (3, 4) is never filled"},
    // A lock under a lock: the cell below both is fed by neither while they hold.
    {"CellShutInByLocks",
     "0000000000000 0sss000000000 0zzz000000000 0111000000000 0111000000000 0000000000000"
     "0000000000000 0000000000000 0000000000000 0000000000000 0000000000000",
     "cell (2, 3) is never filled"},
    {"SingleCellOutsideAnyLine",
     "0000000000000 0sss000000000 0111000000000 0111000000000 0111000000000 0000100000000"
     "0000000000000 0000000000000 0000000000000 0000000000000 0000000000000",
     "cell (4, 5) lies in no line of three"},
    {"SpawnBelowACell",
     "0000000000000 0sss000000000 0111000000000 01s1000000000 0111000000000 0111000000000"
     "0000000000000 0000000000000 0000000000000 0000000000000 0000000000000",
     "spawn cell (2, 3) has a cell above it"},
    {"SpawnOverAHole",
     "0000000000000 0ssss00000000 0111000000000 0111000000000 0111000000000 0000000000000"
     "0000000000000 0000000000000 0000000000000 0000000000000 0000000000000",
     "spawn cell (4, 1) opens onto no playable cell"},
    {"NothingToClear",
     "0000000000000 0sss000000000 0bbb000000000 0bbb000000000 0bbb000000000 0000000000000"
     "0000000000000 0000000000000 0000000000000 0000000000000 0000000000000",
     "no cell to clear"},
};

class ShapeCheck : public testing::TestWithParam<Case> {};

// Looks for the expected line among the problems instead of wanting it alone, since one fault can
// break several rules. In SingleCellOutsideAnyLine the cell (4, 5) is in no line of three, and its
// column also has no spawn cell.
TEST_P(ShapeCheck, ReportsTheFault) {
  const Case& c = GetParam();
  const auto problems = levelcheck::CheckShape(Parse(c.rows));
  // A sound board needs its own branch: searching for an empty text succeeds in any string, so the
  // other branch could never fail.
  if (std::string(c.expected).empty()) {
    EXPECT_TRUE(problems.empty()) << Joined(problems);
  } else {
    EXPECT_NE(Joined(problems).find(c.expected), std::string::npos)
        << "expected \"" << c.expected << "\" among:\n"
        << Joined(problems);
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ShapeCheck, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
