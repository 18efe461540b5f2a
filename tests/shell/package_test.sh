# The README's Debian package: cpack makes it, it holds exactly the command
# and its manual page under /usr, apt accepts it on this machine (simulated,
# so nothing is installed), and the command unpacked from it with dpkg -x
# runs and gives the built command's bytes.
. "$(dirname "$0")/common.sh"
need cpack dpkg dpkg-deb dpkg-shlibdeps apt-get
deb_glob="vornik_${version}_*.deb"
rm -f "$build"/$deb_glob

# The recipe's apt-get runs with --simulate: the test leaves the machine as
# it was.
mkdir -p "$work/sim"
printf '#!/bin/sh\nexec %s --simulate "$@"\n' "$(command -v apt-get)" >"$work/sim/apt-get"
chmod +x "$work/sim/apt-get"
if ! PATH="$work/sim:$PATH" run_recipe package >"$work/out" 2>&1; then
  cat "$work/out" >&2
  fail "recipe package"
fi
grep -q "^Inst vornik ($version" "$work/out" || { cat "$work/out" >&2; fail "apt would not take it"; }

set -- "$build"/$deb_glob
[ $# = 1 ] && [ -f "$1" ] || fail "expected one package $deb_glob in the build folder"
deb=$1

[ "$(dpkg-deb -f "$deb" Package)" = vornik ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version"
[ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fail "no maintainer"
dpkg-deb -f "$deb" Depends | grep -q libc6 || fail "Depends does not name the C library"

dpkg -x "$deb" "$work/root"
(cd "$work/root" && find . -type f | sort) >"$work/files"
printf './usr/bin/vornik\n./usr/share/man/man1/vornik.1\n' | diff - "$work/files" ||
  fail "the package holds other files than the command and its page"
cmp "$work/root/usr/share/man/man1/vornik.1" "$src/docs/vornik.1" || fail "packaged page differs"

"$work/root/usr/bin/vornik" "$src/examples/speech.raw" "$work/packaged.raw" 400 14 9 1
"$vornik" "$src/examples/speech.raw" "$work/built.raw" 400 14 9 1
cmp "$work/packaged.raw" "$work/built.raw" || fail "packaged command gives other bytes"
status=0
"$work/root/usr/bin/vornik" >/dev/null || status=$?
[ "$status" = 1 ] || fail "packaged command without arguments ends with $status, not 1"
echo "package $(basename "$deb") holds the command and its page"
