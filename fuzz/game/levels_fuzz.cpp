// Level sets, maps and the game configuration on any bytes. The input is a level set file,
// then a line "%%map", then the bytes of the map file its levels name as "maps/level.map".
// Each input is loaded as the game loads it (configuration, level, map) and played for a
// few hundred steps by a simple player, without the season particles (they read nothing of
// the input), with a check that every value stays in its range.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/log.h"
#include "fuzz/res/fuzz_setup.h"
#include "game/level.h"
#include "res/file.h"
#include "tools/sim/headless.h"

TEAHOUSE_FUZZ_SCRATCH_DIR

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

bool Within(int value, ValueRange range) {
  return value >= range.low && value <= range.high;
}

void CheckConfig(const GameConfig& c) {
  Check(Within(c.scoresPlus, kScoreRange));
  Check(Within(c.bombBoomRadius, kRadiusRange));
  for (int threshold : c.scoresFor) Check(Within(threshold, kThresholdRange));
  Check(Within(c.bonusTimer, kTimerRange));
  Check(Within(c.broomTimer, kTimerRange));
  Check(Within(c.tipTimer, kTimerRange));
  Check(Within(c.comb4Broom, kRemovalsRange));
  Check(Within(c.easyModePercent, kEasyPercentRange));
  Check(Within(c.hardModePercent, kHardPercentRange));
}

void CheckBoard(const GameState& g) {
  const Board& b = g.board;
  Check(b.cellsToClear >= 0 && b.cellsToClear <= kCells);
  for (const Cell& cell : b.Cells()) {
    Check(cell.kind >= CELL_HOLE && cell.kind <= CELL_SPAWN);
    Check(cell.lock >= 0 && cell.lock <= 2);
    Check(cell.piece >= PIECE_NONE && cell.piece <= PIECE_PITCHER);
    Check(cell.bonus >= BONUS_NONE && cell.bonus <= BONUS_TIME_MOVE);
  }
  for (const CellPos& pos : b.trashPositions) Check(!pos.IsSet() || OnBoard(pos.column, pos.row));
}

struct NoEvents : GameEvents {};

void Play(const HeadlessSetup& setup, int level, uint32_t seed) {
  GameState g;
  NoEvents ev;
  const bool loaded = BeginLevel(g, ev, setup, level, seed);
  // A given limit is positive after the difficulty; a level without one has 0.
  Check(g.levelLimit >= 0 && g.levelLimit <= kLimitRange.high * 11);
  CheckBoard(g);
  if (!loaded) return;
  g.brooms = 2;
  for (int step = 0; step < 250 && !g.levelEnded; ++step) {
    if (ReadyForInput(g)) {
      SwapPair moves[kMaxMoves];
      const int n = ListMoves(g.board, moves);
      if (n > 0 && step % 5 != 4) {
        InputMove(g, ev, moves[step % n]);
      } else if (g.brooms > 0) {
        const CellPos at = g.board.FirstPlayableCell();
        if (at.IsSet()) InputBroom(g, ev, at.column, at.row);
      }
    }
    Update(g, ev);
    DrawnFrame(g);
    Check(g.levelCounter >= 0 && g.levelCounter <= (g.levelLimit > 0 ? g.levelLimit : 0));
  }
  CheckBoard(g);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResReset();
  LogReset();  // the next warning starts the log afresh: it never grows from run to run
  const std::string text(reinterpret_cast<const char*>(data), size);
  static const std::string kSeparator = "\n%%map\n";
  const size_t split = text.find(kSeparator);
  std::filesystem::create_directories("maps");
  std::ofstream("set.ini", std::ios::binary | std::ios::trunc) << text.substr(0, split);
  std::filesystem::remove("maps/level.map");
  if (split != std::string::npos)
    std::ofstream("maps/level.map", std::ios::binary | std::ios::trunc)
        << text.substr(split + kSeparator.size());

  HeadlessSetup setup;
  std::snprintf(setup.set.iniPath, sizeof setup.set.iniPath, "set.ini");
  setup.set.mapDir[0] = 0;
  LoadGameConfig(setup.config, setup.set.iniPath);
  CheckConfig(setup.config);
  setup.gameType = size % 2 == 0 ? GAME_ARCADE : GAME_PUZZLE;
  setup.difficulty = static_cast<int>(size / 2 % 3);
  setup.startBrooms = 2;
  setup.decorations = false;
  for (int level : {1, 2}) Play(setup, level, static_cast<uint32_t>(size));
  return 0;
}
