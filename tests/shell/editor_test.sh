# The README's editor recipe, after the install recipe's install into
# ~/.local: the LADSPA plugin run by sox with the latency made up for gives, for the spoken WAV, exactly the
# command's processed samples for the same WAV as floats, its last block
# completed by the silence sox flushes after it.
. "$(dirname "$0")/common.sh"
need cmake sox soxi
HOME=$work/home
export HOME
mkdir -p "$HOME"
make_voice_wav "$work"
cmake --install "$build" --prefix "$HOME/.local" >/dev/null

run_recipe editor >"$work/out" 2>"$work/err" || { cat "$work/err" >&2; fail "recipe editor"; }
[ -f "$HOME/.local/lib/ladspa/vornik.so" ] || fail "the install put no LADSPA plugin in ~/.local"
[ -f "$work/robot-plugin.wav" ] || fail "the recipe wrote no robot-plugin.wav"

length=$(soxi -s "$work/voice.wav")
[ "$(soxi -s "$work/robot-plugin.wav")" = "$length" ] || fail "robot-plugin.wav is not as long as voice.wav"
sox -D "$work/voice.wav" -e floating-point -b 32 "$work/padded.wav" pad 0 4096s
"$vornik" "$work/padded.wav" "$work/expected.raw" --click=off
sox "$work/robot-plugin.wav" -t f32 "$work/plugin.f32" 2>/dev/null
"$build/tests/plugins/vornik_plugin_output_check" "$work/plugin.f32" "$work/expected.raw" 4096 \
  "$length" "the editor recipe" || fail "the plugin's samples are not the command's"
