#!/bin/sh
# Rewrites the panel gallery's golden pictures from the current code and art. Look at every
# changed picture before committing it.
#   tests/content/regen_golden.sh [build-dir]     (default: build/release)
set -e
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/release}
cmake --build "$build" --target content_tests
cd "$build/tests/content"
TEAHOUSE_UPDATE_GOLDEN=1 ./content_tests --gtest_filter='Presets/PanelGallery.*'
git -C "$root" status --short tests/content/golden
