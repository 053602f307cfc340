#!/usr/bin/env bash
# Runs COMMAND [ARG...] on an X display of its own (Xvfb, see scripts/virtual_display.sh).
# Exit status 77 (skipped) when Xvfb or xauth is not installed.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
for tool in Xvfb xauth setpriv; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: '$tool' is not installed (scripts/deps.sh test installs it)"
    exit 77
  fi
done
unset DISPLAY WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb
source "$here/../../scripts/virtual_display.sh"
with_virtual_display "$@"
