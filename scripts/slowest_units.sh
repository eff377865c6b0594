#!/usr/bin/env bash
# Prints the slowest translation units of the last build, from ninja's log:
# seconds, then the object file. Run it after a cold build (ccache hits take
# no time) and before landing a change that adds heavy code.
#   scripts/slowest_units.sh [BUILD_DIR] [COUNT]
set -euo pipefail
BUILD_DIR=${1:-build}
COUNT=${2:-10}
LOG="$BUILD_DIR/.ninja_log"
if [ ! -f "$LOG" ]; then
  echo "no ninja log at $LOG: build with Ninja first" >&2
  exit 1
fi
# The log appends a line per step and build; the last line for an output is
# its latest build. Times are wall milliseconds, so build with -j no higher
# than the machine's cores for figures close to CPU time.
awk -F'\t' '
  /^#/ { next }
  $4 ~ /\.o$/ { ms[$4] = $2 - $1 }
  END {
    for (o in ms) { total += ms[o]; n++; printf "%8.1f  %s\n", ms[o] / 1000, o | "sort -rn" }
    close("sort -rn")
    printf "%8.1f  total over %d object files\n", total / 1000, n > "/dev/stderr"
  }' "$LOG" 2>"$BUILD_DIR/.slowest_total" | head -n "$COUNT"
cat "$BUILD_DIR/.slowest_total"
rm -f "$BUILD_DIR/.slowest_total"
