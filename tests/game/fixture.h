// Small boards for the rules' tests, drawn as text, and a recorder of presentation calls.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "game/driver.h"
#include "game/rules.h"

// Records every hook call as one line ("sound elem_exchange", "combo 2 at 54,64", ...).
class RecordingEvents : public GameEvents {
 public:
  std::vector<std::string> calls;
  int barChanges = 0;
  int lastBarShown = -1;

  void PlaySound(const char* name) override { calls.push_back(std::string("sound ") + name); }
  void StopSound(const char* name) override { calls.push_back(std::string("stop ") + name); }
  void StopMusic() override { calls.push_back("music stop"); }
  void ShowComboText(int x, int y, int kind) override {
    calls.push_back("combo " + std::to_string(kind) + " at " + std::to_string(x) + "," +
                    std::to_string(y));
  }
  void ShowScorePopup(int x, int y, int points) override {
    calls.push_back("popup " + std::to_string(points) + " at " + std::to_string(x) + "," +
                    std::to_string(y));
  }
  void LevelBarChanged(int shown, bool, bool) override {
    ++barChanges;
    lastBarShown = shown;
  }
  void SetCursor(int picture) override { calls.push_back("cursor " + std::to_string(picture)); }
  void LevelEnded(int outcome, bool noMoreMoves) override {
    calls.push_back("end " + std::to_string(outcome) + (noMoreMoves ? " no_more_moves" : ""));
  }

  int Count(const std::string& call) const {
    int n = 0;
    for (const std::string& c : calls) n += c == call;
    return n;
  }
  std::vector<std::string> Starting(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& c : calls)
      if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
  }
};

// Board text, one string per row from the top (missing rows are holes):
//   '.' hole   '_' empty normal cell   '-' empty broken cell   'S' empty spawn cell
//   'A'..'K'   piece 1..11 on a normal cell   'a'..'k' the same on a broken cell
//   '2'        empty double cell      'T' trash on a normal cell
// Every piece stands at its home; the board's origin is (20, 30).
inline void SetBoard(GameState& g, std::initializer_list<const char*> rows) {
  Board& b = g.board;
  b.Clear();
  b.boardLeft = 20;
  b.boardTop = 30;
  b.cellsToClear = 0;
  int r = 0;
  for (const char* row : rows) {
    for (int c = 0; c < kColumns && row[c]; ++c) {
      Cell& cell = b.CellAt(c, r);
      const char ch = row[c];
      if (ch == '.') continue;
      cell.kind = CELL_NORMAL;
      if (ch == '-' || (ch >= 'a' && ch <= 'k')) cell.kind = CELL_BROKEN;
      if (ch == 'S') cell.kind = CELL_SPAWN;
      if (ch == '2') cell.kind = CELL_DOUBLE;
      if (ch >= 'A' && ch <= 'K') cell.piece = ch - 'A' + 1;
      if (ch >= 'a' && ch <= 'k') cell.piece = ch - 'a' + 1;
      if (ch == 'T') cell.bonus = BONUS_TRASH;
      if (cell.kind == CELL_NORMAL || cell.kind == CELL_DOUBLE) ++b.cellsToClear;
    }
    ++r;
  }
  for (int rr = 0; rr < kRows; ++rr)
    for (int c = 0; c < kColumns; ++c) {
      const Point home = b.HomePosition(c, rr);
      b.CellAt(c, rr).x = home.x;
      b.CellAt(c, rr).y = home.y;
    }
  for (int i = 0; i < kLevelPieceSlots; ++i) b.levelPieces[i] = i + 1;
}

// A game in play on the given board: intro over, nothing falling.
inline void StartPlay(GameState& g, std::initializer_list<const char*> rows) {
  ResetGameState(g);
  g.tutorialPassed = true;
  SetBoard(g, rows);
  g.introDone = g.goDone = g.boardReady = true;
  g.falling = false;
  g.levelLimit = g.levelCounter = 100;
  g.config.scoresPlus = 10;
  g.config.tipTimer = 1000000;
  g.config.bonusTimer = 1000000;
  g.config.broomTimer = 1000000;
  g.config.comb4Broom = 1000000;
  g.effects.season.mode = SEASON_SUMMER;
}

inline int Marked(const Board& b) {
  int n = 0;
  for (uint8_t m : b.marks) n += m;
  return n;
}
