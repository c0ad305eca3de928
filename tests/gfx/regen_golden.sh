#!/usr/bin/env bash
# Redraws the golden pictures of the graphics tests into tests/gfx/golden/.
# Usage: tests/gfx/regen_golden.sh [build dir]   (default: build/release)
# Look at every changed picture before committing it.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${1:-$root/build/release}"
cmake --build "$build" --target gfx_tests
mkdir -p "$build/tests/gfx"
cd "$build/tests/gfx"
TEAHOUSE_REGEN_GOLDEN=1 ./gfx_tests --gtest_filter='Golden.*'
git -C "$root" status --short tests/gfx/golden
