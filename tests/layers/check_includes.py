#!/usr/bin/env python3
"""Checks every #include of the source tree against the layer order.

Layers, lowest first: platform <- base <- res <- gfx/snd <- ui <- game <- content <- menus
<- app. A file may include headers of its own folder and of the layers below it; gfx and snd
sit side by side and do not include each other. Besides:

- platform/ includes nothing of the layers above but base/codes.h, a header with no
  dependencies (the window-message and key codes the backends produce);
- the rules library: a file of game/ that teahouse_rules compiles, or that one of those
  files includes (directly or through other game/ headers), includes only base/, res/ and
  other game/ files of the rules; the game screen's files in game/ may use ui/, gfx/ and snd/
  as well;
- tools/sim/ (the level simulator) keeps to the rules library: base/, res/, the rules files
  of game/ and tools/;
- tests/<layer>/ may include its layer and what lies below it, plus tests/ and tools/;
  every other file of tests/, tools/, bench/ and fuzz/ may include anything but app/;
- only platform/ and tests/platform/ include SDL headers (tests/layers/ holds a probe that
  breaks that rule on purpose and is not checked).

Usage: check_includes.py ROOT RULES_SOURCE... (the rules sources relative to ROOT/game), or
check_includes.py --self-test. Prints one line per violation (file:line: what and why) and
exits with 1 when there is any.
"""

import os
import re
import sys
import tempfile

RANK = {
    "platform": 0,
    "base": 1,
    "res": 2,
    "gfx": 3,
    "snd": 3,
    "ui": 4,
    "game": 5,
    "content": 6,
    "menus": 7,
    "app": 8,
}
OTHER = ("tools", "tests", "bench", "fuzz")
PLATFORM_MAY_USE = {"base/codes.h"}
RULES_MAY_USE = ("base", "res")
SOURCE_EXT = (".h", ".hpp", ".cpp", ".cc", ".c")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def source_files(root):
    for top in list(RANK) + list(OTHER):
        base = os.path.join(root, top)
        for folder, dirs, files in os.walk(base):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(SOURCE_EXT):
                    yield os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")


def includes_of(root, path):
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if m:
                yield number, m.group(1) == "<", m.group(2)


def rules_files(root, rules_sources):
    """The game/ files of the rules library: its sources and every game/ file they reach."""
    pending = ["game/" + s for s in rules_sources]
    seen = set()
    while pending:
        path = pending.pop()
        if path in seen or not os.path.isfile(os.path.join(root, path)):
            continue
        seen.add(path)
        for _, system, target in includes_of(root, path):
            if not system and target.startswith("game/"):
                pending.append(target)
    return seen


def allowed(path, target, rules):
    """None when `path` may include the project header `target`, else the reason."""
    top = path.split("/")[0]
    to = target.split("/")[0]
    if top == "platform" or path.startswith("tests/platform/"):
        if to == "platform" or target in PLATFORM_MAY_USE or (top == "tests" and to == "tests"):
            return None
        return "platform/ includes only its own headers and base/codes.h"
    if path in rules or path.startswith("tools/sim/"):
        if to in RULES_MAY_USE or target in rules or (to == "tools" and top == "tools"):
            return None
        if to == "game":
            return "the rules library includes only game/ files of the rules (%s is not one)" % target
        return "the rules library includes only base/, res/ and the rules files of game/"
    if top in RANK:
        if to == top:
            return None
        if to in RANK and RANK[to] < RANK[top]:
            return None
        return "%s/ may include only its own folder and the layers below it" % top
    # tests/, tools/, bench/, fuzz/
    parts = path.split("/")
    if top == "tests" and len(parts) > 2 and parts[1] in RANK:
        layer = parts[1]
        if to in ("tests", "tools") and layer != "platform":
            return None
        if to == layer or (to in RANK and RANK[to] < RANK[layer]):
            return None
        return "tests/%s/ may include only %s/ and the layers below it" % (layer, layer)
    if to == "app":
        return "only app/ and its tests include app/"
    return None


