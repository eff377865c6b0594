# Sourced by test.sh and run.sh: the compiler cache's keys and the build
# and test steps they share.

# The cache keys sources by their path below this checkout, so a clone in
# another folder on the same machine (CI's fresh clone) reuses the results
# of an earlier build instead of compiling everything again.
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1

# Sanitizer reports stop the test with a non-zero exit and a stack trace.
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}"

# build_and_test DIR [CMAKE_ARGS...] [-- CTEST_ARGS...]
build_and_test() {
  local dir=$1
  shift
  local cmake_args=() ctest_args=()
  while (($#)) && [ "$1" != "--" ]; do
    cmake_args+=("$1")
    shift
  done
  (($#)) && shift
  ctest_args=("$@")
  # Each step stops the function on failure even where the caller tests its
  # status (which turns set -e off inside it).
  cmake -S . -B "$dir" -G Ninja "${cmake_args[@]}" || return
  cmake --build "$dir" || return
  ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" "${ctest_args[@]}"
}
