#!/bin/sh
# The installed plugins: where `cmake --install` put them, that each needs
# nothing but the C library and libm and exports its descriptor function
# alone, and that the bundle's Turtle validates against the LV2 vocabularies
# that lv2-dev installs.
#   installed_files_test.sh PREFIX
set -eu
prefix=$1

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
for tool in readelf nm lv2_validate sord_validate; do
  command -v "$tool" >/dev/null 2>&1 ||
    fail "$tool not found: scripts/install-packages build tests installs what the tests run"
done

bundle=$prefix/lib/lv2/vornik.lv2
for file in "$bundle/manifest.ttl" "$bundle/vornik.ttl" "$bundle/vornik.so" \
  "$prefix/lib/ladspa/vornik.so"; do
  [ -f "$file" ] || fail "$file was not installed"
done

check_plugin() { # FILE DESCRIPTOR-FUNCTION
  needed=$(readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | sort | tr '\n' ' ')
  for library in $needed; do
    case $library in
      libc.so.6 | libm.so.6 | ld-linux*.so.*) ;;
      *) fail "$1 needs $library (it needs: $needed)" ;;
    esac
  done
  exported=$(nm -D --defined-only "$1" | awk '{print $3}' | tr '\n' ' ')
  [ "$exported" = "$2 " ] || fail "$1 exports \"$exported\", not $2 alone"
  echo "$1: needs $needed; exports $exported"
}
check_plugin "$bundle/vornik.so" lv2_descriptor
check_plugin "$prefix/lib/ladspa/vornik.so" ladspa_descriptor

# The binary the manifest names is the one installed beside it.
grep -q 'lv2:binary <vornik.so>' "$bundle/manifest.ttl" || fail "manifest.ttl names another binary"

report=$(lv2_validate "$bundle/manifest.ttl" "$bundle/vornik.ttl" 2>&1) ||
  fail "lv2_validate failed: $report"
echo "$report" | grep -q '^Found 0 errors' || fail "lv2_validate: $report"
echo "$report" | grep -i 'warn' && fail "lv2_validate warns: $report"
echo "lv2_validate: $(echo "$report" | grep '^Found')"
