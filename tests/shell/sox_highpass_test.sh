# The README's high-pass conversion and the DC offset it is there for: a
# spoken WAV that sits off zero and ends in a long pause. Converted as in the
# plain recipe, a block of that pause is one constant value, and the command
# turns it into a full-scale tone of five cycles per half-block (a sine in
# the first half, which held the same constant, nine sign changes). Converted
# with the high-pass recipe, the same block is digital silence and comes out
# silent.
. "$(dirname "$0")/common.sh"
need sox od awk
use_built_command
mkdir "$work/spoken" "$work/plain" "$work/highpass"
make_voice_wav "$work/spoken"
# Two seconds of pause, so the last full block lies wholly inside it.
for dir in plain highpass; do
  sox "$work/spoken/voice.wav" "$work/$dir/voice.wav" pad 0 2 dcshift 0.05
done

recipe sox-files | head -n 1 >"$work/convert"
(cd "$work/plain" && bash -e -c "$(cat "$work/convert")")
run_recipe sox-highpass "$work/highpass"

# Prints the bytes of block N (counted from 0) of FILE after SKIP bytes, as
# signed numbers, one a line.
block_of() {  # file skip n
  od -An -v -td1 -j $(($2 + $3 * 4096)) -N 4096 "$1" | tr -s ' ' '\n' | sed '/^$/d'
}
# Prints "peak-of-first-half peak-of-second-half sign-changes-in-first-half".
describe() {
  awk '{ v = $1 + 0; a = v < 0 ? -v : v
         if (NR <= 2048) { if (a > p1) p1 = a
                           if (v != 0) { s = v > 0 ? 1 : -1; if (last && s != last) n++; last = s } }
         else if (a > p2) p2 = a }
       END { print p1 + 0, p2 + 0, n + 0 }'
}

length=$(size_of "$work/plain/voice.raw")
[ "$length" = "$(size_of "$work/highpass/voice.raw")" ] || fail "the two conversions differ in length"
last=$((length / 4096 - 1))
for dir in plain highpass; do
  "$vornik" "$work/$dir/voice.raw" "$work/$dir/out.raw" 400 14 9 0
done

values=$(block_of "$work/plain/voice.raw" 0 "$last" | sort -u)
[ "$(printf '%s\n' "$values" | wc -l)" = 1 ] && [ "$values" != 0 ] ||
  fail "the plain conversion's pause is not one constant off zero: $values"
[ "$(block_of "$work/plain/out.raw" 1500 "$last" | describe)" = "127 127 9" ] ||
  fail "the offset does not come out as a full-scale tone: $(block_of "$work/plain/out.raw" 1500 "$last" | describe)"

[ "$(block_of "$work/highpass/voice.raw" 0 "$last" | sort -u)" = 0 ] ||
  fail "the high-pass conversion leaves the pause off zero"
[ "$(block_of "$work/highpass/out.raw" 1500 "$last" | describe)" = "0 0 0" ] ||
  fail "the high-pass conversion's pause does not come out silent"
echo "an offset of $values becomes a full-scale tone; after the high-pass filter the pause is silent"
