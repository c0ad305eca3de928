#!/usr/bin/env python3
"""Writes the two level sets: data/levels/arcade.ini, data/levels/puzzle.ini and their maps.

The board outlines live in maps_arcade.py and maps_puzzle.py; this script adds the spawn cells,
checks every board (cells in a line of three, spawn cells, pieces reaching every cell), and
writes the level sections with their seasons, backgrounds, pieces, bonuses and limits.

    tests/levels/make_levels.py            write the files
    tests/levels/make_levels.py --check    only check, print a table of the boards
"""
import os
import sys

sys.dont_write_bytecode = True  # keep the source tree free of caches

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from maps_arcade import ARCADE_MAPS  # noqa: E402
from maps_puzzle import PUZZLE_MAPS  # noqa: E402

ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
COLS, ROWS = 13, 11

# Game-wide tuning, the "default" section of both files.
DEFAULTS = [
    ("scores+", 10),
    ("bomb_boom_radius", 1),
    ("scores_for_x2", 100),
    ("scores_for_x3", 300),
    ("scores_for_bomb", 200),
    ("scores_for_multicolor", 300),
    ("scores_for_random", 150),
    ("scores_for_quake", 500),
    ("scores_for_time_move", 200),
    ("bonus_timer", 12000),
    ("broom_timer", 6000),
    ("comb_4_broom", 6),
    ("tip_timer", 8000),
    ("easy_mode_%", 40),
    ("hard_mode_%", 30),
]
# A puzzle player thinks between moves, an arcade player races the clock: the broom window
# (which only runs while the board is still) is tuned to each.
DEFAULTS_BY_SET = {
    "arcade": {"broom_timer": 4000, "comb_4_broom": 6},
    "puzzle": {"broom_timer": 3000, "comb_4_broom": 8},
}

PIECES = ["LAMP", "FAN", "SAKURA", "HAT", "PEARL", "SCROLL", "TEA", "LAMPRED", "FISH",
          "PEARLBLUE", "PITCHER"]
BONUS_ORDER = ["X2", "X3", "BOMB", "MULTICOLOR", "RANDOM", "QUAKE", "TIME_MOVE"]
SEASONS = ["SPRING", "SUMMER", "AUTUMN", "WINTER"]

# Per set: the bonus levels, the level at which each bonus kind first appears (one new kind per
# level, so the win panel announces each once), and the limit of every level (time units in
# arcade and on bonus levels, moves on puzzle levels).
SETS = {
    "arcade": {
        "maps": ARCADE_MAPS,
        "prefix": "a",
        "bonus_levels": [6, 13, 20, 27, 34],
        "bonus_from": {"X2": 2, "X3": 4, "BOMB": 7, "MULTICOLOR": 10, "RANDOM": 14,
                       "QUAKE": 18, "TIME_MOVE": 22},
        "end": {},
    },
    "puzzle": {
        "maps": PUZZLE_MAPS,
        "prefix": "p",
        "bonus_levels": [7, 14, 21, 28, 35],
        "bonus_from": {"X2": 2, "X3": 4, "BOMB": 6, "MULTICOLOR": 9, "RANDOM": 12,
                       "QUAKE": 16, "TIME_MOVE": 19},
        "end": {},
    },
}

sys.path.insert(0, HERE)
try:
    from limits import LIMITS  # tuned limits, written by hand or by tune.py
except ImportError:
    LIMITS = {}


class MapError(Exception):
    pass


def parse_outline(name, text):
    rows = [line for line in text.strip("\n").split("\n")]
    if len(rows) != ROWS - 1:
        raise MapError(f"{name}: {len(rows)} rows, want {ROWS - 1}")
    grid = [["."] * COLS]
    for r, line in enumerate(rows):
        if len(line) != COLS:
            raise MapError(f"{name}: row {r + 1} has {len(line)} cells, want {COLS}")
        for ch in line:
            if ch not in ".12bzZt":
                raise MapError(f"{name}: unknown cell '{ch}'")
        grid.append(list(line))
    return grid


def playable(grid, c, r):
    return 0 <= c < COLS and 0 <= r < ROWS and grid[r][c] in "12bzZt"


def hole(grid, c, r):
    return 0 <= c < COLS and 0 <= r < ROWS and grid[r][c] == "."


def add_spawns(grid):
    """A spawn cell above the top of every column segment that has two holes (or the top edge)
    above it; segments under a single hole are fed by pieces sliding in diagonally."""
    for c in range(COLS):
        for r in range(ROWS):
            if not playable(grid, c, r) or (r > 0 and playable(grid, c, r - 1)):
                continue
            if r == 0:
                raise MapError(f"playable cell ({c}, 0) leaves no room for a spawn cell")
            if r - 1 == 0 or hole(grid, c, r - 2):
                grid[r - 1][c] = "s"


