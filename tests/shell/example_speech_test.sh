# examples/make-speech.sh remakes the committed example speech byte for byte
# with this machine's espeak-ng and sox: the example holds no dither, so its
# pauses are digital silence, and the golden checksums rest on a file anyone
# can make again.
. "$(dirname "$0")/common.sh"
need espeak-ng sox
sh "$src/examples/make-speech.sh" "$work/speech.raw"
cmp "$work/speech.raw" "$src/examples/speech.raw" ||
  fail "examples/make-speech.sh makes another file than examples/speech.raw"
# With dither, no run of zeros is longer than a few dozen samples.
longest=$(od -An -v -td1 -w1 "$work/speech.raw" |
  awk '{ if ($1 == 0) { run++; if (run > most) most = run } else run = 0 } END { print most + 0 }')
[ "$longest" -ge 2048 ] || fail "the longest pause is $longest zeros: not digital silence"
echo "examples/speech.raw remade byte for byte; its longest pause is $longest zeros"
