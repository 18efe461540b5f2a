#!/bin/sh
# Makes examples/speech.raw: a short spoken phrase as raw signed 8-bit mono
# samples at 8000 per second, the command's own format.
#
#   examples/make-speech.sh [OUTPUT]   (default: examples/speech.raw)
#
# Needs espeak-ng and sox (Debian: apt-get install espeak-ng sox). sox runs
# with -D, without dither: dither would turn the pauses' digital silence into
# noise of +-1, which the command levels to full scale. Without it the same
# espeak-ng and sox give the same bytes on every run; a test remakes the
# committed file and compares. Speech synthesis differs between espeak-ng
# versions, so another version may give another file.
set -eu
here=$(dirname "$0")
out=${1:-$here/speech.raw}
wav=$(mktemp --suffix=.wav)
trap 'rm -f "$wav"' EXIT
espeak-ng -v en -s 150 -w "$wav" "Welcome, traveller. The gate is open."
sox -D "$wav" -t raw -e signed-integer -b 8 -c 1 -r 8000 "$out" norm -1
