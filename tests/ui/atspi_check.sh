#!/usr/bin/env bash
# Runs atspi_check.py against PROGRAM under Xvfb with a D-Bus session of its own.
# Exit status 77 (skipped) when a tool it needs is not installed.
set -euo pipefail
program="$(realpath "$1")"
here="$(cd "$(dirname "$0")" && pwd)"
skip=77

python=/usr/bin/python3
for tool in Xvfb xauth dbus-run-session "$python"; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: '$tool' is not installed (scripts/deps.sh test installs it)"
    exit $skip
  fi
done
if ! "$python" -c 'import pyatspi' 2>/dev/null; then
  echo "SKIP: python3-pyatspi is not installed (scripts/deps.sh test installs it)"
  exit $skip
fi
if [ ! -x /usr/libexec/at-spi-bus-launcher ] && [ ! -x /usr/lib/at-spi2-core/at-spi-bus-launcher ]; then
  echo "SKIP: at-spi2-core is not installed (scripts/deps.sh test installs it)"
  exit $skip
fi

unset QT_QPA_PLATFORM DISPLAY WAYLAND_DISPLAY
# A home of its own: the user's conf.ini and logbook stay out of the check.
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share"
cd "$here"
source ../../scripts/virtual_display.sh
with_virtual_display dbus-run-session -- "$python" atspi_check.py "$program"
