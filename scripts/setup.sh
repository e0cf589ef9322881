#!/usr/bin/env bash
# Installs every Debian package the project builds, tests and plays with.
# Idempotent: skips apt entirely when everything is already there.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git python3 python3-matplotlib
  libgtest-dev libgmock-dev libbenchmark-dev
  libsdl2-dev libsdl2-ttf-dev libgl-dev libegl-dev libgles-dev
  libssl-dev libcurl4-openssl-dev libsqlite3-dev sqlite3
  nlohmann-json3-dev libglm-dev libfmt-dev
  librecast-dev libimgui-dev libstb-dev libcpp-httplib-dev
  fonts-noto-cjk fonts-dejavu-core
  xvfb xauth mesa-utils libgl1-mesa-dri
  clang-14 libclang-rt-14-dev
)
# The browser build: emscripten, tclsh and perl build its libraries from Debian's
# sources, fonttools subsets its fonts, Chromium runs its tests.
if [ "${FARM_WITH_WEB:-0}" = 1 ]; then
  PACKAGES+=(emscripten tcl perl fonttools chromium)
  # Node's own package manager, unless a node that bundles it is there already.
  command -v npm >/dev/null 2>&1 || PACKAGES+=(npm)
fi
web_setup() {
  if [ "${FARM_WITH_WEB:-0}" = 1 ]; then "$(dirname "$0")/web/setup.sh"; fi
}

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  web_setup
  exit 0
fi
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
web_setup
