#!/usr/bin/env bash
# Builds the Debian package in build-package/, after validating the desktop entry and the
# AppStream metainfo. With --install-check it also installs the package with apt-get, checks the
# installed programs and removes the package again (needs root or sudo).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh test
desktop-file-validate packaging/orvane-decoder.desktop
appstreamcli validate --no-net --pedantic packaging/org.orvane1.Decoder.metainfo.xml

build_dir="${BUILD_DIR:-build-package}"
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DORVANE_BUILD_TESTS=OFF -DORVANE_BUILD_BENCH=OFF
cmake --build "$build_dir" --parallel "$(nproc)"
(cd "$build_dir" && rm -f orvane-decoder_*.deb && cpack -G DEB)
deb="$(ls "$PWD/$build_dir"/orvane-decoder_*.deb)"
echo "Built $deb"

if [ "${1:-}" != "--install-check" ]; then
  exit 0
fi

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "$0: --install-check installs the package with apt-get: run it as root (there is no sudo here)" >&2
    exit 1
  fi
  sudo=(sudo)
fi
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y "$deb"
trap 'DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get remove -y orvane-decoder >/dev/null' EXIT

/usr/bin/orvane-decode --version
printf 't1 kcaj xa05\n' | /usr/bin/orvane-decode | grep -q "Battery Voltage: 6.9V .. 7.0V"
man -w orvane-decode >/dev/null
test -f /usr/share/applications/orvane-decoder.desktop
test -f /usr/share/icons/hicolor/scalable/apps/orvane-decoder.svg

# Start the program as the desktop entry's Exec line does, as an ordinary user with a home of its
# own: the CSV and a capture go to Documents, and a conf.ini in ~/.config is read.
home="$(mktemp -d)"
chmod 755 "$home"
mkdir -m 700 "$home/run"
cp samples/beacons.txt "$home/"
run_as=()
if [ "$(id -u)" -eq 0 ]; then
  chown -R nobody:nogroup "$home"
  run_as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
# The display, too, is the user's own.
"${run_as[@]}" env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$home/run" \
  bash -c 'source scripts/virtual_display.sh && with_virtual_display "$@"' with_virtual_display \
  dbus-run-session -- \
  /usr/bin/python3 scripts/installed_check_driver.py /usr/share/applications/orvane-decoder.desktop \
  "$home/beacons.txt" && status=0 || status=$?
rm -rf "$home"
if [ "$status" -ne 0 ]; then
  echo "the installed program did not behave as it should (status $status)" >&2
  exit 1
fi

DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get remove -y orvane-decoder
trap - EXIT
if [ -e /usr/bin/orvane-decoder ] || [ -e /usr/share/applications/orvane-decoder.desktop ]; then
  echo "files left behind after removal" >&2
  exit 1
fi
echo "The package installs, starts and removes cleanly."
