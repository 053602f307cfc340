#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite.
# Extra arguments go to CMake, e.g. -DORVANE_SANITIZE=ON; BUILD_DIR picks the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh test
build_dir="${BUILD_DIR:-build}"
cmake -S . -B "$build_dir" -DORVANE_WERROR=ON "$@"
cmake --build "$build_dir" --parallel "$(nproc)"
# Widget tests need no display of their own.
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build_dir" --output-on-failure --parallel "$(nproc)"
