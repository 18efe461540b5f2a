# The README's folder recipe: every sample into the folder in one call gives
# each the bytes of a run on its own, names with blanks included; a sample
# that fails is named, the others are still written, and the status is 255.
. "$(dirname "$0")/common.sh"
use_built_command
mkdir "$work/samples"
speech=$src/examples/speech.raw
cp "$speech" "$work/samples/speech.raw"
head -c 4096 "$speech" >"$work/samples/one block.raw"
tail -c 9000 "$speech" >"$work/samples/tail.raw"
: >"$work/samples/empty.raw"
code=$(recipe folder)

for shell in bash sh; do
  rm -rf "$work/samples-vornik" "$work/samples/a folder.raw"
  (cd "$work" && "$shell" -e -c "$code") || fail "the recipe fails in $shell"
  for sample in "$work"/samples/*.raw; do
    name=${sample##*/}
    "$vornik" "$sample" "$work/alone.raw" 400 14 9 1
    cmp "$work/alone.raw" "$work/samples-vornik/$name" || fail "$shell: $name differs from a run on its own"
  done
  [ "$(ls "$work/samples-vornik" | wc -l)" = "$(ls "$work/samples" | wc -l)" ] ||
    fail "$shell: extra outputs"
done

# A folder where a sample should be: that one is named, the samples after it
# in the list are still written, and the call ends with status 255.
rm -r "$work/samples-vornik"
mkdir "$work/samples/a folder.raw"
status=0
(cd "$work" && sh -e -c "$code") 2>"$work/err" || status=$?
[ "$status" = 255 ] || fail "a failed sample gave status $status, not 255"
grep -q -F 'vornik: cannot open source "samples/a folder.raw"' "$work/err" ||
  fail "the failed sample is not named: $(cat "$work/err")"
[ "$(wc -l <"$work/err")" = 1 ] || fail "more than the one failure said: $(cat "$work/err")"
for name in empty.raw "one block.raw" speech.raw tail.raw; do
  "$vornik" "$work/samples/$name" "$work/alone.raw" 400 14 9 1
  cmp "$work/alone.raw" "$work/samples-vornik/$name" || fail "$name not written after the failure"
done
echo "one call writes every sample as a run on its own would; a failed one is named, the rest written"
