#!/usr/bin/env bash
# Regenerates the difficulty report in docs/levels.md with the simulator of a build:
#   tests/levels/report.sh [BUILD_DIR] [RUNS]     (default build/release, 100 runs)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/release}
runs=${2:-100}
cmake --build "$build" --target teahouse-sim
exec python3 tests/levels/report.py "$build/tools/sim/teahouse-sim" --runs "$runs"
