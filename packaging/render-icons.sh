#!/usr/bin/env bash
# Renders the PNG sizes of the desktop icon from resources/icon.svg (needs librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/.."
for size in 16 32 48 64 128 256; do
  mkdir -p "packaging/icons/$size"
  rsvg-convert -w "$size" -h "$size" resources/icon.svg -o "packaging/icons/$size/orvane-decoder.png"
done