def reachable(grid, locks_hold):
    """Cells that pieces falling from the spawn cells reach, by falling straight down or by
    sliding diagonally past a cell that is filled (or a hole). Locked cells hold their own piece
    and let nothing through while locks_hold."""

    def locked(c, r):
        return locks_hold and grid[r][c] in "zZ"

    def source(c, r):
        return grid[r][c] == "s" or (playable(grid, c, r) and not locked(c, r))

    def target(c, r):
        return playable(grid, c, r) and not locked(c, r)

    seen = set((c, r) for r in range(ROWS) for c in range(COLS) if grid[r][c] == "s")
    todo = list(seen)
    while todo:
        c, r = todo.pop()
        if not source(c, r) or r + 1 >= ROWS:
            continue
        nexts = []
        if target(c, r + 1):
            nexts.append((c, r + 1))
        below = grid[r + 1][c]
        # A slide needs the cell below to be a hole or to hold a piece (filled in time).
        if below in ".s" or playable(grid, c, r + 1):
            for dc in (-1, 1):
                if target(c + dc, r + 1):
                    nexts.append((c + dc, r + 1))
        for n in nexts:
            if n not in seen:
                seen.add(n)
                todo.append(n)
    return seen


def in_line_of_three(grid, c, r):
    for dc, dr in ((1, 0), (0, 1)):
        run = 1
        k = 1
        while playable(grid, c + dc * k, r + dr * k):
            run += 1
            k += 1
        k = 1
        while playable(grid, c - dc * k, r - dr * k):
            run += 1
            k += 1
        if run >= 3:
            return True
    return False


def triples_through(grid, c, r):
    """How many straight lines of three playable cells pass through (c, r)."""
    n = 0
    for dc, dr in ((1, 0), (0, 1)):
        for start in (-2, -1, 0):
            if all(playable(grid, c + dc * (start + k), r + dr * (start + k)) for k in range(3)):
                n += 1
    return n


def tips(grid):
    """Cells to clear that only one line of three can pass: slow to break."""
    return [(c, r) for r in range(ROWS) for c in range(COLS)
            if grid[r][c] in "12zZt" and triples_through(grid, c, r) == 1]


def check_map(name, grid, tutorial):
    problems = []
    counted = sum(1 for row in grid for ch in row if ch in "12zZt")
    trash = sum(1 for row in grid for ch in row if ch == "t")
    if counted == 0:
        problems.append("no cell to clear")
    if trash > 10:
        problems.append(f"{trash} trash cells, at most 10 are placed")
    for r in range(ROWS):
        for c in range(COLS):
            ch = grid[r][c]
            if ch in "12zZt" and not in_line_of_three(grid, c, r):
                problems.append(f"({c}, {r}) lies in no line of three")
            if ch == "s":
                if r > 0 and grid[r - 1][c] != ".":
                    problems.append(f"spawn ({c}, {r}) has a cell above it")
                if not playable(grid, c, r + 1):
                    problems.append(f"spawn ({c}, {r}) does not open onto a cell")
    first = reachable(grid, locks_hold=True)
    after = reachable(grid, locks_hold=False)
    for r in range(ROWS):
        for c in range(COLS):
            ch = grid[r][c]
            if ch in "12bt" and (c, r) not in first:
                problems.append(f"({c}, {r}) is never filled")
            if ch in "zZ" and (c, r) not in after:
                problems.append(f"({c}, {r}) is never refilled once unlocked")
    return [f"{name}: {p}" for p in problems]


def check_tips(name, grid, level, bonus):
    """Early levels and bonus levels have no cell that only one line can break; later
    levels a few at most."""
    t = tips(grid)
    allowed = 0 if bonus or level < 20 else 4
    if len(t) > allowed:
        return [f"{name}: {len(t)} cells only one line can break: {t}"]
    return []


def check_tutorial(name, grid, tutorial):
    problems = []
    if tutorial:
        for c, r in ((5, 4), (6, 4), (7, 3), (7, 4)):
            if grid[r][c] not in "1":
                problems.append(f"tutorial move needs a plain cell at ({c}, {r})")
    return [f"{name}: {p}" for p in problems]


def map_text(grid):
    code = {".": "0"}
    return "".join("".join(code.get(ch, ch) for ch in row) + "\n" for row in grid)


