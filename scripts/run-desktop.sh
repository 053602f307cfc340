#!/usr/bin/env bash
# Installs what is missing, builds the desktop program and starts it.
# BUILD_DIR picks the build folder (default build, shared with scripts/test.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh run
build_dir="${BUILD_DIR:-build}"
# The compile flags of scripts/test.sh, so switching between the two rebuilds nothing. A new
# folder leaves out the tests and benchmarks (their packages come with scripts/deps.sh test);
# a folder that has them keeps them.
options=(-DORVANE_WERROR=ON -DORVANE_BUILD_GUI=ON)
if [ ! -f "$build_dir/CMakeCache.txt" ]; then
  options+=(-DORVANE_BUILD_TESTS=OFF -DORVANE_BUILD_BENCH=OFF)
fi
cmake -S . -B "$build_dir" "${options[@]}"
cmake --build "$build_dir" --parallel "$(nproc)" --target orvane-decoder orvane-decode
exec "$build_dir/app/orvane-decoder" "$@"
