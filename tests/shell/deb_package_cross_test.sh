# A cross build's Debian package, as `cpack -G DEB` makes it in the build
# folder: named and marked for the target's architecture, depending on the
# target's C library (never on a cross-compiling package of the build
# machine), holding exactly the command, stripped and built for the target,
# its manual page, the copyright and the changelog, and accepted by lintian.
# The command unpacked from it runs under the emulator
# and gives the built command's bytes.
#   deb_package_cross_test.sh SOURCE_DIR BUILD_DIR COMMAND VERSION ARCH EMULATOR...
# COMMAND runs the built command (through the emulator); EMULATOR runs a
# program of the target's.
. "$(dirname "$0")/common.sh"
arch=$5
shift 5
need cpack dpkg-deb dpkg-shlibdeps file readelf gzip lintian
deb=$build/vornik_${version}_$arch.deb
rm -f "$build"/vornik_*.deb

(cd "$build" && cpack -G DEB) >"$work/out" 2>&1 || { cat "$work/out" >&2; fail "cpack -G DEB"; }
[ -f "$deb" ] || { ls "$build" >&2; fail "no $(basename "$deb") in the build folder"; }

[ "$(dpkg-deb -f "$deb" Package)" = vornik ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version"
[ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] || fail "Architecture is not $arch"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
echo "$depends" | grep -Eq "(^|, )libc6(:$arch)? \(>= [0-9.]+\)" ||
  fail "Depends does not name libc6"
echo "$depends" | grep -q -- "-cross" && fail "Depends names a cross-compiling package"
others=$(echo "$depends" | grep -o ':[a-z0-9]*' | grep -v -x ":$arch" || true)
[ -z "$others" ] || fail "Depends names packages of another architecture ($others)"

dpkg-deb -x "$deb" "$work/root"
(cd "$work/root" && find . -type f | sort) >"$work/files"
check_debian_files "$work/files" "$work/root"
check_lintian "$deb"

packaged=$work/root/usr/bin/vornik
machine() { readelf -h "$1" | sed -n 's/^ *Machine: *//p'; }
[ "$(machine "$packaged")" = "$(machine "$build/app/vornik")" ] ||
  fail "packaged command is for $(machine "$packaged"), not the build's target"
readelf -S "$packaged" | grep -q '\.symtab' && fail "packaged command is not stripped"

"$@" "$packaged" "$src/examples/speech.raw" "$work/packaged.raw" 400 14 9 1
"$vornik" "$src/examples/speech.raw" "$work/built.raw" 400 14 9 1
cmp "$work/packaged.raw" "$work/built.raw" || fail "packaged command gives other bytes"
status=0
"$@" "$packaged" >/dev/null || status=$?
[ "$status" = 1 ] || fail "packaged command without arguments ends with $status, not 1"
echo "package $(basename "$deb"): $(machine "$packaged"), Depends $depends"
