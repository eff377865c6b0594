#!/usr/bin/env bash
# Installs what is missing, builds optimised (Release, in build-release/) and
# runs the program with the arguments given: in a window on a display,
# headless without one.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
install_deps
source scripts/build_env.sh
BUILD_DIR=${BUILD_DIR:-build-release}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVEXIA_BUILD_TESTS=OFF
cmake --build "$BUILD_DIR"
# Without a display (neither DISPLAY nor WAYLAND_DISPLAY) the program runs
# headless; `auth token` is an early command and takes no flags.
args=("$@")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  case " $* " in
    " auth "* | *" --headless "*) ;;
    *) args+=(--headless) ;;
  esac
fi
exec "$BUILD_DIR/app/quorvexia" "${args[@]}"
