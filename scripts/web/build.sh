#!/usr/bin/env bash
# Builds the browser version: the web libraries (once per machine, cached), the
# font subsets, then build/web/farm.html with its .js, .wasm and .data.
set -euo pipefail
cd "$(dirname "$0")/../.."
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
FARM_WEB_PREFIX=$(./scripts/web/deps.sh)
export FARM_WEB_PREFIX
export FARM_WEB_FONTS="$PWD/build/web/fonts"
./scripts/web/fonts.sh "$FARM_WEB_FONTS" 2> >(grep -v 'FFTM NOT subset' >&2)
cmake --preset web >/dev/null
jobs=${FARM_WEB_JOBS:-$(nproc 2>/dev/null || echo 2)}
[ "$jobs" -gt 4 ] && jobs=4
cmake --build --preset web -j "$jobs"
echo "built build/web/farm.html"
