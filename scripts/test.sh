#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite.
# Extra arguments go to CMake, e.g. -DORVANE_SANITIZE=ON; BUILD_DIR picks the build folder
# (default build, shared with scripts/run-desktop.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh test
build_dir="${BUILD_DIR:-build}"
# Every option the suite relies on is set, whatever configured the folder before; the compile
# flags are those of scripts/run-desktop.sh, so switching between the two rebuilds nothing.
cmake -S . -B "$build_dir" -DORVANE_WERROR=ON -DORVANE_BUILD_GUI=ON -DORVANE_BUILD_TESTS=ON \
  -DORVANE_BUILD_BENCH=ON "$@"
cmake --build "$build_dir" --parallel "$(nproc)"
# Widget tests need no display of their own.
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build_dir" --output-on-failure --parallel "$(nproc)"
