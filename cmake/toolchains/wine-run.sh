#!/bin/sh
# Runs a Windows console program under wine: wine-run.sh PREFIX PROGRAM ARGS...
#
# The prefix (wine's C: drive and registry) is the build folder's own and is
# made on the first run; test programs started side by side wait for it under
# a lock rather than each making it half. Console programs need no X server,
# so no display is used even where one is set: the runs are the same on a
# desktop and in CI. wine's own diagnostics are off, so a test sees only
# what the program writes; no .NET or HTML runtime is installed into the
# prefix (nothing here uses them).
set -eu
prefix=$1
shift

WINEPREFIX=$prefix
WINEDEBUG=-all
WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES
unset DISPLAY WAYLAND_DISPLAY
# wine keeps a file's Windows name on the Linux disk in the locale's
# encoding. Windows names are UTF-16, so only a UTF-8 locale holds every one
# of them; without it (LANG unset, as in a bare CI shell) a name such as
# "Stimme Männer.flac" cannot be made and found again. A UTF-8 locale the
# caller chose, for its code page, is kept.
if [ "$(locale charmap 2>/dev/null)" != UTF-8 ]; then
  LC_ALL=C.UTF-8
  export LC_ALL
fi

if [ ! -f "$prefix/.made" ]; then
  mkdir -p "$(dirname "$prefix")"
  # wineserver -w waits until the prefix's registry has been written out.
  flock -w 300 -o "$prefix.lock" sh -c '
    [ -f "$WINEPREFIX/.made" ] && exit 0
    wineboot --init >/dev/null 2>&1 && wineserver -w && touch "$WINEPREFIX/.made"'
fi
# The prefix's server, and the Windows services that the first program on a
# server starts, are started here with no test's output as their own, and
# the server is kept for 30 s after the last program ends. Left to wine, they
# would hold the first test's output open as long as they live, so that test
# could not end; and a server that ends between two tests can refuse a
# program that starts as it goes. While a server runs, wineserver ends at
# once (status 2) and nothing more is started. flock -o keeps the lock out of
# what it starts: a server holding it would hold every later test back.
flock -w 300 -o "$prefix.lock" sh -c '
  wineserver -p30 </dev/null >/dev/null 2>&1 || exit 0
  wine cmd.exe /c exit </dev/null >/dev/null 2>&1' || true

# The command itself runs as wine, in this process: the shell tests signal
# it by this process's id, as a terminal would.
case $1 in
  *_tests.exe) ;;
  *) exec wine "$@" ;;
esac

# A test program (GoogleTest's) always writes before it ends. Now and then
# wine ends one within a few milliseconds, with a failure status and not a
# byte written, before the program has been loaded at all: such a start is
# wine's and not the test's, so it is told on standard error and made again,
# up to twice. Any other end stands, with what the program wrote.
out=$(mktemp "$prefix.out.XXXXXX")
err=$(mktemp "$prefix.err.XXXXXX")
trap 'rm -f "$out" "$err"' EXIT
for start in 1 2 3; do
  status=0
  wine "$@" >"$out" 2>"$err" || status=$?
  if [ "$status" = 0 ] || [ -s "$out" ] || [ -s "$err" ]; then
    break
  fi
  echo "wine-run.sh: wine ended $1 with status $status before it wrote anything (start $start of 3)" >&2
done
cat "$out"
cat "$err" >&2
exit "$status"
