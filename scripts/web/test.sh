#!/usr/bin/env bash
# Tests of the browser build (after scripts/web/build.sh): the engine's
# navigation tests on the page's backend in node, then the page itself in
# headless Chromium. The save tests also run the desktop program (build/dev).
set -euo pipefail
cd "$(dirname "$0")/../.."
for f in build/web/farm.html build/web/web_nav_test.js; do
  [ -f "$f" ] || { echo "$f is missing: run scripts/web/build.sh first" >&2; exit 1; }
done
[ -d web/node_modules/playwright-core ] || ./scripts/web/setup.sh
echo "--- navigation (grid backend, node) ---"
# This emscripten's loader predates node's own fetch and must not see it.
node --no-experimental-fetch build/web/web_nav_test.js
echo "--- the page (headless Chromium) ---"
node --test web/tests/
