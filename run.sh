#!/usr/bin/env bash
# Installs what is missing, builds optimised (Release, in build-release/) and
# runs the program.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
install_deps
source scripts/build_env.sh
BUILD_DIR=${BUILD_DIR:-build-release}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVEXIA_BUILD_TESTS=OFF
cmake --build "$BUILD_DIR"
echo "The program's entry point does not exist yet; running the benchmark suite instead."
exec "$BUILD_DIR/bench/quorvexia_bench" "$@"
