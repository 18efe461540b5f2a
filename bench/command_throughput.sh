#!/usr/bin/env bash
# Times the whole command on a source made of the example speech, next to cat
# copying the same file, the same samples as a 16-bit mono WAV (made with sox,
# where it is installed), a scalar build of the command and the block path
# alone (the source's full blocks at the block/vornik median of vornik-bench).
#
#   [BYTES=N] bench/command_throughput.sh VORNIK [SCALAR_VORNIK [VORNIK_BENCH]]
#
# BYTES is the source's size, 64 MiB unless given: 28800000 is an hour of
# speech at 8 kHz, 16000 two seconds. Each time is the best of five runs;
# the files live in a temporary folder.
set -euo pipefail

fast=$1
scalar=${2:-}
bench=${3:-}
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

bytes=${BYTES:-$((64 * 1024 * 1024))}
cp "$here/examples/speech.raw" "$work/part"
while [ "$(stat -c %s "$work/part")" -lt "$bytes" ]; do
  cat "$work/part" "$work/part" > "$work/twice" && mv "$work/twice" "$work/part"
done
head -c "$bytes" "$work/part" > "$work/source.raw"
rm "$work/part"

best_of_five() {
  local best=""
  for _ in 1 2 3 4 5; do
    local start end took
    start=$(date +%s.%N)
    "$@" > /dev/null
    end=$(date +%s.%N)
    took=$(echo "$end - $start" | bc -l)
    if [ -z "$best" ] || [ "$(echo "$took < $best" | bc -l)" = 1 ]; then best=$took; fi
  done
  echo "$best"
}

report() {  # name seconds
  printf '%-28s %8.3f s %9.1f MB/s\n' "$1" "$2" "$(echo "$bytes / $2 / 1000000" | bc -l)"
}

t_cat=$(best_of_five sh -c "cat '$work/source.raw' > '$work/copy.raw'")
report "cat" "$t_cat"
t_fast=$(best_of_five "$fast" "$work/source.raw" "$work/fast.raw" 400 14 9 1)
report "vornik" "$t_fast"
printf 'vornik takes %.2f times as long as cat\n' "$(echo "$t_fast / $t_cat" | bc -l)"
if command -v sox >/dev/null; then
  # The same samples, each as 16 bits: the WAV is twice the bytes and gives
  # the same output.
  sox -t raw -r 8000 -e signed-integer -b 8 -c 1 "$work/source.raw" -b 16 "$work/source.wav"
  t_wav=$(best_of_five "$fast" "$work/source.wav" "$work/wav.raw" 400 14 9 1)
  report "vornik, 16-bit WAV source" "$t_wav"
  cmp -s "$work/fast.raw" "$work/wav.raw" || { echo "the WAV source gives other bytes" >&2; exit 1; }
  printf 'a 16-bit WAV source takes %.2f times the raw source of the same samples\n' \
    "$(echo "$t_wav / $t_fast" | bc -l)"
  rm "$work/source.wav" "$work/wav.raw"
else
  echo "no sox: the WAV source is not timed"
fi
if [ -n "$scalar" ]; then
  t_scalar=$(best_of_five "$scalar" "$work/source.raw" "$work/scalar.raw" 400 14 9 1)
  report "vornik, scalar build" "$t_scalar"
  cmp -s "$work/fast.raw" "$work/scalar.raw" || { echo "the two builds differ" >&2; exit 1; }
  printf 'vornik is %.2f times the throughput of the scalar build\n' \
    "$(echo "$t_scalar / $t_fast" | bc -l)"
fi
if [ -n "$bench" ]; then
  per_block=$("$bench" --benchmark_filter='^block/vornik$' --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true --benchmark_color=false 2>/dev/null |
    awk '$1 == "block/vornik_median" { print $2 }')
  t_blocks=$(echo "$((bytes / 4096)) * $per_block / 1000000000" | bc -l)
  report "block path alone" "$t_blocks"
  printf 'the command takes %.2f times the block path alone\n' "$(echo "$t_fast / $t_blocks" | bc -l)"
fi
