#!/usr/bin/env bash
# Installs what is missing, builds and runs the program.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
install_deps
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja
cmake --build "$BUILD_DIR"
echo "The program's entry point does not exist yet; running the benchmark suite instead."
exec "$BUILD_DIR/bench/quorvexia_bench" "$@"