def stats(grid):
    flat = [ch for row in grid for ch in row]
    return {
        "cells": sum(1 for ch in flat if ch in "12zZt"),
        "double": flat.count("2"),
        "lock": flat.count("z"),
        "lock2": flat.count("Z"),
        "broken": flat.count("b"),
        "trash": flat.count("t"),
        "spawn": flat.count("s"),
        "tips": len(tips(grid)),
    }


def default_limit(kind, bonus, st, level):
    """A first guess from the work on the board; the tuned LIMITS replace it."""
    work = st["cells"] + st["double"] + 2 * st["lock"] + 3 * st["lock2"] + 2 * st["trash"]
    if bonus:
        return max(45, round(work * 0.9))
    if kind == "arcade":
        return round(work * (2.2 - 0.02 * level))
    return round(work * (0.75 - 0.006 * level))


def build_set(kind):
    cfg = SETS[kind]
    maps = cfg["maps"]
    problems = []
    levels = []
    season_counts = {}
    evening = 0
    for n in range(1, 41):
        name = f"{cfg['prefix']}{n:02d}"
        try:
            grid = parse_outline(name, maps[name])
            add_spawns(grid)
        except (MapError, KeyError) as e:
            problems.append(str(e))
            continue
        problems += check_map(name, grid, tutorial=(n == 1))
        problems += check_tutorial(name, grid, tutorial=(n == 1))
        bonus = n in cfg["bonus_levels"]
        problems += check_tips(name, grid, n, bonus)
        if bonus:
            season, back = "BONUS_EVENING", f"evening{evening % 3 + 1}.jpg"
            evening += 1
        else:
            season = SEASONS[(n - 1) // 10]
            k = season_counts.get(season, 0)
            season_counts[season] = k + 1
            back = f"{season.lower()}{k % 4 + 1}.jpg"
        # The first levels and the bonus levels play with four kinds: more lines fall by
        # themselves and boards seldom run out of moves, so they clear quickly.
        kinds = 4 if n <= 4 or n in cfg["bonus_levels"] else 5
        pieces = [PIECES[(2 * (n - 1) + j) % len(PIECES)] for j in range(kinds)]
        bonuses = [b for b in BONUS_ORDER if cfg["bonus_from"][b] <= n]
        st = stats(grid)
        end = LIMITS.get(kind, {}).get(n) or default_limit(kind, bonus, st, n)
        levels.append({"n": n, "map": name, "grid": grid, "bonus": bonus, "season": season,
                       "back": back, "pieces": pieces, "bonuses": bonuses, "end": end,
                       "stats": st})
    return levels, problems


def ini_text(kind, levels):
    out = [f"; Teahouse {kind} levels. Written by tests/levels/make_levels.py; edit the maps",
           "; and limits there and run it again.", "", "[default]"]
    out += [f"{k}={DEFAULTS_BY_SET[kind].get(k, v)}" for k, v in DEFAULTS]
    for lv in levels:
        out += ["", f"[{lv['n']}]", f"MAP=maps/{lv['map']}.map", f"END={lv['end']}",
                f"BONUS={1 if lv['bonus'] else 0}", f"SEASON={lv['season']}",
                f"BACK={lv['back']}"]
        out += [f"e{i + 1}={p}" for i, p in enumerate(lv["pieces"])]
        out += [f"b{i + 1}={b}" for i, b in enumerate(lv["bonuses"])]
    return "\r\n".join(out) + "\r\n"


def main():
    only_check = "--check" in sys.argv
    all_problems = []
    for kind in SETS:
        levels, problems = build_set(kind)
        all_problems += problems
        if only_check:
            print(f"{kind}:")
            for lv in levels:
                st = lv["stats"]
                print(f"  {lv['n']:2d} {lv['map']} {'B' if lv['bonus'] else ' '} end={lv['end']:3d}"
                      f" cells={st['cells']:3d} x2={st['double']:2d} z={st['lock']} "
                      f"Z={st['lock2']} b={st['broken']:2d} t={st['trash']} tips={st['tips']} "
                      f"{lv['season']:13s} {lv['back']:12s} {','.join(lv['bonuses'])}")
            continue
        if problems:
            continue
        level_dir = os.path.join(ROOT, "data", "levels")
        os.makedirs(os.path.join(level_dir, "maps"), exist_ok=True)
        for lv in levels:
            with open(os.path.join(level_dir, "maps", lv["map"] + ".map"), "w", newline="\n") as f:
                f.write(map_text(lv["grid"]))
        with open(os.path.join(level_dir, kind + ".ini"), "w", newline="") as f:
            f.write(ini_text(kind, levels))
    for p in all_problems:
        print(p, file=sys.stderr)
    return 1 if all_problems else 0


if __name__ == "__main__":
    sys.exit(main())
