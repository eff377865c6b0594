#!/usr/bin/env bash
# Installs what is missing, builds optimised (Release, in build-release/) and
# runs the program with the arguments given (headless: the build has no
# window yet).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
install_deps
source scripts/build_env.sh
BUILD_DIR=${BUILD_DIR:-build-release}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVEXIA_BUILD_TESTS=OFF
cmake --build "$BUILD_DIR"
# This build has no window: a normal start runs headless (`auth token` is
# an early command and takes no flags).
args=("$@")
case " $* " in
  " auth "* | *" --headless "*) ;;
  *) args+=(--headless) ;;
esac
exec "$BUILD_DIR/app/quorvexia" "${args[@]}"
