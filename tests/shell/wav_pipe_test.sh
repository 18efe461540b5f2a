# The README's WAV-through-a-pipe recipe: sox reads the WAV the command
# writes to standard output and makes a FLAC of it holding exactly the
# samples of the WAV the command writes to a file.
. "$(dirname "$0")/common.sh"
need sox soxi
use_built_command
make_voice_wav "$work"

run_recipe wav-pipe

flac=$work/voice-vornik.flac
[ -f "$flac" ] || fail "the recipe wrote no voice-vornik.flac"
[ "$(soxi -t "$flac")" = flac ] || fail "voice-vornik.flac is not a FLAC"
"$vornik" "$work/voice.wav" "$work/robot.wav"
[ "$(soxi -s "$flac")" = "$(soxi -s "$work/robot.wav")" ] || fail "the FLAC holds another length"
sox "$flac" -t raw -e signed-integer -b 8 "$work/from-flac.raw"
sox "$work/robot.wav" -t raw -e signed-integer -b 8 "$work/from-wav.raw"
cmp "$work/from-flac.raw" "$work/from-wav.raw" || fail "the FLAC holds other samples"
echo "voice-vornik.flac: the samples of the WAV the command writes to a file"
