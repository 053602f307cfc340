#!/usr/bin/env bash
# Photographs the logbook window under Xvfb with openbox, on a logbook of a month of generated
# passes, at scale 1 and 2 on a 1280x1024 screen: OUT_DIR/logbook_1x.png and logbook_2x.png.
# Usage: scripts/logbook_screenshots.sh [OUT_DIR]   (default out/screenshots; BUILD_DIR: build)
set -euo pipefail
cd "$(dirname "$0")/.."

out_dir="${1:-out/screenshots}"
build_dir="${BUILD_DIR:-build}"
for tool in Xvfb xauth openbox import; do
  if ! command -v "$tool" >/dev/null; then
    echo "$0: '$tool' is missing; scripts/deps.sh test installs it" >&2
    exit 1
  fi
done
cmake --build "$build_dir" --parallel 6 --target orvane-decoder fill-logbook >/dev/null

mkdir -p "$out_dir"
out_dir="$(cd "$out_dir" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$build_dir/app/orvane-decoder" "$work/"
"$build_dir/bench/support/fill-logbook" "$work/logbook.sqlite" >/dev/null
printf 'LOGBOOK=%s\n' "$work/logbook.sqlite" >"$work/conf.ini"

# One run per scale, each with settings of its own so that neither inherits a window size.
photograph() {
  local scale="$1" shot="$2"
  export XDG_CONFIG_HOME="$work/config-$scale"
  openbox >/dev/null 2>&1 &
  local wm=$!
  sleep 1
  QT_SCALE_FACTOR="$scale" "$work/orvane-decoder" --logbook >"$work/log-$scale" 2>&1 &
  local program=$!
  sleep 4
  import -window root "$shot"
  kill "$program" "$wm" 2>/dev/null || true
  wait "$program" "$wm" 2>/dev/null || true
}
export -f photograph
export work
unset QT_QPA_PLATFORM
source scripts/virtual_display.sh
with_virtual_display bash -c "photograph 1 '$out_dir/logbook_1x.png'"
with_virtual_display bash -c "photograph 2 '$out_dir/logbook_2x.png'"
echo "screenshots in $out_dir"
