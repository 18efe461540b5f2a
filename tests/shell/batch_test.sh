# The README's batch recipe, in bash and in sh (dash on Debian): parallel
# runs with xargs -P give every sample the bytes of a run on its own, names
# with blanks included, and a failed run is reported without stopping the
# others.
. "$(dirname "$0")/common.sh"
use_built_command
mkdir "$work/samples"
speech=$src/examples/speech.raw
cp "$speech" "$work/samples/speech.raw"
head -c 4096 "$speech" >"$work/samples/one block.raw"
tail -c 9000 "$speech" >"$work/samples/tail.raw"
: >"$work/samples/empty.raw"
for n in 1 2 3 4 5 6; do head -c $((n * 3001)) "$speech" >"$work/samples/part$n.raw"; done
code=$(recipe batch)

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

  # A folder where a sample should be makes that one run fail: it is named,
  # the runs after it still happen, and xargs ends with status 123.
  rm -r "$work/samples-vornik"
  mkdir "$work/samples/a folder.raw"
  status=0
  (cd "$work" && "$shell" -e -c "$code") 2>"$work/err" || status=$?
  [ "$status" = 123 ] || fail "$shell: a failed run gave status $status, not 123"
  grep -q -x -F "failed: samples/a folder.raw" "$work/err" || fail "$shell: the failed sample is not named"
  for sample in "$work"/samples/*.raw; do
    [ -f "$sample" ] || continue
    name=${sample##*/}
    "$vornik" "$sample" "$work/alone.raw" 400 14 9 1
    cmp "$work/alone.raw" "$work/samples-vornik/$name" ||
      fail "$shell: $name not processed after the failure"
  done
done
echo "in bash and sh, parallel runs agree with single runs; a failed one is named and the rest still run"
