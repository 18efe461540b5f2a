#!/bin/sh
# The installed plugins run by the real hosts, headless, each with the
# command line that keeps its output exact (float output; sox -l; applyplugin
# -s), against the command's samples: lv2apply, lv2file, ecasound,
# gst-launch-1.0 (LV2 and LADSPA elements), sox's ladspa effect and
# applyplugin, then a stereo file through sox -r and ecasound.
#   real_hosts_test.sh PREFIX VORNIK CHECK SPEECH.raw
# (CHECK: vornik_plugin_output_check, which compares a host's floats with the
# command's samples.)
# Skips (77) when a host is missing, unless VORNIK_REQUIRE_PLUGIN_HOSTS is
# set, as CI sets it once scripts/install-packages plugin-hosts has run.
set -eu
prefix=$1
vornik=$2
check=$3
speech=$4
uri=urn:vornik:plugin:robot

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
missing=
for tool in sox lv2apply lv2file ecasound gst-launch-1.0 gst-inspect-1.0 applyplugin; do
  command -v "$tool" >/dev/null 2>&1 || missing="$missing $tool"
done
if [ -n "$missing" ]; then
  [ -z "${VORNIK_REQUIRE_PLUGIN_HOSTS:-}" ] || fail "missing:$missing"
  echo "SKIP: not installed:$missing (scripts/install-packages plugin-hosts installs the hosts)"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# Only the installed plugins, and a GStreamer registry of this run's own.
LV2_PATH=$prefix/lib/lv2
LADSPA_PATH=$prefix/lib/ladspa
GST_REGISTRY=$work/gst-registry.bin
export LV2_PATH LADSPA_PATH GST_REGISTRY
gst-inspect-1.0 urn-vornik-plugin-robot >/dev/null 2>&1 || fail "GStreamer has no LV2 element for $uri"
gst-inspect-1.0 ladspa-vornik-so-vornik >/dev/null 2>&1 || fail "GStreamer has no LADSPA element vornik"

# Host output as raw floats, and checked against the command's samples.
compare() { # OUT.wav OFFSET WHAT [CHANNEL]
  if [ -n "${5:-}" ]; then
    sox "$1" -t f32 out.f32 remix "$5" 2>/dev/null
  else
    sox "$1" -t f32 out.f32 2>/dev/null
  fi
  "$check" out.f32 "$2" "$3" "$length" "$4"
}

# Each source: its samples, and the command's output for them followed by
# silence, as a host that flushes or pads sends it (8192 samples: one
# second at 8000 per second covers applyplugin's tail).
run_hosts() { # NAME RAW DISTORT CLICK GATE
  name=$1 raw=$2 distort=$3 click=$4 gate=$5
  length=$(wc -c <"$raw" | tr -d ' ')
  { cat "$raw"; head -c 8192 /dev/zero; } >padded.raw
  set -- padded.raw expected.raw --distort="$distort"
  on_off=false
  if [ "$click" = 1 ]; then
    on_off=true
    set -- "$@" --click=on
  else
    set -- "$@" --click=off
  fi
  if [ "$gate" -gt -121 ]; then
    set -- "$@" --gate="$gate"
  fi
  "$vornik" "$@" || fail "the command failed on $name"
  sox -t s8 -r 8000 -c 1 "$raw" in.wav
  sox -D in.wav -e floating-point -b 32 in.f32.wav

  lv2apply -i in.f32.wav -o out.wav -c distort "$distort" -c click "$click" -c gate "$gate" "$uri"
  compare out.wav expected.raw 0 "lv2apply, $name"
  lv2file -i in.f32.wav -o out.wav -b 512 -p distort:"$distort" -p click:"$click" \
    -p gate:"$gate" "$uri" >/dev/null
  compare out.wav expected.raw 0 "lv2file, $name"
  ecasound -q -b:1024 -f:f32_le,1,8000 -i in.wav -o out.wav \
    -elv2:"$uri,$distort,$click,$gate" >/dev/null
  compare out.wav expected.raw 0 "ecasound LV2, $name"
  ecasound -q -b:300 -f:f32_le,1,8000 -i in.wav -o out.wav \
    -el:"vornik,$distort,$click,$gate" >/dev/null
  compare out.wav expected.raw 0 "ecasound LADSPA, $name"
  for element in urn-vornik-plugin-robot ladspa-vornik-so-vornik; do
    gst-launch-1.0 -q fdsrc fd=0 ! wavparse ! audioconvert ! \
      "$element" distort="$distort" click="$on_off" gate="$gate" ! audioconvert ! \
      audio/x-raw,format=F32LE ! wavenc ! filesink location=out.wav <in.wav
    compare out.wav expected.raw 0 "gst-launch-1.0 $element, $name"
  done
  # sox -l drops the reported latency and flushes it with silence: its output
  # starts at the plugin's sample 4096, the first processed one.
  sox -D in.wav -e floating-point -b 32 out.wav ladspa -l vornik.so vornik \
    "$distort" "$click" "$gate" 2>/dev/null
  compare out.wav expected.raw 4096 "sox ladspa -l, $name"
  applyplugin -s 1 in.wav out.wav vornik.so vornik "$distort" "$click" "$gate" >/dev/null
  compare out.wav expected.raw 0 "applyplugin -s 1, $name"
}

tail -c +5001 "$speech" | head -c 10001 >slice.raw
run_hosts "the example speech" "$speech" 9 0 -121
run_hosts "10001 samples of it" slice.raw 20 1 -40

# Stereo: one instance a channel, each channel exact (sox -r; ecasound runs
# one instance per channel of a mono plugin).
head -c 13000 "$speech" >left.raw
tail -c +13001 "$speech" | head -c 13000 >right.raw
for side in left right; do
  { cat "$side.raw"; head -c 8192 /dev/zero; } >padded.raw
  "$vornik" padded.raw "expected-$side.raw" --distort=14 --click=off ||
    fail "the command failed on the $side channel"
done
sox -M -t s8 -r 8000 -c 1 left.raw -t s8 -r 8000 -c 1 right.raw stereo.wav
length=13000
sox -D stereo.wav -e floating-point -b 32 out.wav ladspa -r -l vornik.so vornik 14 0 -121 2>/dev/null
compare out.wav expected-left.raw 4096 "sox ladspa -r -l, left" 1
compare out.wav expected-right.raw 4096 "sox ladspa -r -l, right" 2
ecasound -q -b:512 -f:f32_le,2,8000 -i stereo.wav -o out.wav -el:vornik,14,0,-121 >/dev/null
compare out.wav expected-left.raw 0 "ecasound LADSPA, left" 1
compare out.wav expected-right.raw 0 "ecasound LADSPA, right" 2
