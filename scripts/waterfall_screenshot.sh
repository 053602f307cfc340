#!/usr/bin/env bash
# Photographs the Waterfall window as a user sees it: under Xvfb with a window manager, a
# recording of a drifting beacon and a second station (made with the Morse generator) is opened,
# then File > Waterfall; with LIVE=1 the recording is instead played into an output of a sound
# server of the script's own and listened to from that output's monitor, as from an SDR program.
# Usage: scripts/waterfall_screenshot.sh [OUT_DIR]   (default out/screenshots)
# BUILD_DIR picks the build folder (default build); QT_SCALE_FACTOR is passed on.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${BUILD_DIR:-build}"

shoot() {
  local name=$1
  local window
  window=$(xdotool search --name '^Waterfall$' | head -1)
  import -window "$window" "$out_dir/$name"
  echo "wrote $out_dir/$name"
}

# The part that runs on the virtual display (with_virtual_display runs a program, not a function).
if [ "${1:-}" = --on-display ]; then
  work="$2"
  out_dir="$3"
  export HOME="$work/home"
  openbox >/dev/null 2>&1 &
  wm=$!
  server=""
  sleep 1
  if [ "${LIVE:-0}" = 1 ]; then
    export XDG_RUNTIME_DIR="$work/pulse" PULSE_RUNTIME_PATH="$work/pulse/run"
    pulseaudio --daemonize=no --exit-idle-time=-1 -n --use-pid-file=no --disallow-exit \
      "--load=module-native-protocol-unix auth-anonymous=1 socket=$work/pulse/native" \
      "--load=module-null-sink sink_name=sdr_out sink_properties=device.description=SDR_Out" \
      >"$work/pulse.log" 2>&1 &
    server=$!
    export PULSE_SERVER="unix:$work/pulse/native"
    printf '[input]\nsource=sdr_out.monitor\ndescription=Monitor of SDR_Out\n' \
      >"$HOME/.config/orvane-decoder/listening.conf"
    sleep 2
    "$build_dir/app/orvane-decoder" >"$work/app.log" 2>&1 &
  else
    "$build_dir/app/orvane-decoder" "$work/pass.wav" >"$work/app.log" 2>&1 &
  fi
  app=$!
  main=$(xdotool search --sync --name 'ORVANE-1' | head -1)
  xdotool windowactivate --sync "$main"
  sleep 1
  if [ "${LIVE:-0}" = 1 ]; then
    xdotool key --window "$main" ctrl+l
    sleep 0.5
  fi
  xdotool key --window "$main" alt+f
  sleep 0.5
  xdotool key w
  if [ "${LIVE:-0}" = 1 ]; then
    paplay --device=sdr_out "$work/pass.wav" &
    player=$!
    sleep 30
    shoot waterfall_listening.png
    wait "$player"
    sleep 3
    shoot waterfall_listened.png
  else
    sleep 4
    shoot waterfall_recording.png
  fi
  kill "$app" "$wm" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
  fi
  exit 0
fi

out_dir="${1:-out/screenshots}"
for tool in Xvfb xauth openbox xdotool import; do
  if ! command -v "$tool" >/dev/null; then
    echo "$0: '$tool' is missing; scripts/deps.sh test installs it" >&2
    exit 1
  fi
done
cmake --build "$build_dir" --parallel 6 --target orvane-decoder morse_bench_tool >/dev/null
mkdir -p "$out_dir"
out_dir="$(cd "$out_dir" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$build_dir/bench/morse/morse_bench_tool" render --variant drift --snr 3 --beacons 6 \
  --qrm-offset 400 --qrm-db -3 --seed 4 "$work/pass.wav" "$work/sent.txt" >/dev/null
mkdir -p "$work/home/.config/orvane-decoder" "$work/pulse"
chmod 700 "$work/pulse"
source scripts/virtual_display.sh
with_virtual_display "$0" --on-display "$work" "$out_dir"
