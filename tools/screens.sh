#!/bin/sh
# Writes a picture of the play screen and of every popup, in English and
# Korean, into a folder:  tools/screens.sh OUT_DIR [path/to/farm]
# Needs an X server (run under xvfb-run on a machine without a display).
set -e
out=${1:?usage: tools/screens.sh OUT_DIR [farm]}
farm=${2:-build/dev/farm}
mkdir -p "$out"
popups=$("$farm" --headless --popup '?' 2>&1 | sed -n 's/.*the popups are://p')
for lang in en ko; do
  data=$(mktemp -d)
  "$farm" --screenshot "$out/play_$lang.png" --at 5.5 --autoplay --lang "$lang" --data-dir "$data" >/dev/null 2>&1
  for p in $popups; do
    "$farm" --screenshot "$out/popup_${p}_$lang.png" --at 8 --lang "$lang" --popup "$p" --data-dir "$data" >/dev/null 2>&1
  done
  rm -rf "$data"
done
ls "$out"
