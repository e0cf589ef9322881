#!/usr/bin/env bash
# Configures and builds one preset (default: dev).
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-dev}"
if [ ! -f "build/$preset/build.ninja" ]; then
  cmake --preset "$preset" >/dev/null
fi
# A sanitizer compile of a test file can take over a gigabyte: keep the number
# of parallel compiles within the memory that is free now.
cores=$(nproc 2>/dev/null || echo 2)
free_kb=$(awk '/MemAvailable/ {print $2}' /proc/meminfo 2>/dev/null || echo 0)
per_job_kb=900000
[ "$preset" = asan ] && per_job_kb=1600000
jobs=$(( free_kb / per_job_kb ))
[ "$jobs" -lt 1 ] && jobs=1
[ "$jobs" -gt $((cores + 2)) ] && jobs=$((cores + 2))
cmake --build --preset "$preset" -j "$jobs"
