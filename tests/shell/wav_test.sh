# The README's one-command WAV recipe: a spoken WAV in, a WAV out. The WAV
# that comes back is 8-bit unsigned mono at the spoken WAV's own rate, with a
# 44-byte header and 3000 samples more than the source, and its samples are
# exactly those of the sox recipe's conversion (without dither, rate kept)
# through the command.
. "$(dirname "$0")/common.sh"
need sox soxi
use_built_command
make_voice_wav "$work"

run_recipe wav

spoken=$(soxi -s "$work/voice.wav")
rate=$(soxi -r "$work/voice.wav")
robot=$work/robot.wav
[ -f "$robot" ] || fail "the recipe wrote no robot.wav"
[ "$(soxi -t "$robot")" = wav ] || fail "robot.wav is not a WAV"
[ "$(soxi -e "$robot")" = "Unsigned Integer PCM" ] || fail "robot.wav is not unsigned PCM"
[ "$(soxi -b "$robot")" = 8 ] || fail "robot.wav is not 8-bit"
[ "$(soxi -c "$robot")" = 1 ] || fail "robot.wav is not mono"
[ "$(soxi -r "$robot")" = "$rate" ] || fail "robot.wav is not at the source's rate $rate"
[ "$(soxi -s "$robot")" = $((spoken + 3000)) ] || fail "robot.wav does not hold 3000 samples more"
# 44 bytes of header, the samples, and a pad byte after an odd count of them.
samples=$((spoken + 3000))
[ "$(size_of "$robot")" = $((44 + samples + samples % 2)) ] ||
  fail "robot.wav is not a 44-byte header and its samples"

sox -D "$work/voice.wav" -t raw -e signed-integer -b 8 -c 1 - |
  "$vornik" - "$work/expected.raw" 400 14 9 1
sox "$robot" -t raw -e signed-integer -b 8 "$work/back.raw"
cmp "$work/back.raw" "$work/expected.raw" || fail "robot.wav differs from the sox recipe's samples"
echo "robot.wav: $((spoken + 3000)) samples at $rate per second, as the sox recipe gives them"
