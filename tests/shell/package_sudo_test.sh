# The README's Debian package for a user with sudo: the same steps as the
# package recipe, with the package list installed through sudo by
# install-packages itself and the package through the recipe's own sudo.
# apt-get, sudo and id are stand-ins (this user is uid 1000 to
# install-packages), so nothing is installed; the package is made for real.
. "$(dirname "$0")/common.sh"
need cpack dpkg dpkg-deb dpkg-shlibdeps file
deb_glob="vornik_${version}_*.deb"
rm -f "$build"/$deb_glob

use_package_stand_ins
FAKE_UID=1000
export FAKE_UID
if ! run_recipe package-sudo >"$work/out" 2>&1; then
  cat "$work/out" >&2
  fail "recipe package-sudo"
fi
grep -E -q "^sudo .*apt-get update" "$work/apt.log" ||
  { cat "$work/apt.log" >&2; fail "the package list is not updated through sudo"; }
grep -E -q "^sudo .*apt-get install .*dpkg-dev file$" "$work/apt.log" ||
  { cat "$work/apt.log" >&2; fail "dpkg-dev and file are not installed through sudo"; }
grep -E -q "^sudo apt-get install \./build/vornik_${version}_[^ ]+\.deb$" "$work/apt.log" ||
  { cat "$work/apt.log" >&2; fail "the package is not installed through sudo"; }
set -- "$build"/$deb_glob
[ $# = 1 ] && [ -f "$1" ] || fail "expected one package $deb_glob in the build folder"
grep -q "usr/bin/vornik" "$work/out" || fail "dpkg -c did not list the command"
echo "package recipe through sudo: list, package and install all through sudo"
