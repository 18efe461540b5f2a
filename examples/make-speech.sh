#!/bin/sh
# Makes examples/speech.raw: a short spoken phrase as raw signed 8-bit mono
# samples at 8000 per second, the command's own format.
# Needs espeak-ng and sox (Debian: apt-get install espeak-ng sox).
# The committed file is the reference for the golden test: speech synthesis
# differs between espeak-ng versions, so rerun this only to make a new one.
set -eu
here=$(dirname "$0")
wav=$(mktemp --suffix=.wav)
trap 'rm -f "$wav"' EXIT
espeak-ng -v en -s 150 -w "$wav" "Welcome, traveller. The gate is open."
sox "$wav" -t raw -e signed-integer -b 8 -c 1 -r 8000 "$here/speech.raw" norm -1
