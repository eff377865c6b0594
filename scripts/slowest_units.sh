#!/usr/bin/env bash
# Prints the slowest translation units of the last build, from ninja's log:
# seconds, the project headers the unit reaches, then the object file; then
# the units that reach the most project headers. Run it after a cold build
# (ccache hits take no time) and before landing a change that adds heavy
# code or includes a heavy header where it was not.
#   scripts/slowest_units.sh [BUILD_DIR] [COUNT]
# A project header is a .hpp or .h file of this repository (generated files
# of the build folder not counted), reached directly or through others; the
# counts come from the dependency lists ninja keeps of the last build, so
# they need no compiler run. The budget for the widely included headers is
# in docs/architecture.md ("Building fast").
set -euo pipefail
BUILD_DIR=${1:-build}
COUNT=${2:-10}
LOG="$BUILD_DIR/.ninja_log"
if [ ! -f "$LOG" ]; then
  echo "no ninja log at $LOG: build with Ninja first" >&2
  exit 1
fi
BUILD_ABS=$(realpath "$BUILD_DIR")
SOURCE_DIR=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$BUILD_DIR/CMakeCache.txt")

# Project headers per object file: ninja's dependency lists name each file
# relative to the build folder or absolute; every path is resolved once.
HEADERS=$(mktemp)
trap 'rm -f "$HEADERS" "$HEADERS.paths" "$HEADERS.resolved"' EXIT
ninja -C "$BUILD_DIR" -t deps 2>/dev/null | awk '
  /^[^ ].*: #deps/ { obj = substr($0, 1, index($0, ": #deps") - 1); next }
  /^    / && obj ~ /\.o$/ && $1 ~ /\.(hpp|h)$/ { print obj "\t" $1 }' >"$HEADERS"
cut -f2 "$HEADERS" | sort -u >"$HEADERS.paths"
(cd "$BUILD_ABS" && tr '\n' '\0' <"$HEADERS.paths" | xargs -0 -r realpath -m) |
  paste "$HEADERS.paths" - >"$HEADERS.resolved"

# The log appends a line per step and build; the last line for an output is
# its latest build. Times are wall milliseconds, so build with -j no higher
# than the machine's cores for figures close to CPU time.
awk -F'\t' -v src="$SOURCE_DIR/" -v bld="$BUILD_ABS/" -v count="$COUNT" '
  FILENAME == ARGV[1] {
    project[$1] = index($2, src) == 1 && index($2, bld) != 1
    next
  }
  FILENAME == ARGV[2] {
    if (project[$2]) reached[$1]++
    next
  }
  /^#/ { next }
  $4 ~ /\.o$/ { ms[$4] = $2 - $1 }
  END {
    for (o in ms) {
      total += ms[o]; n++; headers += reached[o]
      printf "%8.1f  %4d  %s\n", ms[o] / 1000, reached[o], o | "sort -rn | head -n " count
    }
    close("sort -rn | head -n " count)
    printf "%8.1f  total over %d object files\n", total / 1000, n
    printf "\nproject headers reached, most first (%d over all units):\n", headers
    for (o in ms) printf "%4d  %s\n", reached[o], o | "sort -rn | head -n " count
    close("sort -rn | head -n " count)
  }' "$HEADERS.resolved" "$HEADERS" "$LOG"
