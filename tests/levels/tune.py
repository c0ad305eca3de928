#!/usr/bin/env python3
"""Sets every level's limit ("END") from the simulator's bot, and writes tests/levels/limits.py.

Each level is played on normal with its limit scaled by a range of factors; the limit kept is
the one at which the bot wins the target share of its runs. The target falls smoothly from
almost every run on level 1 to a bit over half on level 40; bonus levels are a reward and stay
easy. Easy and hard follow from the set's "easy_mode_%" and "hard_mode_%".

    tests/levels/tune.py BUILD/tools/sim/teahouse-sim [--runs N] [--jobs N]

Then run tests/levels/make_levels.py and tests/levels/report.sh.
"""
import argparse
import concurrent.futures
import math
import os
import shutil
import subprocess
import sys

sys.dont_write_bytecode = True  # keep the source tree free of caches
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, HERE)
import make_levels  # noqa: E402

SCALES = [0.35, 0.5, 0.7, 1.0, 1.4, 2.0, 2.8, 4.0]


def target(n, bonus):
    if bonus:
        return 0.95
    return 0.97 - 0.42 * ((n - 1) / 39) ** 1.3


def run_sim(sim, root, kind, levels, runs):
    cmd = [sim, "--root", root, "--difficulty", "normal", "--runs", str(runs), "--tsv",
           "--interface", os.path.join(ROOT, "data", "interface", "interface.ini"),
           "--levels", f"{levels[0]}-{levels[1]}", f"data/levels/{kind}.ini"]
    out = subprocess.run(cmd, capture_output=True, text=True, check=True).stdout
    rates = {}
    for line in out.splitlines()[1:]:
        f = line.split("\t")
        rates[int(f[0])] = float(f[7])
    return rates


def write_scaled(root, base, scale):
    for kind in make_levels.SETS:
        levels, problems = make_levels.build_set(kind)
        if problems:
            sys.exit("\n".join(problems))
        for lv in levels:
            lv["end"] = max(1, round(base[kind][lv["n"]] * scale))
        d = os.path.join(root, "data", "levels")
        os.makedirs(os.path.join(d, "maps"), exist_ok=True)
        for lv in levels:
            with open(os.path.join(d, "maps", lv["map"] + ".map"), "w") as f:
                f.write(make_levels.map_text(lv["grid"]))
        with open(os.path.join(d, kind + ".ini"), "w", newline="") as f:
            f.write(make_levels.ini_text(kind, levels))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("sim")
    ap.add_argument("--runs", type=int, default=100)
    ap.add_argument("--jobs", type=int, default=6)
    args = ap.parse_args()

    base = {}
    for kind in make_levels.SETS:
        levels, _ = make_levels.build_set(kind)
        base[kind] = {lv["n"]: lv["end"] for lv in levels}

    tmp = tempfile.mkdtemp(prefix="teahouse-tune-")
    rates = {}  # (kind, level) -> [(scale, rate)]
    try:
        jobs = []
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as ex:
            for scale in SCALES:
                root = os.path.join(tmp, f"s{scale}")
                write_scaled(root, base, scale)
                for kind in make_levels.SETS:
                    for first in range(1, 41, 8):
                        jobs.append((scale, kind, ex.submit(run_sim, args.sim, root, kind,
                                                            (first, first + 7), args.runs)))
            for scale, kind, job in jobs:
                for n, r in job.result().items():
                    rates.setdefault((kind, n), []).append((scale, r))
    finally:
        shutil.rmtree(tmp)

    limits = {}
    for kind in make_levels.SETS:
        limits[kind] = {}
        bonus_levels = make_levels.SETS[kind]["bonus_levels"]
        for n in range(1, 41):
            want = target(n, n in bonus_levels)
            curve = sorted(rates[(kind, n)])
            # Win rate against the log of the scale; take the first crossing of the target.
            scale = curve[-1][0]
            for (s0, r0), (s1, r1) in zip(curve, curve[1:]):
                if r0 >= want:
                    scale = s0
                    break
                if r1 >= want:
                    t = (want - r0) / (r1 - r0) if r1 > r0 else 1.0
                    scale = math.exp(math.log(s0) + t * (math.log(s1) - math.log(s0)))
                    break
            limits[kind][n] = max(5, round(base[kind][n] * scale))
            print(f"{kind} {n:2d} target {want:.2f} limit {limits[kind][n]:4d} "
                  + " ".join(f"{s}:{r:.2f}" for s, r in curve))

    with open(os.path.join(HERE, "limits.py"), "w") as f:
        f.write("# Level limits set by tune.py from the simulator's bot; edit by hand or tune "
                "again.\nLIMITS = {\n")
        for kind in limits:
            f.write(f'    "{kind}": {{\n')
            for n in range(1, 41):
                f.write(f"        {n}: {limits[kind][n]},\n")
            f.write("    },\n")
        f.write("}\n")


if __name__ == "__main__":
    main()
