# The README's WAV round trip through raw files: a spoken WAV goes to raw
# samples at 8000 per second, through the command, and back to a WAV that
# sox reads with 3000 samples more than the raw source.
. "$(dirname "$0")/common.sh"
need sox soxi
use_built_command
make_voice_wav "$work"

run_recipe sox-files

spoken=$(soxi -s "$work/voice.wav")
spoken_rate=$(soxi -r "$work/voice.wav")
raw=$(size_of "$work/voice.raw")
# Resampling keeps the duration: within a sample of the spoken length.
expected=$(( (spoken * 8000 + spoken_rate / 2) / spoken_rate ))
[ $((raw - expected)) -le 1 ] && [ $((expected - raw)) -le 1 ] ||
  fail "voice.raw has $raw samples, expected about $expected"

[ "$(size_of "$work/voice-vornik.raw")" = $((raw + 3000)) ] || fail "voice-vornik.raw length"
[ "$(soxi -s "$work/voice-vornik.wav")" = $((raw + 3000)) ] || fail "voice-vornik.wav sample count"
[ "$(soxi -r "$work/voice-vornik.wav")" = 8000 ] || fail "voice-vornik.wav rate"
[ "$(soxi -c "$work/voice-vornik.wav")" = 1 ] || fail "voice-vornik.wav channels"

# The WAV holds exactly the command's samples.
sox "$work/voice-vornik.wav" -t raw -e signed-integer -b 8 "$work/back.raw"
cmp "$work/back.raw" "$work/voice-vornik.raw" || fail "voice-vornik.wav differs from the raw output"
echo "$raw samples in, $((raw + 3000)) out"
