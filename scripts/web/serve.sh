#!/usr/bin/env bash
# Builds the browser version and serves it on this machine: open the printed
# address (add ?autoplay to watch the bot play). PORT chooses the port.
set -euo pipefail
cd "$(dirname "$0")/../.."
./scripts/web/build.sh
port=${PORT:-8080}
echo "open http://localhost:$port/farm.html"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build/web
