#!/usr/bin/env bash
# Installs the Debian packages that a build needs and that are missing.
# Usage: scripts/deps.sh run|test
set -euo pipefail

# What the programs need to build and run.
run_packages=(
  cmake g++ make pkg-config
  qt6-base-dev qt6-charts-dev qt6-multimedia-dev qt6-svg-dev qt6-qpa-plugins
  libsndfile1-dev
  fonts-dejavu-core fonts-urw-base35
)
# What the test suite needs on top: GoogleTest, the headless display, the accessibility bus and a
# sound server with a virtual device for the listening test.
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth dbus-x11 at-spi2-core python3 python3-pyatspi
  desktop-file-utils appstream dpkg-dev file
  imagemagick
  pulseaudio pulseaudio-utils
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

echo "Installing missing Debian packages: ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  sudo=(sudo)
fi
"${sudo[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y "${missing[@]}"
