# The README's gate recipe on the spoken WAV: every block whose source peak
# (the command's own 8-bit samples of the WAV, as the sox recipe gives them)
# is 0 or 1, below -40 dBFS, comes out as silence (0x80 in an unsigned WAV),
# and every other byte, the bursts and the header included, is the one the
# run without the gate writes. The voice has such blocks and louder ones, so
# both sides are seen.
. "$(dirname "$0")/common.sh"
need sox od awk
use_built_command
make_voice_wav "$work"

run_recipe gate

[ -f "$work/robot.wav" ] || fail "the recipe wrote no robot.wav"
timeout -k 5 60 "$vornik" "$work/voice.wav" "$work/plain.wav"
timeout -k 5 60 sox -D "$work/voice.wav" -t raw -e signed-integer -b 8 -c 1 "$work/source.raw"
[ "$(size_of "$work/robot.wav")" = "$(size_of "$work/plain.wav")" ] ||
  fail "robot.wav is not as long as the run without the gate"
cmp -n 44 "$work/robot.wav" "$work/plain.wav" || fail "the headers differ"

bytes() { od -An -v -w1 -tu1 "$1"; }
bytes "$work/source.raw" >"$work/source.bytes"
bytes "$work/plain.wav" | tail -n +45 >"$work/plain.bytes"
bytes "$work/robot.wav" | tail -n +45 >"$work/robot.bytes"
awk -v samples="$(size_of "$work/source.raw")" '
  FILENAME == ARGV[1] {
    v = $1 < 128 ? $1 : 256 - $1
    b = int((FNR - 1) / 4096)
    if (v > peak[b]) peak[b] = v
    blocks = b + 1
    next
  }
  {
    split($0, pair, " ")
    i = FNR - 1 - 1500
    expected = pair[1]
    if (i >= 0 && i < samples && peak[int(i / 4096)] <= 1) expected = 128
    if (pair[2] != expected) { bad++; if (bad == 1) first = FNR - 1 }
  }
  END {
    for (b = 0; b < blocks; b++) if (peak[b] <= 1) quiet++; else loud++
    printf "%d blocks: %d silenced, %d as without the gate\n", blocks, quiet, loud
    if (bad) { printf "%d samples differ, the first at %d\n", bad, first; exit 1 }
    if (!quiet || !loud) { print "the voice lacks a quiet or a loud block"; exit 1 }
  }' "$work/source.bytes" "$(paste -d ' ' "$work/plain.bytes" "$work/robot.bytes" >"$work/pairs"; echo "$work/pairs")" ||
  fail "robot.wav is not the ungated output with exactly the quiet blocks silenced"
