#!/usr/bin/env bash
# Decodes the same recordings with orvane-decode --audio and with Debian's multimon-ng
# (-a MORSE_CW) and prints them side by side:
#  1. every variant of morse_bench_tool (textbook, drift, fade, uneven keying, spin fading, a
#     second signal) over the SNR grid, at 12, 20 and 30 WPM for the base and the keying
#     variants and at 20 WPM for the rest, as a table of lines exact, ours / multimon-ng;
#  2. noise alone and unrelated CW traffic (no beacon in it): lines heard;
#  3. beacons keyed by independent generators, with noise, fading and a second signal added:
#     ebook2cw (speeds, Farnsworth spacing, extra word space, square-wave keying) and unixcw's
#     cw (weighting 30 and 70, extra letter gap) recorded in real time from a private
#     PulseAudio server, and cwgen's random groups through cw as unrelated traffic.
# Cell scores are "exact% CER% false sent".
#
# Needs the Debian packages multimon-ng, sox, ebook2cw, cw, pulseaudio and pulseaudio-utils
# (apt-get install multimon-ng sox ebook2cw cw pulseaudio pulseaudio-utils); without cw or
# pulseaudio part 3 skips the cw recordings.
# Usage: bench/morse/morse_compare.sh BUILD_DIR [BEACONS_PER_RECORDING [JOBS]]
#   BEACONS_PER_RECORDING defaults to 24, JOBS (recordings decoded at once) to 4.
#   MORSE_COMPARE_CELLS=FILE keeps one line per recording of part 1.
#   MORSE_COMPARE_PARTS=3 (any of the digits 1, 2, 3) runs only those parts; all by default.
#   MORSE_COMPARE_CHARACTERS=FILE appends every character orvane-decode hears in the recordings
#   of part 3, with the terms of its confidence, as CSV rows (morse_bench_tool characters), to
#   check the confidence's calibration on independent generators.
#   MORSE_COMPARE_KEEP=DIR keeps what parts 2 and 3 score in DIR (made if missing): each
#   recording as NAME.flac, its sent lines as NAME.sent.txt, and orvane-decode's output as
#   NAME.printed.txt and NAME.verbose.txt (every line heard), NAME made of the row's label and
#   audio, and the text of the cwgen groups as cwgen_groups.keyed.txt; the cw recordings are
#   live and differ from run to run, so a line worth a look is only there to look at if it was
#   kept.
set -euo pipefail

build=${1:?usage: $0 BUILD_DIR [BEACONS_PER_RECORDING [JOBS]]}
beacons=${2:-24}
jobs=${3:-4}
tool=$(realpath "$build/bench/morse/morse_bench_tool")
decoder=$(realpath "$build/app/orvane-decode")
for program in "$tool" "$decoder"; do
  [[ -x $program ]] || { echo "$0: $program is missing; build the project first" >&2; exit 1; }
done
for needed in multimon-ng sox ebook2cw; do
  command -v "$needed" >/dev/null || { echo "$0: needs $needed (Debian package $needed)" >&2; exit 1; }
done

