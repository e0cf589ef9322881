#!/usr/bin/env bash
# Builds the fuzz targets (the fuzz preset: clang with libFuzzer, the address
# sanitizer, and the undefined-behaviour checks on the fuzzed readers) and runs each for SECONDS (default 20),
# starting from its seed corpus in fuzz/corpus/<name>. What the runs learn is
# kept in build/fuzz/corpus, so later runs start further on. A crash, a hang or
# a leak leaves its input in build/fuzz/crashes and fails the script.
#
#   scripts/fuzz.sh [SECONDS] [NAME...]
#
# Names are the fuzz/fuzz_<name>.cpp files: save_text, json_record, table_csv,
# tables, event_answer (default: all of them).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"
if [ $# -gt 0 ]; then shift; fi
./scripts/build.sh fuzz
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for f in fuzz/fuzz_*.cpp; do
    n="$(basename "$f" .cpp)"
    names+=("${n#fuzz_}")
  done
fi
mkdir -p build/fuzz/crashes
total=0
failed=0
for n in "${names[@]}"; do
  work="build/fuzz/corpus/$n"
  log="build/fuzz/fuzz_$n.log"
  mkdir -p "$work"
  if build/fuzz/fuzz/"fuzz_$n" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
      -artifact_prefix="build/fuzz/crashes/$n-" "$work" "fuzz/corpus/$n" >"$log" 2>&1; then
    runs="$(awk '/stat::number_of_executed_units/ { print $2 }' "$log")"
    echo "fuzz $n: ${runs:-0} executions in ${seconds} s, no crash"
    total=$((total + ${runs:-0}))
  else
    echo "fuzz $n: FAILED, input in build/fuzz/crashes (log $log)"
    tail -n 40 "$log"
    failed=1
  fi
done
echo "fuzz: $total executions in all"
exit "$failed"
