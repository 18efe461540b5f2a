#!/bin/sh
# The plugins from the Debian package, as a user gets them: with the package
# installed and no LV2_PATH or LADSPA_PATH set, lv2info, GStreamer and
# ecasound find them where Debian's own plugin packages live, and give the
# command's samples. Debian's sox looks in the multiarch folder
# (/usr/lib/x86_64-linux-gnu/ladspa) and ladspa-sdk's tools nowhere without
# LADSPA_PATH, for Debian's own plugins as for these: sox is given the path. Removes
# the package again unless it was installed before. As root; CI runs it
# after `(cd BUILD && cpack -G DEB)` and scripts/install-packages plugin-hosts.
#   packaged_hosts_check.sh SOURCE_DIR BUILD
set -eu
src=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
[ "$(id -u)" = 0 ] || fail "dpkg needs root"
set -- "$build"/vornik_*.deb
[ $# = 1 ] && [ -f "$1" ] || fail "expected one package $build/vornik_*.deb"
deb=$1
work=$(mktemp -d)
installed_before=$(dpkg-query -W -f='${Status}' vornik 2>/dev/null || true)
cleanup() {
  rm -rf "$work"
  case $installed_before in
    *" installed") ;;
    *) dpkg -r vornik >/dev/null ;;
  esac
}
trap cleanup EXIT
dpkg -i "$deb" >/dev/null
unset LV2_PATH LADSPA_PATH
export GST_REGISTRY="$work/gst-registry.bin"
cd "$work"

lv2info urn:vornik:plugin:robot | grep -q 'Binary: *file:///usr/lib/lv2/vornik.lv2/vornik.so' ||
  fail "lv2info does not find the bundle in /usr/lib/lv2"
gst-inspect-1.0 urn-vornik-plugin-robot >/dev/null || fail "GStreamer has no element for the LV2 plugin"
gst-inspect-1.0 ladspa-vornik-so-vornik >/dev/null || fail "GStreamer has no element for the LADSPA plugin"

# One run through each format by a host that finds it alone, against the
# packaged command.
head -c 9000 "$src/examples/speech.raw" >source.raw
{ cat source.raw; head -c 4096 /dev/zero; } >padded.raw
/usr/bin/vornik padded.raw expected.raw --click=off
sox -t s8 -r 8000 -c 1 source.raw in.wav
LADSPA_PATH=/usr/lib/ladspa sox -D in.wav -e floating-point -b 32 out.wav ladspa -l vornik 9 0 -121 \
  2>/dev/null
ecasound -q -f:f32_le,1,8000 -i in.wav -o eca.wav -elv2:urn:vornik:plugin:robot,9,0,-121 >/dev/null
ecasound -q -f:f32_le,1,8000 -i in.wav -o eca-ladspa.wav -el:vornik,9,0,-121 >/dev/null
for host in out eca eca-ladspa; do
  sox "$host.wav" -t f32 "$host.f32" 2>/dev/null
done
check=$build/tests/plugins/vornik_plugin_output_check
"$check" out.f32 expected.raw 4096 9000 "sox ladspa -l, LADSPA_PATH=/usr/lib/ladspa"
"$check" eca.f32 expected.raw 0 9000 "ecasound LV2, from /usr/lib/lv2"
"$check" eca-ladspa.f32 expected.raw 0 9000 "ecasound LADSPA, from /usr/lib/ladspa"
echo "the packaged plugins are found with no LV2_PATH or LADSPA_PATH"
