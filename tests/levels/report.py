#!/usr/bin/env python3
"""Writes the difficulty report of docs/levels.md: every level of both sets played by the
simulator's bot on easy, normal and hard, with many runs each. Everything after the marker
line in docs/levels.md is replaced; the text above it is kept.

    tests/levels/report.py BUILD/tools/sim/teahouse-sim [--runs N] [--jobs N]
"""
import argparse
import concurrent.futures
import os
import re
import subprocess
import sys

sys.dont_write_bytecode = True  # keep the source tree free of caches

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, HERE)
import make_levels  # noqa: E402

DOC = os.path.join(ROOT, "docs", "levels.md")
MARKER = "<!-- Everything below is written by tests/levels/report.sh. -->"
DIFFS = ["easy", "normal", "hard"]


def run(sim, kind, first, last, runs):
    cmd = [sim, "--root", ROOT, "--difficulty", "all", "--runs", str(runs), "--tsv",
           "--levels", f"{first}-{last}", f"data/levels/{kind}.ini"]
    out = subprocess.run(cmd, capture_output=True, text=True, check=True).stdout
    lines = out.splitlines()
    head = lines[0].split("\t")
    return [dict(zip(head, line.split("\t"))) for line in lines[1:]]


def shapes(kind):
    text = open(os.path.join(HERE, f"maps_{kind}.py")).read()
    return {int(n): desc.rstrip(".") for n, desc in re.findall(r"# (\d+): (.*)\n", text)}


def features(st):
    parts = []
    for key, name in (("double", "double"), ("lock", "lock"), ("lock2", "double lock"),
                      ("broken", "pre-broken"), ("trash", "trash")):
        if st[key]:
            parts.append(f"{st[key]} {name}")
    return ", ".join(parts) or "—"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("sim")
    ap.add_argument("--runs", type=int, default=100)
    ap.add_argument("--jobs", type=int, default=6)
    args = ap.parse_args()

    results = {}
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as ex:
        jobs = [(kind, ex.submit(run, args.sim, kind, first, first + 3, args.runs))
                for kind in make_levels.SETS for first in range(1, 41, 4)]
        for kind, job in jobs:
            for row in job.result():
                results[(kind, int(row["level"]), row["difficulty"])] = row

    out = [MARKER, "", "## Level plan", ""]
    for kind in make_levels.SETS:
        levels, _ = make_levels.build_set(kind)
        names = shapes(kind)
        out += [f"### {kind.capitalize()}", "",
                "| level | board | cells | features | kinds | bonus kinds | background |",
                "|---:|---|---:|---|---:|---|---|"]
        before = []
        for lv in levels:
            n = lv["n"]
            new = [b for b in lv["bonuses"] if b not in before]
            bonus_text = ("+" + ", ".join(new)) if new else ("none" if not lv["bonuses"] else "")
            before = lv["bonuses"]
            out.append(f"| {n}{' B' if lv['bonus'] else ''} | {names.get(n, '')} "
                       f"| {lv['stats']['cells']} | {features(lv['stats'])} "
                       f"| {len(lv['pieces'])} | {bonus_text} | {lv['back']} |")
        out.append("")
    out += ["A *B* marks a bonus level. *Bonus kinds* names the kind a level adds to those "
            "that may appear; the win panel of the level before announces it.", ""]
    out += ["## Difficulty report", "",
           f"The simulator's bot (`teahouse-sim`, its default player: one to two seconds of "
           f"thought per move on timed levels, a quarter of its moves at random, brooms used "
           f"when no move is left, no brooms in stock at the start) played every level "
           f"{args.runs} times (seeds 1 to {args.runs}) on each difficulty. *Win* is the share "
           f"of runs won; *used* the median of the time units (arcade, bonus levels) or moves "
           f"(puzzle) used in the runs won; *score* the median level score of all runs; "
           f"*brooms* the brooms earned per run on normal. Bonus levels always run to the end "
           f"of their time.", ""]
    for kind in make_levels.SETS:
        levels, _ = make_levels.build_set(kind)
        unit = "time units" if kind == "arcade" else "moves; time units on bonus levels"
        out += [f"### {kind.capitalize()} ({unit})", "",
                "| level | limit e/n/h | win easy | win normal | win hard | used e/n/h "
                "| score e/n/h | brooms |",
                "|---:|---|---:|---:|---:|---|---|---:|"]
        for lv in levels:
            n = lv["n"]
            r = [results[(kind, n, d)] for d in DIFFS]
            label = f"{n} B" if lv["bonus"] else f"{n}"
            out.append(
                f"| {label} | {'/'.join(x['limit'] for x in r)} "
                + " ".join(f"| {float(x['win_rate']) * 100:.0f}%" for x in r)
                + f" | {'/'.join(x['median_units_won'] for x in r)}"
                + f" | {'/'.join(x['median_score'] for x in r)}"
                + f" | {float(r[1]['brooms_earned']):.1f} |")
        out.append("")
        mean = {d: sum(float(results[(kind, n, d)]["win_rate"]) for n in range(1, 41)) / 40
                for d in DIFFS}
        out += [f"Mean win rate over the set: easy {mean['easy'] * 100:.0f}%, normal "
                f"{mean['normal'] * 100:.0f}%, hard {mean['hard'] * 100:.0f}%.", ""]

    text = open(DOC).read() if os.path.exists(DOC) else ""
    head = text.split(MARKER)[0].rstrip("\n")
    with open(DOC, "w") as f:
        f.write(head + "\n\n" + "\n".join(out))


if __name__ == "__main__":
    main()
