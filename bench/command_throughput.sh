#!/usr/bin/env bash
# Times the whole command next to cp --reflink=never copying the same file,
# on the runs a user waits for: an empty source, a two-second sample, a batch
# of two-second samples one process each, an hour of speech at 8 kHz, and an
# hour of 44.1 kHz 16-bit stereo WAV (made with sox, where it is installed);
# then, when given, a scalar build of the command and the block path alone.
#
#   [RUNS=N] [CPU=C] [AGAINST=OTHER_VORNIK] bench/command_throughput.sh VORNIK [SCALAR_VORNIK [VORNIK_BENCH]]
#
# With AGAINST, the other side of each row is that build of the command, run
# on the same files with the same settings, in place of cp: a paired A/B of
# two builds, the ratio being VORNIK's time over OTHER_VORNIK's.
#
# Both sides are started directly by this script (no shell between it and
# either program), pinned to processor CPU (2 unless given), one after the
# other, RUNS times (21 unless given): each line gives the median time of
# each side and the median of the ratios of the pairs, which holds when the
# machine's speed drifts. The files live in a temporary folder.
set -euo pipefail
# $EPOCHREALTIME and printf's %f take the locale's decimal point; the
# arithmetic below wants a ".".
export LC_ALL=C

fast=$1
scalar=${2:-}
bench=${3:-}
runs=${RUNS:-21}
against=${AGAINST:-}
cpu=${CPU:-2}
if [ "${VORNIK_THROUGHPUT_PINNED:-}" != "$cpu" ]; then
  export VORNIK_THROUGHPUT_PINNED=$cpu
  exec taskset -c "$cpu" "$0" "$@"
fi
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The example speech repeated to `bytes` bytes, at `path`.
speech_of_size() {  # bytes path
  cp "$here/examples/speech.raw" "$work/part"
  while [ "$(stat -c %s "$work/part")" -lt "$1" ]; do
    cat "$work/part" "$work/part" >"$work/twice" && mv "$work/twice" "$work/part"
  done
  head -c "$1" "$work/part" >"$2"
  rm "$work/part"
}

# Microseconds one run of the command takes, its output thrown away.
micros() {
  local start=$EPOCHREALTIME
  "$@" >/dev/null
  local end=$EPOCHREALTIME
  echo $((${end/./} - ${start/./}))
}

# The median of the numbers on standard input.
median() {
  sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}

# Runs A and B in turn, RUNS times after one of each not counted, and prints
# NAME, the median seconds of each and the median ratio A/B of the pairs.
# The two commands are given as the names of two arrays.
paired() {  # name array_a array_b
  local -n a=$2
  local -n b=$3
  micros "${a[@]}" >/dev/null
  micros "${b[@]}" >/dev/null
  : >"$work/times"
  for _ in $(seq "$runs"); do
    local ta tb
    ta=$(micros "${a[@]}")
    tb=$(micros "${b[@]}")
    echo "$ta $tb" >>"$work/times"
  done
  local ma mb mr
  ma=$(awk '{ print $1 / 1e6 }' "$work/times" | median)
  mb=$(awk '{ print $2 / 1e6 }' "$work/times" | median)
  mr=$(awk '{ print $1 / $2 }' "$work/times" | median)
  printf '%-34s %10.4f s %10.4f s %8.3f\n' "$1" "$ma" "$mb" "$mr"
}

# One process a file over a batch of files, as a batch script runs them.
batch() {  # program files...
  local program=$1
  shift
  for f in "$@"; do
    if [ "$program" = cp ]; then
      cp --reflink=never "$f" "$f.out"
    else
      "$program" "$f" "$f.out" 400 14 9 1
    fi
  done
}

: >"$work/empty.raw"
speech_of_size 16000 "$work/two_s.raw"
speech_of_size 28800000 "$work/hour.raw"
mkdir "$work/batch"
for i in $(seq 200); do cp "$work/two_s.raw" "$work/batch/$i.raw"; done

