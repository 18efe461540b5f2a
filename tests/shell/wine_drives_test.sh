# Under wine: the source reached through one drive letter and a hard link to
# it through another. wine gives each drive letter's folder a volume serial
# number of its own, so only the source's sharing (read only) can tell that
# the destination is the source: the run must end with 255 and leave the
# source whole. A different file on the other drive is written as usual.
#   wine_drives_test.sh SOURCE_DIR BUILD_DIR COMMAND VERSION WINE_RUN ...
# WINE_RUN is cmake/toolchains/wine-run.sh; the prefix the other tests share
# is not used. wine learns a prefix's drives (and gives them their serial
# numbers) when its server starts, so the test makes a prefix of its own and
# makes the drives while no server runs for it, which in the shared prefix
# is never sure; the prefix goes when the test ends.
. "$(dirname "$0")/common.sh"
wine_run=$5
need wine wineserver
prefix=$work/wineprefix
# wine-run.sh keeps a server 30 s after its last program; this test ends it
# at once, and waits until it has gone.
end_server() {
  WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  WINEPREFIX=$prefix timeout -k 5 60 wineserver -w
}
trap 'end_server; rm -rf "$work"' EXIT

# Made by its first use; then its server is ended, the drives are made,
# and the runs below start a server that knows them.
"$wine_run" "$prefix" "$vornik" >/dev/null 2>&1 || true
[ -d "$prefix/dosdevices" ] || fail "no wine prefix made at $prefix"
end_server
one=q
two=r

mkdir "$work/first" "$work/second"
cp "$src/examples/speech.raw" "$work/first/in.raw"
cp "$src/examples/speech.raw" "$work/speech.raw"
ln "$work/first/in.raw" "$work/second/link.raw"
cp "$src/examples/speech.raw" "$work/second/other.raw"
ln -s "$work/first" "$prefix/dosdevices/$one:"
ln -s "$work/second" "$prefix/dosdevices/$two:"

status=0
"$wine_run" "$prefix" "$vornik" "$one:\\in.raw" "$two:\\link.raw" 400 14 9 1 2>"$work/errors" ||
  status=$?
[ "$status" = 255 ] || fail "the source through a hard link on another drive ended with $status"
grep -q 'is the source' "$work/errors" || fail "no \"is the source\" message: $(cat "$work/errors")"
cmp "$work/first/in.raw" "$work/speech.raw" || fail "the source changed"

# The same folder by both letters names the same file.
ln -sfn "$work/first" "$prefix/dosdevices/$two:"
status=0
"$wine_run" "$prefix" "$vornik" "$one:\\in.raw" "$two:\\in.raw" 400 14 9 1 2>"$work/errors" ||
  status=$?
[ "$status" = 255 ] || fail "the source by two drive letters ended with $status"
cmp "$work/first/in.raw" "$work/speech.raw" || fail "the source changed"

# Another file, not a link, on the second drive is an ordinary destination.
ln -sfn "$work/second" "$prefix/dosdevices/$two:"
"$wine_run" "$prefix" "$vornik" "$one:\\in.raw" "$two:\\other.raw" 400 14 9 1 ||
  fail "a plain destination failed"
(cd "$work" && "$wine_run" "$prefix" "$vornik" speech.raw plain.raw 400 14 9 1) ||
  fail "the plain run failed"
cmp "$work/second/other.raw" "$work/plain.raw" || fail "the destination on the other drive differs"
cmp "$work/first/in.raw" "$work/speech.raw" || fail "the source changed"
echo "drives $one: and $two:: the source held against its link, another file written"
