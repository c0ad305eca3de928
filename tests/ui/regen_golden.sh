#!/bin/sh
# Rewrites the UI gallery's golden pictures from the current code. Look at every changed
# picture before committing it.
#   tests/ui/regen_golden.sh [build-dir]     (default: build/release)
set -e
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/release}
cmake --build "$build" --target ui_test
cd "$build/tests/ui"
TEAHOUSE_UPDATE_GOLDEN=1 ./ui_test --gtest_filter='Gallery*:*Drive*'
git -C "$root" status --short tests/ui/golden