echo "pinned to processor $cpu; medians of $runs paired runs, each side started directly"
other_side=cp
[ -z "$against" ] || other_side="other build"
printf '%-34s %12s %12s %8s\n' "" "vornik" "$other_side" "ratio"
for source in empty two_s hour; do
  # shellcheck disable=SC2034 # read through the name given to paired
  vornik_run=("$fast" "$work/$source.raw" "$work/out.raw" 400 14 9 1)
  # shellcheck disable=SC2034
  cp_run=(cp --reflink=never "$work/$source.raw" "$work/copy.raw")
  [ -z "$against" ] || cp_run=("$against" "$work/$source.raw" "$work/copy.raw" 400 14 9 1)
  case $source in
    empty) name="empty source" ;;
    two_s) name="two-second sample (16000 bytes)" ;;
    hour) name="hour of speech, 8 kHz (28.8 MB)" ;;
  esac
  paired "$name" vornik_run cp_run
done
# shellcheck disable=SC2034
vornik_batch=(batch "$fast" "$work"/batch/*.raw)
# shellcheck disable=SC2034
cp_batch=(batch "${against:-cp}" "$work"/batch/*.raw)
paired "batch of 200 two-second samples" vornik_batch cp_batch
awk '{ print 200 / ($1 / 1e6), 200 / ($2 / 1e6) }' "$work/times" >"$work/rates"
printf '%-34s %10.0f   %10.0f   (files per second on one core)\n' "" \
  "$(awk '{ print $1 }' "$work/rates" | median)" "$(awk '{ print $2 }' "$work/rates" | median)"

if command -v sox >/dev/null; then
  # An hour of 44.1 kHz 16-bit stereo, made from the example speech.
  sox -t raw -r 8000 -e signed-integer -b 8 -c 1 "$here/examples/speech.raw" \
    -r 44100 -b 16 -c 2 "$work/piece.wav"
  repeats=$((3600 * 44100 / $(soxi -s "$work/piece.wav") + 1))
  sox "$work/piece.wav" "$work/stereo.wav" repeat "$repeats" trim 0 3600
  rm "$work/piece.wav"
  # shellcheck disable=SC2034
  vornik_run=("$fast" "$work/stereo.wav" "$work/out.raw" 400 14 9 1)
  # shellcheck disable=SC2034
  cp_run=(cp --reflink=never "$work/stereo.wav" "$work/copy.raw")
  [ -z "$against" ] || cp_run=("$against" "$work/stereo.wav" "$work/copy.raw" 400 14 9 1)
  paired "hour of 44.1 kHz 16-bit stereo WAV" vornik_run cp_run
  rm "$work/stereo.wav" "$work/copy.raw"
else
  echo "no sox: the WAV source is not timed"
fi

if [ -n "$scalar" ]; then
  "$fast" "$work/hour.raw" "$work/fast.raw" 400 14 9 1
  "$scalar" "$work/hour.raw" "$work/scalar.raw" 400 14 9 1
  cmp -s "$work/fast.raw" "$work/scalar.raw" || { echo "the two builds differ" >&2; exit 1; }
  # shellcheck disable=SC2034
  scalar_run=("$scalar" "$work/hour.raw" "$work/out.raw" 400 14 9 1)
  # shellcheck disable=SC2034
  vornik_run=("$fast" "$work/hour.raw" "$work/out.raw" 400 14 9 1)
  paired "hour of speech: scalar / vornik" scalar_run vornik_run
fi
if [ -n "$bench" ]; then
  per_block=$("$bench" --benchmark_filter='^block/vornik$' --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true --benchmark_color=false 2>/dev/null |
    awk '$1 == "block/vornik_median" { print $2 }')
  t_blocks=$(echo "$((28800000 / 4096)) * $per_block / 1000000000" | bc -l)
  t_fast=$(for _ in $(seq 5); do micros "$fast" "$work/hour.raw" "$work/out.raw" 400 14 9 1; done |
    awk '{ print $1 / 1e6 }' | median)
  printf 'hour of speech: the command takes %.2f times the block path alone (%.3f s)\n' \
    "$(echo "$t_fast / $t_blocks" | bc -l)" "$t_blocks"
fi
