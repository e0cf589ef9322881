#!/usr/bin/env bash
# Sets up, builds and runs every test. Screenshot tests run under Xvfb when it is
# installed (setup installs it) and are reported as skipped when no GL is possible.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-dev}"
./scripts/setup.sh
./scripts/build.sh "$preset"
jobs=$(nproc 2>/dev/null || echo 2)
run=(ctest --preset "$preset" -j "$jobs")
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
  xvfb-run -a -s "-screen 0 1280x1024x24" "${run[@]}"
else
  "${run[@]}"
fi
