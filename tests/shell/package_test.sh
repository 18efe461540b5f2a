# The README's Debian package: its recipe installs the tools cpack needs,
# cpack makes the package, it holds exactly the command, its manual page, the
# copyright and the changelog under /usr, lintian accepts it, apt accepts it
# on this machine (simulated, so nothing is installed), and the command
# unpacked from it with dpkg -x runs and gives the built command's bytes.
. "$(dirname "$0")/common.sh"
need cpack dpkg dpkg-deb dpkg-shlibdeps apt-get file gzip lintian
deb_glob="vornik_${version}_*.deb"
rm -f "$build"/$deb_glob

# The recipe's apt-get installs nothing: the package lists' update and the
# tools' install are logged, and the package itself is installed with
# --simulate, so the test leaves the machine as it was.
real_apt_get=$(command -v apt-get)
use_package_stand_ins
printf '#!/bin/sh\ncase "$*" in *.deb) exec %s --simulate --reinstall "$@" ;; esac\n%s\n' \
  "$real_apt_get" "$(sed -n 2p "$work/bin/apt-get")" >"$work/bin/apt-get"
if ! run_recipe package >"$work/out" 2>&1; then
  cat "$work/out" >&2
  fail "recipe package"
fi
for tool in dpkg-dev file; do
  installed_packages | grep -q -x "$tool" || fail "the recipe does not install $tool"
done
# (--reinstall, so that apt says it would take it where it is installed already.)
grep -E -q "^(Re)?[Ii]nst vornik (\[[^]]*\] )?\($version" "$work/out" ||
  { cat "$work/out" >&2; fail "apt would not take it"; }

set -- "$build"/$deb_glob
[ $# = 1 ] && [ -f "$1" ] || fail "expected one package $deb_glob in the build folder"
deb=$1

[ "$(dpkg-deb -f "$deb" Package)" = vornik ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version"
[ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fail "no maintainer"
dpkg-deb -f "$deb" Depends | grep -q libc6 || fail "Depends does not name the C library"

dpkg -x "$deb" "$work/root"
(cd "$work/root" && find . -type f | sort) >"$work/files"
check_debian_files "$work/files" "$work/root"
check_lintian "$deb"

# The library's two packages, made beside it: lintian accepts each, the
# runtime package holds the shared library by its SONAME with the trigger
# that runs ldconfig, and the development package the rest, needing exactly
# this version of the library.
triplet=$(cc -print-multiarch)
for package in libvornik1 libvornik-dev; do
  set -- "$build"/${package}_${version}_*.deb
  [ $# = 1 ] && [ -f "$1" ] || fail "expected one package ${package}_${version}_*.deb"
  check_lintian "$1"
  dpkg -x "$1" "$work/$package"
  (cd "$work/$package" && find . ! -type d | sort) >"$work/$package.files"
done
printf '%s\n' ./usr/lib/$triplet/libvornik.so.1 ./usr/lib/$triplet/libvornik.so.1.3.0 \
  ./usr/share/doc/libvornik1/changelog.gz ./usr/share/doc/libvornik1/copyright |
  diff - "$work/libvornik1.files" || fail "libvornik1 holds other files"
printf '%s\n' ./usr/include/vornik.h ./usr/lib/$triplet/libvornik.a \
  ./usr/lib/$triplet/libvornik.so ./usr/lib/$triplet/pkgconfig/vornik.pc \
  ./usr/share/doc/libvornik-dev/changelog.gz ./usr/share/doc/libvornik-dev/copyright |
  diff - "$work/libvornik-dev.files" || fail "libvornik-dev holds other files"
[ "$(dpkg-deb -f "$build"/libvornik-dev_${version}_*.deb Depends)" = "libvornik1 (= $version)" ] ||
  fail "libvornik-dev does not depend on its own version of libvornik1"
dpkg-deb --ctrl-tarfile "$build"/libvornik1_${version}_*.deb | tar -xOf - ./triggers |
  grep -q -x 'activate-noawait ldconfig' || fail "libvornik1 has no ldconfig trigger"
dpkg-deb --ctrl-tarfile "$build"/libvornik1_${version}_*.deb | tar -xOf - ./shlibs |
  grep -q -x "libvornik 1 libvornik1 (>= $version)" || fail "libvornik1 has no shlibs entry"

"$work/root/usr/bin/vornik" "$src/examples/speech.raw" "$work/packaged.raw" 400 14 9 1
"$vornik" "$src/examples/speech.raw" "$work/built.raw" 400 14 9 1
cmp "$work/packaged.raw" "$work/built.raw" || fail "packaged command gives other bytes"
status=0
"$work/root/usr/bin/vornik" >/dev/null || status=$?
[ "$status" = 1 ] || fail "packaged command without arguments ends with $status, not 1"
echo "package $(basename "$deb") holds the command, its page, copyright and changelog"
