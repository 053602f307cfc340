#!/usr/bin/env bash
# Installs what is missing, builds the desktop program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh run
build_dir="${BUILD_DIR:-build}"
cmake -S . -B "$build_dir" -DORVANE_BUILD_TESTS=OFF -DORVANE_BUILD_BENCH=OFF
cmake --build "$build_dir" --parallel "$(nproc)" --target orvane-decoder orvane-decode
exec "$build_dir/app/orvane-decoder" "$@"
