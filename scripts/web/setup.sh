#!/usr/bin/env bash
# The web build's tools beyond Debian's packages (scripts/setup.sh installs
# those with FARM_WITH_WEB=1): playwright-core for the browser tests, into web/.
set -euo pipefail
cd "$(dirname "$0")/../.."
if [ ! -d web/node_modules/playwright-core ]; then
  echo "setup: installing the browser tests' node packages"
  # The exact versions are in web/package.json; no lock file is kept.
  (cd web && npm install --no-package-lock --no-audit --no-fund --loglevel=error)
fi