def check(root, rules_sources):
    rules = rules_files(root, rules_sources)
    problems = []
    for path in source_files(root):
        if path.startswith("tests/layers/"):
            continue  # the probes of this check break the rules on purpose
        top = path.split("/")[0]
        for number, system, target in includes_of(root, path):
            if system:
                if target.startswith("SDL") and not (
                    top == "platform" or path.startswith("tests/platform/")
                ):
                    problems.append(
                        "%s:%d: includes <%s>: only platform/ includes SDL headers"
                        % (path, number, target)
                    )
                continue
            to = target.split("/")[0]
            if "/" not in target or (to not in RANK and to not in OTHER):
                continue  # a header beside the file, or not one of the project's folders
            why = allowed(path, target, rules)
            if why:
                problems.append('%s:%d: includes "%s": %s' % (path, number, target, why))
    return problems


def self_test():
    """Runs the check on a small tree with one violation of each rule and clean cases."""
    files = {
        "base/log.h": ['#include "platform/platform.h"'],
        "platform/platform.h": ['#include "base/codes.h"'],
        "platform/bad.cpp": ['#include "base/log.h"'],
        "res/ok.cpp": ['#include "base/log.h"', '#include "platform/platform.h"'],
        "res/up.cpp": ["", '#include "gfx/sprite.h"'],
        "gfx/side.cpp": ['#include "snd/sound.h"'],
        "game/board.cpp": ['#include "game/board.h"', '#include "res/ini.h"'],
        "game/board.h": ['#include "base/rng.h"', '#include "ui/wnd.h"'],
        "game/level.cpp": ["#include <SDL.h>"],
        "game/screen.cpp": ['#include "ui/wnd.h"', '#include "game/board.h"'],
        "tools/sim/main.cpp": ['#include "game/screen.h"'],
        "tests/ui/wnd_test.cpp": ['#include "ui/wnd.h"', '#include "content/resources.h"'],
        "tests/e2e/e2e_test.cpp": ['#include "platform/platform.h"', '#include "app/shell.h"'],
        "tests/platform/sdl_test.cpp": ["#include <SDL.h>"],
    }
    expected = [
        'game/board.h:2: includes "ui/wnd.h": the rules library includes only',
        "game/level.cpp:1: includes <SDL.h>: only platform/",
        'gfx/side.cpp:1: includes "snd/sound.h": gfx/ may include only',
        'platform/bad.cpp:1: includes "base/log.h": platform/ includes only',
        'res/up.cpp:2: includes "gfx/sprite.h": res/ may include only',
        'tests/e2e/e2e_test.cpp:2: includes "app/shell.h": only app/',
        'tests/ui/wnd_test.cpp:2: includes "content/resources.h": tests/ui/ may include only',
        'tools/sim/main.cpp:1: includes "game/screen.h": the rules library includes only game/',
    ]
    with tempfile.TemporaryDirectory() as root:
        for path, lines in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as f:
                f.write("\n".join(lines) + "\n")
        got = check(root, ["board.cpp", "level.cpp"])
    failures = []
    for want in expected:
        if not any(line.startswith(want) for line in got):
            failures.append("not reported: " + want)
    for line in got:
        if not any(line.startswith(want) for want in expected):
            failures.append("reported wrongly: " + line)
    for f in failures:
        print(f)
    return 1 if failures else 0


def main(argv):
    if len(argv) == 2 and argv[1] == "--self-test":
        return self_test()
    if len(argv) < 3:
        print("usage: check_includes.py ROOT RULES_SOURCE... | --self-test", file=sys.stderr)
        return 2
    problems = check(argv[1], argv[2:])
    for p in problems:
        print(p)
    if problems:
        print("%d include(s) break the layer order" % len(problems))
        return 1
    print("every include keeps to the layer order")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
