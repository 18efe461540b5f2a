# The README's pipeline through standard input and output gives the same WAV,
# byte for byte, as the round trip through raw files; and when a command
# before the last fails (here the first sox, with no voice.wav to read), the
# pipeline fails, though the last sox still writes a WAV of what reached it.
. "$(dirname "$0")/common.sh"
need sox soxi
use_built_command
mkdir "$work/files" "$work/pipe"
make_voice_wav "$work/files"
cp "$work/files/voice.wav" "$work/pipe/voice.wav"

run_recipe sox-files "$work/files"
run_recipe sox-pipeline "$work/pipe"

[ ! -e "$work/pipe/voice.raw" ] || fail "the pipeline left a raw file"
cmp "$work/files/voice-vornik.wav" "$work/pipe/voice-vornik.wav" ||
  fail "the pipeline's WAV differs from the file run's"
samples=$(soxi -s "$work/pipe/voice-vornik.wav")
[ "$samples" = $(($(size_of "$work/files/voice.raw") + 3000)) ] || fail "pipeline sample count"

mkdir "$work/missing"
status=0
run_recipe sox-pipeline "$work/missing" 2>"$work/err" || status=$?
[ "$status" != 0 ] || fail "the pipeline succeeds without its voice.wav"
[ -f "$work/missing/voice-vornik.wav" ] || fail "the last sox wrote nothing, so the check proves nothing"
echo "pipeline and files agree on $samples samples; a failed first step fails the pipeline"
