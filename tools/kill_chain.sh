#!/usr/bin/env bash
# The kill-restart chain: the game, played by its bot in one data folder, is
# killed with SIGKILL at a random moment and started again, KILLS times. After
# each kill the store must open, the progress must decrypt and read as a
# record, nothing may have been kept aside, and level, experience, unlocked
# objects and play time must never go back. (A run loses at most what it did
# since its last flush; it started from what the run before it flushed, so
# across runs the stored progress can only grow.)
#
#   tools/kill_chain.sh [KILLS] [DATA_DIR]
#
# KILLS defaults to 30, DATA_DIR to a fresh temporary folder (kept when the
# chain fails). FARM_BUILD picks the build (default build/dev, which must hold
# farm and save_dump). Runs are headless and unpaced, so each covers a minute
# or more of play in a second or two of wall time.
set -euo pipefail
cd "$(dirname "$0")/.."
kills="${1:-30}"
data="${2:-}"
build="${FARM_BUILD:-build/dev}"
farm="$build/farm"
dump="$build/save_dump"
for b in "$farm" "$dump"; do
  if [ ! -x "$b" ]; then
    echo "kill chain: $b is missing (build the dev preset first)" >&2
    exit 2
  fi
done
fresh=0
if [ -z "$data" ]; then
  data="$(mktemp -d)"
  fresh=1
fi
log="$data/chain.log"
: >"$log"

fail() {
  echo "kill chain: FAILED after $1 kill(s): $2 (data folder $data; log $log)" >&2
  exit 1
}

# "a <= b" for the decimal numbers save_dump prints.
le() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a <= b) }'; }

prev_lv=0 prev_exp=0 prev_unlocked=0 prev_seconds=0
first="" last=""
for ((k = 1; k <= kills; k++)); do
  "$farm" --headless --autoplay --seconds 1000000 --data-dir "$data" >>"$log" 2>&1 &
  pid=$!
  # 0.2 to 3.2 s: sometimes inside the start-up, mostly in play.
  sleep "$(awk -v r="$RANDOM" 'BEGIN { printf "%.3f", 0.2 + 3.0 * r / 32767 }')"
  if ! kill -0 "$pid" 2>/dev/null; then
    status=0
    wait "$pid" || status=$?
    fail "$k" "the game ended by itself with status $status"
  fi
  kill -KILL "$pid"
  wait "$pid" 2>/dev/null || true

  if ! out="$("$dump" --check --data-dir "$data" 2>>"$log")"; then
    # Killed before the first flush on a fresh folder: nothing stored yet is fine.
    if [ -z "$first" ] && tail -n 1 "$log" | grep -q "no progress stored\|no prefs.sqlite3"; then
      echo "kill $k: nothing stored yet" >>"$log"
      continue
    fi
    fail "$k" "the stored progress does not check out ($(tail -n 1 "$log"))"
  fi
  read -r _ lv _ exp _ unlocked _ seconds <<<"$out"
  echo "kill $k: $out" >>"$log"
  if ! le "$prev_lv" "$lv" || ! le "$prev_exp" "$exp" || ! le "$prev_unlocked" "$unlocked" ||
     ! le "$prev_seconds" "$seconds"; then
    fail "$k" "progress went back: level $prev_lv -> $lv, exp $prev_exp -> $exp, unlocked $prev_unlocked -> $unlocked, play time $prev_seconds -> $seconds s"
  fi
  prev_lv=$lv prev_exp=$exp prev_unlocked=$unlocked prev_seconds=$seconds
  [ -n "$first" ] || first="$out"
  last="$out"
done
echo "kill chain: $kills kills, every restart found a whole record, nothing kept aside, no progress lost; from ${first:-nothing} to ${last:-nothing}"
if [ "$fresh" -eq 1 ]; then rm -rf "$data"; fi
