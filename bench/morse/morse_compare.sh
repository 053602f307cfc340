#!/usr/bin/env bash
# Decodes the same generated beacon recordings with orvane-decode --audio and with Debian's
# multimon-ng (-a MORSE_CW), and decodes ebook2cw's independent rendering of beacon lines with
# and without added noise, printing one table row per recording.
# Columns: exact lines %, character error rate %, false lines, lines sent.
# Needs the Debian packages multimon-ng, sox and ebook2cw.
# Usage: bench/morse/morse_compare.sh BUILD_DIR [BEACONS_PER_RECORDING]
set -euo pipefail

build=${1:?usage: $0 BUILD_DIR [BEACONS_PER_RECORDING]}
beacons=${2:-30}
tool=$build/bench/morse/morse_bench_tool
decoder=$build/app/orvane-decode
for program in "$tool" "$decoder"; do
  [[ -x $program ]] || { echo "$0: $program is missing; build the project first" >&2; exit 1; }
done
for needed in multimon-ng sox ebook2cw; do
  command -v "$needed" >/dev/null || { echo "$0: needs $needed (Debian package $needed)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# multimon-ng reads raw 16-bit mono at 22050 Hz.
multimon() {
  sox -q "$1" -t raw -r 22050 -e signed -b 16 -c 1 - | multimon-ng -q -a MORSE_CW -t raw - 2>/dev/null || true
}

# Prints "ours | multimon-ng" scores of one recording against its sent lines.
compare() {
  local audio=$1 sent=$2
  "$decoder" --audio "$audio" >"$work/ours.txt" 2>/dev/null || true
  multimon "$audio" >"$work/multimon.txt"
  printf '%-22s | %-22s\n' "$("$tool" score "$sent" "$work/ours.txt")" \
    "$("$tool" score "$sent" "$work/multimon.txt")"
}

echo "Generated recordings, $beacons beacons each (exact% CER% false sent):"
printf '%-7s %-4s %-5s | %-22s | %-22s\n' variant wpm snr orvane-decode multimon-ng
seed=1
for variant in base drift fade; do
  for wpm in 15 20 25; do
    for snr in 9 6 3 0 -3 -6 -9 -12; do
      seed=$((seed + 1))
      "$tool" render --snr "$snr" --wpm "$wpm" --variant "$variant" --beacons "$beacons" \
        --seed "$seed" --rate 22050 "$work/pass.wav" "$work/sent.txt"
      printf '%-7s %-4s %-5s | ' "$variant" "$wpm" "$snr"
      compare "$work/pass.wav" "$work/sent.txt"
    done
  done
done

echo
echo "Noise alone, as long as $((beacons * 10)) beacons (lines heard):"
"$tool" noise --seconds $((beacons * 10 * 9)) --seed 7 "$work/noise.wav"
: >"$work/none.txt"
ours=$("$decoder" --audio "$work/noise.wav" 2>/dev/null | wc -l)
theirs=$(multimon "$work/noise.wav" | tr ' ' '\n' | grep -c '^T1.........$' || true)
echo "orvane-decode: $ours   multimon-ng: $theirs"

echo
echo "ebook2cw rendering, 700 Hz, $beacons beacons (exact% CER% false sent):"
printf '%-4s %-5s | %-22s | %-22s\n' wpm snr orvane-decode multimon-ng
for wpm in 15 20 25; do
  "$tool" lines "$beacons" $((500 + wpm)) >"$work/sent.txt"
  rm -f "$work"/ebook*
  (cd "$work" && ebook2cw -w "$wpm" -f 700 -s 22050 -O -o ebook <sent.txt >/dev/null 2>&1)
  sox -q "$work"/ebook*.ogg -b 16 "$work/ebook.wav"
  printf '%-4s %-5s | ' "$wpm" clean
  compare "$work/ebook.wav" "$work/sent.txt"
  for snr in 0 -6 -9; do
    "$tool" addnoise --snr "$snr" --seed $((wpm + snr + 100)) "$work/ebook.wav" "$work/noisy.wav"
    printf '%-4s %-5s | ' "$wpm" "$snr"
    compare "$work/noisy.wav" "$work/sent.txt"
  done
done