work=$(mktemp -d)
server_pid=
cleanup() {
  [[ -n $server_pid ]] && kill "$server_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export tool decoder beacons work
parts=${MORSE_COMPARE_PARTS:-123}

# multimon-ng reads raw 16-bit mono at 22050 Hz.
multimon() {
  sox -q "$1" -t raw -r 22050 -e signed -b 16 -c 1 - | multimon-ng -q -a MORSE_CW -t raw - 2>/dev/null || true
}

# Keeps recording $2, its sent lines $3 and orvane-decode's output in folder $4 under the name
# $1 (letters, digits, "+" and "-" kept, the rest "_") where MORSE_COMPARE_KEEP asks for it.
keep() {
  [[ -n ${MORSE_COMPARE_KEEP:-} ]] || return 0
  local name
  name=$MORSE_COMPARE_KEEP/$(printf '%s' "$1" | tr -c 'A-Za-z0-9+-' '_')
  mkdir -p "$MORSE_COMPARE_KEEP"
  sox -q "$2" "$name.flac"
  cp "$3" "$name.sent.txt"
  cp "$4/ours.txt" "$name.printed.txt"
  cp "$4/verbose.txt" "$name.verbose.txt"
}

# Prints three scores of one recording against its sent lines: the lines orvane-decode prints
# (every character at its default --min-confidence), every line it heard (--verbose lists them
# on standard error, those held back marked), and multimon-ng's. With a name in $3, keeps what
# it scored under that name (see keep).
all_scores() {
  local audio=$1 sent=$2 dir
  dir=$(mktemp -d -p "$work")
  "$decoder" --audio "$audio" --verbose >"$dir/ours.txt" 2>"$dir/verbose.txt" || true
  grep '^T1' "$dir/verbose.txt" | cut -d' ' -f1 >"$dir/heard.txt" || true
  multimon "$audio" >"$dir/multimon.txt"
  echo "$("$tool" score "$sent" "$dir/ours.txt") $("$tool" score "$sent" "$dir/heard.txt")" \
    "$("$tool" score "$sent" "$dir/multimon.txt")"
  [[ -z ${3:-} ]] || keep "$3" "$audio" "$sent" "$dir"
  rm -rf "$dir"
}

# One cell of part 1: "variant wpm snr printed(4) heard(4) multimon(4)".
cell() {
  local variant=$1 wpm=$2 snr=$3 seed=$4 dir
  dir=$(mktemp -d -p "$work")
  "$tool" render --snr "$snr" --wpm "$wpm" --variant "$variant" --beacons "$beacons" \
    --seed "$seed" --rate 22050 "$dir/pass.wav" "$dir/sent.txt"
  echo "$variant $wpm $snr $(all_scores "$dir/pass.wav" "$dir/sent.txt")"
  rm -rf "$dir"
}
export -f multimon keep all_scores cell

if [[ $parts == *1* ]]; then
  snrs=(9 6 3 0 -3 -6 -9 -12)
  : >"$work/jobs.txt"
  seed=100
  while read -r variant kind _; do
    speeds=(20)
    [[ $kind == keying || $variant == base ]] && speeds=(12 20 30)
    for wpm in "${speeds[@]}"; do
      for snr in "${snrs[@]}"; do
        seed=$((seed + 1))
        echo "$variant $wpm $snr $seed" >>"$work/jobs.txt"
      done
    done
  done < <("$tool" variants)

  echo "## 1. Generated recordings, $beacons beacons each: lines exact %, orvane-decode printed /"
  echo "## orvane-decode heard (printed or held back) / multimon-ng"
  echo
  xargs -P "$jobs" -L 1 bash -c 'cell "$@"' _ <"$work/jobs.txt" >"$work/cells.txt"
  [[ -n ${MORSE_COMPARE_CELLS:-} ]] && cp "$work/cells.txt" "$MORSE_COMPARE_CELLS"
  awk -v snrs="${snrs[*]}" -v order="$work/jobs.txt" '
    BEGIN {
      n = split(snrs, grid, " ")
      while ((getline line < order) > 0) {
        split(line, f, " "); key = f[1] " " f[2]
        if (!(key in seen)) { seen[key] = 1; rows[++count] = key }
      }
      printf "| variant | WPM |"; for (i = 1; i <= n; i++) printf " %+d dB |", grid[i]; print ""
      printf "|---|---|"; for (i = 1; i <= n; i++) printf "---|"; print ""
    }
    { cell[$1 " " $2 " " $3] = sprintf("%.0f / %.0f / %.0f", $4, $8, $12)
      printed_false += $6; heard_false += $10; theirs_false += $14; sent += $7 }
    END {
      for (r = 1; r <= count; r++) {
        split(rows[r], k, " "); printf "| %s | %s |", k[1], k[2]
        for (i = 1; i <= n; i++) printf " %s |", cell[rows[r] " " grid[i]]; print ""
      }
      printf "\nFalse lines over all %d beacons: orvane-decode %d printed, %d heard; multimon-ng %d\n",
        sent, printed_false, heard_false, theirs_false
    }' "$work/cells.txt"
fi

minutes=$((beacons * 5 / 2))
: >"$work/none.txt"
# Every line heard in audio without beacons is false: the third figure of each score.
false_lines() {
  all_scores "$1" "$work/none.txt" "$2" | awk '{ print $3 " / " $7 " / " $11 }'
}
if [[ $parts == *2* ]]; then
  echo
  echo "## 2. Audio without beacons: false lines, orvane-decode printed / heard / multimon-ng"
  echo
  "$tool" noise --seconds $((minutes * 60)) --seed 7 "$work/noise.wav"
  "$tool" traffic --seconds $((minutes * 60)) --snr 6 --seed 8 --rate 22050 "$work/traffic.wav"
  for audio in noise traffic; do
    echo "- $audio, $minutes minutes: $(false_lines "$work/$audio.wav" "$audio")"
  done
fi

# One table row: label, audio, then the three scores of all_scores in columns of their own.
row() {
  local label=$1 audio=$2
  shift 2
  printf '| %s | %s | %s %s %s %s | %s %s %s %s | %s %s %s %s |\n' "$label" "$audio" \
    $(all_scores "$@" "$label $audio")
  if [[ -n ${MORSE_COMPARE_CHARACTERS:-} ]]; then
    "$tool" characters --source "$label" --label "$audio" "$@" >>"$MORSE_COMPARE_CHARACTERS"
  fi
}

# Scores one independent recording clean, with noise, with spin fading and with a second
# signal, as table rows after the label in $1.
independent_rows() {
  local label=$1 audio=$2 sent=$3 seed=$4
  row "$label" clean "$audio" "$sent"
  for snr in 3 0 -6 -9; do
    "$tool" addnoise --snr "$snr" --seed $((seed + snr + 20)) "$audio" "$work/noisy.wav"
    row "$label" "$(printf '%+d dB' "$snr")" "$work/noisy.wav" "$sent"
  done
  "$tool" addnoise --snr 0 --seed $((seed + 1)) --fading spin --nulls-hz 1 --null-db 10 \
    "$audio" "$work/noisy.wav"
  row "$label" "0 dB, spin -10 dB 1 Hz" "$work/noisy.wav" "$sent"
  "$tool" addnoise --snr 3 --seed $((seed + 2)) --qrm-offset 220 --qrm-db 0 --tone 700 \
    "$audio" "$work/noisy.wav"
  row "$label" "+3 dB, QSO 220 Hz away" "$work/noisy.wav" "$sent"
}

[[ $parts == *3* ]] || exit 0
echo
echo "## 3. Independent generators, 700 Hz, $beacons beacons (exact% CER% false sent)"
echo
echo "| generator | audio | orvane-decode printed | orvane-decode heard | multimon-ng |"
echo "|---|---|---|---|---|"
ebook() {
  local label=$1 seed=$2
  shift 2
  "$tool" lines "$beacons" "$seed" >"$work/sent.txt"
  rm -f "$work"/ebook*
  (cd "$work" && ebook2cw "$@" -f 700 -s 22050 -O -o ebook <sent.txt >/dev/null 2>&1)
  sox -q "$work"/ebook*.ogg -b 16 "$work/ebook.wav"
  independent_rows "$label" "$work/ebook.wav" "$work/sent.txt" "$seed"
}
ebook "ebook2cw 12 WPM" 512 -w 12
ebook "ebook2cw 20 WPM" 520 -w 20
ebook "ebook2cw 30 WPM" 530 -w 30
ebook "ebook2cw 25 WPM, Farnsworth 15" 540 -w 25 -e 15
ebook "ebook2cw 20 WPM, extra word space" 550 -w 20 -W 3
ebook "ebook2cw 20 WPM, square wave" 560 -w 20 -T 2

if ! command -v cw >/dev/null || ! command -v pulseaudio >/dev/null || ! command -v parecord >/dev/null; then
  echo
  echo "(cw recordings skipped: needs the Debian packages cw, pulseaudio and pulseaudio-utils)"
  exit 0
fi

# unixcw's cw only plays to a sound server: a private PulseAudio with one null sink per
# recording, each sink's monitor recorded while cw plays into it, all four at once.
pulse=$work/pulse
mkdir -p "$pulse/run" "$pulse/config"
export HOME=$pulse XDG_RUNTIME_DIR=$pulse XDG_CONFIG_HOME=$pulse/config PULSE_RUNTIME_PATH=$pulse/run
unset PULSE_SERVER
sinks=()
for n in 1 2 3 4; do sinks+=("--load=module-null-sink sink_name=cw$n"); done
pulseaudio --daemonize=no --exit-idle-time=-1 -n --use-pid-file=no --disallow-exit \
  --log-target=stderr "--load=module-native-protocol-unix auth-anonymous=1 socket=$pulse/native" \
  "${sinks[@]}" 2>"$pulse/log" &
server_pid=$!
export PULSE_SERVER=unix:$pulse/native
for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done

# Plays the text of $3 with cw options $4.. into sink $1, recording it to $2.
cw_record() {
  local sink=$1 out=$2 text=$3 recorder
  shift 3
  parecord --device="$sink.monitor" --rate=22050 --channels=1 --file-format=wav "$out" &
  recorder=$!
  sleep 0.5
  cw -d "$sink" -t 700 -e -m "$@" <"$text" >/dev/null 2>&1 || true
  sleep 1
  kill "$recorder"
  wait "$recorder" 2>/dev/null || true
}
"$tool" lines "$beacons" 601 >"$work/cw1.txt"
"$tool" lines "$beacons" 602 >"$work/cw2.txt"
"$tool" lines "$beacons" 603 >"$work/cw3.txt"
# Random groups of 2-9 characters as unrelated traffic, every fourth with "T1" in front unless
# that makes it a line of the beacon's shape.
cwgen -g $((beacons * 4)) -n 2-9 | tr ' ' '\n' |
  awk 'NR % 4 == 0 && length($0) != 8 { $0 = "T1" $0 } 1' | tr '\n' ' ' >"$work/groups.txt"
recordings=()
cw_record cw1 "$work/cw1.wav" "$work/cw1.txt" -w 20 -k 30 &
recordings+=($!)
cw_record cw2 "$work/cw2.wav" "$work/cw2.txt" -w 20 -k 70 &
recordings+=($!)
cw_record cw3 "$work/cw3.wav" "$work/cw3.txt" -w 20 -g 3 &
recordings+=($!)
cw_record cw4 "$work/groups.wav" "$work/groups.txt" -w 22 -k 60 &
recordings+=($!)
wait "${recordings[@]}"
kill "$server_pid" 2>/dev/null || true
server_pid=

independent_rows "cw 20 WPM, weighting 30" "$work/cw1.wav" "$work/cw1.txt" 610
independent_rows "cw 20 WPM, weighting 70" "$work/cw2.wav" "$work/cw2.txt" 620
independent_rows "cw 20 WPM, letter gap +3" "$work/cw3.wav" "$work/cw3.txt" 630
seconds=$(soxi -D "$work/groups.wav")
echo
printf -- '- cwgen groups through cw, weighting 60, %.0f s, no beacon: false lines %s\n' \
  "$seconds" "$(false_lines "$work/groups.wav" "cwgen groups")"
# No line was sent, but the groups keyed are what a false line is read from.
[[ -z ${MORSE_COMPARE_KEEP:-} ]] || cp "$work/groups.txt" "$MORSE_COMPARE_KEEP/cwgen_groups.keyed.txt"
