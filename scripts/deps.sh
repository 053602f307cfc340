#!/usr/bin/env bash
# Installs the Debian packages that a build needs and that are missing: with apt-get as root, with
# sudo otherwise; without sudo it prints the command to run as root and fails.
# Usage: scripts/deps.sh run|test
# The Morse comparison with other decoders and generators, bench/morse/morse_compare.sh, also
# needs multimon-ng, sox, ebook2cw and cw (apt-get install multimon-ng sox ebook2cw cw); they are
# benchmark tools only and not installed here.
set -euo pipefail

# What the programs need to build and run. One package a line, to keep merges easy.
run_packages=(
  cmake
  g++
  make
  pkg-config
  qt6-base-dev
  qt6-charts-dev
  qt6-multimedia-dev
  qt6-svg-dev
  qt6-qpa-plugins
  libsndfile1-dev
  # Listening: the sound server's sources (monitors included) and recording from them
  libpulse-dev
  # The logbook: Qt's SQLite driver
  libqt6sql6-sqlite
  fonts-dejavu-core
  fonts-urw-base35
)
# What the test suite, scripts/screenshot.sh and scripts/package.sh need on top.
test_packages=(
  # GoogleTest and Google Benchmark
  libgtest-dev
  libgmock-dev
  libbenchmark-dev
  # A virtual X server with its access cookie, a private D-Bus session and the accessibility bus,
  # read from Python by the AT-SPI check, the screenshots and the package check
  xvfb
  xauth
  dbus-daemon
  at-spi2-core
  python3
  python3-pyatspi
  # The window-title test reads the titles from the X server
  libxcb1-dev
  # Screenshots: import, identify, convert
  imagemagick
  # The waterfall screenshots: a window manager, and menus worked by key presses
  openbox
  xdotool
  # The logbook window's screenshots run under a window manager
  openbox
  # The CSV export opened in LibreOffice Calc and Gnumeric (about 25 s of installing each), in
  # locales the check builds from the locales package's sources
  libreoffice-calc-nogui
  gnumeric
  locales
  # The listening test's own sound server with a virtual device: pulseaudio, pactl, paplay
  pulseaudio
  pulseaudio-utils
  # The package check: desktop-file-validate, appstreamcli, the Debian package's library
  # dependencies (dpkg-shlibdeps, file) and the man page
  desktop-file-utils
  appstream
  dpkg-dev
  file
  man-db
)

case "${1:-}" in
run) wanted=("${run_packages[@]}") ;;
test) wanted=("${run_packages[@]}" "${test_packages[@]}") ;;
*)
  echo "usage: $0 run|test" >&2
  exit 2
  ;;
esac

missing=()
for package in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
if ((${#missing[@]} == 0)); then
  exit 0
fi

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "$0: these Debian packages are missing: ${missing[*]}" >&2
    echo "There is no sudo here; install them as root with:" >&2
    echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  as_root=(sudo)
fi
echo "Installing missing Debian packages: ${missing[*]}"
"${as_root[@]}" apt-get update
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
