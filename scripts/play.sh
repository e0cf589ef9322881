#!/usr/bin/env bash
# Sets up, builds and plays: a window where there is a display, otherwise a
# headless run of the autoplay bot that prints its summary.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
./scripts/build.sh dev
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec ./build/dev/farm "$@"
fi
echo "No display found: playing headless with the autoplay bot (see README for window play)."
exec ./build/dev/farm --headless --autoplay --seconds "${FARM_PLAY_SECONDS:-120}" --report build/dev/play-report.json "$@"
