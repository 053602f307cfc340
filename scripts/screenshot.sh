#!/usr/bin/env bash
# Starts the desktop program under Xvfb with the sample log, steps through the frames and writes
# screenshots of the main window and the Info window, then presses "S" and checks the PNG the
# program saved itself (a copy of it goes to OUT_DIR as capture.png).
# Usage: scripts/screenshot.sh [OUT_DIR] [LOG]   (defaults: out/screenshots, samples/beacons.txt)
# BUILD_DIR picks the build folder (default build). RECORDING=FILE also opens that recording at
# start and photographs the window while it is read and when it is done.
set -euo pipefail
cd "$(dirname "$0")/.."

out_dir="${1:-out/screenshots}"
log="${2:-samples/beacons.txt}"
build_dir="${BUILD_DIR:-build}"

for tool in Xvfb xauth dbus-run-session import; do
  if ! command -v "$tool" >/dev/null; then
    echo "$0: '$tool' is missing; scripts/deps.sh test installs it" >&2
    exit 1
  fi
done
if ! /usr/bin/python3 -c 'import pyatspi' 2>/dev/null; then
  echo "$0: python3-pyatspi is missing; scripts/deps.sh test installs it" >&2
  exit 1
fi
if [ ! -x "$build_dir/app/orvane-decoder" ]; then
  cmake -S . -B "$build_dir" -DORVANE_WERROR=ON >/dev/null
  cmake --build "$build_dir" --parallel "$(nproc)" --target orvane-decoder
fi

# A program folder of its own, whose conf.ini sends the captures to OUT_DIR/captures and keeps
# the beacons heard out of the user's logbook.
mkdir -p "$out_dir/captures"
out_dir="$(cd "$out_dir" && pwd)"
program_folder="$(mktemp -d)"
trap 'rm -rf "$program_folder"' EXIT
cp "$build_dir/app/orvane-decoder" "$program_folder/"
printf 'IMAGE_PATH=%s\r\nSCREENSHOT=yes\r\nLOGBOOK=logbook.sqlite\r\n' "$out_dir/captures" \
  >"$program_folder/conf.ini"

unset QT_QPA_PLATFORM
source scripts/virtual_display.sh
with_virtual_display dbus-run-session -- /usr/bin/python3 scripts/screenshot_driver.py \
  "$program_folder/orvane-decoder" "$log" "$out_dir"
if [ -n "${RECORDING:-}" ]; then
  with_virtual_display dbus-run-session -- /usr/bin/python3 scripts/screenshot_recording_driver.py \
    "$program_folder/orvane-decoder" "$(realpath "$RECORDING")" "$out_dir"
fi
