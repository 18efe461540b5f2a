# Under wine, what only a Linux shell around the Windows command can set up:
# standard streams that a Linux shell redirected to files (wine's handles for
# them tell no identity), a destination that is a symbolic link, and a stop
# (Ctrl+C, which wine delivers on SIGINT) while the run waits on a pipe, and
# typed at a console just before the pipe ends.
#   wine_files_test.sh SOURCE_DIR BUILD_DIR COMMAND VERSION EMULATOR...
. "$(dirname "$0")/common.sh"
shift 4
need script
cd "$work"
cp "$src/examples/speech.raw" s.raw
timeout -k 10 120 "$@" "$vornik" s.raw plain.raw 400 14 9 1 || fail "the plain run failed"

# Both ends redirected by the shell, the source and the destination as "-".
timeout -k 10 120 "$@" "$vornik" - - 400 14 9 1 <s.raw >out.raw 2>errors ||
  fail "redirected ends failed: $(cat errors)"
cmp out.raw plain.raw || fail "redirected ends gave other bytes"
[ ! -s errors ] || fail "redirected ends said: $(cat errors)"

# A link as the destination stays a link; the file it names gets the output.
echo "old bytes" >target.raw
ln -s target.raw link.raw
timeout -k 10 120 "$@" "$vornik" s.raw link.raw 400 14 9 1 || fail "the run into a link failed"
[ -L link.raw ] || fail "the link was replaced by a file"
cmp target.raw plain.raw || fail "the file the link names does not hold the output"

# Ctrl+C while the run waits for more of a piped source: the old file stays
# whole, nothing is left beside it, and the run ends as Windows ends a
# program on Ctrl+C (STATUS_CONTROL_C_EXIT, whose low byte the shell sees).
mkfifo fifo
echo "old bytes" >old.raw
# A background job of a script starts with SIGINT ignored: the command gets
# it back as the default, as a program run from a terminal has it. The
# process keeps the shell's pid through each exec; a watchdog bounds it.
sh -c 'echo $$ >pid; exec env --default-signal=INT "$@" <fifo' sh "$@" "$vornik" - old.raw 400 14 9 1 &
run=$!
(
  trap 'kill "$nap"; exit 0' TERM
  sleep 60 &
  nap=$!
  wait "$nap" && kill -KILL "$run"
) 2>/dev/null &
watchdog=$!
exec 7>fifo
head -c 5000 s.raw >&7
# Synchronised on the new file beside the destination: the run is then past
# opening both ends and reads on.
tries=0
until ls -A | grep -q '^\.old\.raw\.vornik-'; do
  tries=$((tries + 1))
  [ "$tries" -lt 600 ] || { exec 7>&-; fail "no new file appeared beside old.raw"; }
  sleep 0.1
done
kill -INT "$run"
status=0
wait "$run" || status=$?
exec 7>&-
kill "$watchdog" 2>/dev/null || true
[ "$status" = 58 ] || fail "Ctrl+C ended the run with $status, not 58 (0xC000013A)"
[ "$(cat old.raw)" = "old bytes" ] || fail "Ctrl+C cost the old file"
ls -A | grep 'vornik-' && fail "Ctrl+C left the new file behind"
rm fifo pid

# Ctrl+C typed at a console, the pipe ending just after, as when the
# program feeding it ends on the same Ctrl+C. script(1) gives the run a
# terminal, which wine makes its console; Ctrl+C goes in as a key, and the
# pipe ends once the console has shown it. (Whether the stop or the pipe's
# end reaches the run first is the system's to decide; this row does not
# force the order.) The terminal's Ctrl+C stops its whole foreground group,
# the shell that reports the status included: that shell catches it (a
# caught signal is the default again in the command it starts) and so lives
# to report, whichever shell script(1) starts.
mkfifo fifo keys
echo "old bytes" >old.raw
SHELL=/bin/sh timeout -k 10 120 script -qec "trap : INT; sh -c 'exec \"\$@\" <fifo; ' sh $* '$vornik' - old.raw 400 14 9 1;
  echo \"ended \$?\"" /dev/null <keys >console 2>&1 &
run=$!
exec 8>keys 7>fifo
head -c 5000 s.raw >&7
tries=0
until ls -A | grep -q '^\.old\.raw\.vornik-'; do
  tries=$((tries + 1))
  [ "$tries" -lt 600 ] || { exec 7>&- 8>&-; fail "no new file appeared beside old.raw"; }
  sleep 0.1
done
printf '\003' >&8
tries=0
until grep -q '\^C' console; do
  tries=$((tries + 1))
  [ "$tries" -lt 600 ] || { exec 7>&- 8>&-; fail "the console never showed Ctrl+C"; }
  sleep 0.1
done
exec 7>&-
wait "$run" || true
exec 8>&-
grep -q 'ended 58' console || fail "Ctrl+C at the console ended the run otherwise: $(cat console)"
[ "$(cat old.raw)" = "old bytes" ] || fail "Ctrl+C at the console, then the pipe's end, cost the old file"
ls -A | grep 'vornik-' && fail "Ctrl+C at the console left the new file behind"
echo "redirected ends, a link and Ctrl+C on a pipe hold under wine"
