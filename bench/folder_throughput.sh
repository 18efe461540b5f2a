#!/usr/bin/env bash
# Times 1,000 two-second samples into a folder in one call of the command
# against the README's xargs loop with one run at a time (-P 1), which
# starts a shell and the command for every file: the ratio is the files per
# second the one call gains, since start-up is most of a short run.
#
#   [RUNS=N] [CPU=C] [FILES=F] bench/folder_throughput.sh VORNIK
#
# Both sides run pinned to processor CPU (2 unless given), one after the
# other, RUNS times (7 unless given) after one of each not counted; the line
# gives the median time and files per second of each side and the median of
# the pairs' ratios. Every result of both is checked against the other.
set -euo pipefail
export LC_ALL=C

vornik=$(realpath "$1")
runs=${RUNS:-7}
cpu=${CPU:-2}
files=${FILES:-1000}
if [ "${VORNIK_THROUGHPUT_PINNED:-}" != "$cpu" ]; then
  export VORNIK_THROUGHPUT_PINNED=$cpu
  exec taskset -c "$cpu" "$0" "$@"
fi
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The recipe calls the command by its name.
mkdir "$work/bin" "$work/samples"
ln -s "$vornik" "$work/bin/vornik"
export PATH="$work/bin:$PATH"
head -c 16000 "$here/examples/speech.raw" >"$work/two_s.raw"
[ "$(stat -c %s "$work/two_s.raw")" = 16000 ] || { echo "the example speech is too short" >&2; exit 1; }
for i in $(seq "$files"); do cp "$work/two_s.raw" "$work/samples/$i.raw"; done

one_call() {
  rm -rf "$work/one" && mkdir "$work/one"
  vornik "$work"/samples/*.raw "$work/one"
}

# The README's batch recipe with -P 1 in place of -P "$(nproc)".
xargs_loop() {
  rm -rf "$work/loop" && mkdir "$work/loop"
  printf '%s\0' "$work"/samples/*.raw |
    xargs -0 -n 1 -P 1 sh -c \
      'vornik "$1" "'"$work"'/loop/${1##*/}" || { echo "failed: $1" >&2; exit 1; }' sh
}

micros() {
  local start=$EPOCHREALTIME
  "$@"
  local end=$EPOCHREALTIME
  echo $((${end/./} - ${start/./}))
}

median() {
  sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
}

micros one_call >/dev/null
micros xargs_loop >/dev/null
diff -r "$work/one" "$work/loop" >/dev/null || { echo "the two give other bytes" >&2; exit 1; }
[ "$(ls "$work/one" | wc -l)" = "$files" ] || { echo "results missing" >&2; exit 1; }
: >"$work/times"
for _ in $(seq "$runs"); do
  echo "$(micros one_call) $(micros xargs_loop)" >>"$work/times"
done
one=$(awk '{ print $1 / 1e6 }' "$work/times" | median)
loop=$(awk '{ print $2 / 1e6 }' "$work/times" | median)
ratio=$(awk '{ print $2 / $1 }' "$work/times" | median)
echo "pinned to processor $cpu; medians of $runs paired runs of $files two-second samples"
printf '%-28s %9.3f s %8.0f files/s\n' "one call into a folder" "$one" "$(echo "$files / $one" | bc -l)"
printf '%-28s %9.3f s %8.0f files/s\n' "xargs -P 1 loop (README)" "$loop" \
  "$(echo "$files / $loop" | bc -l)"
printf '%-28s %9.2f (files per second, one call / loop)\n' "ratio" "$ratio"
