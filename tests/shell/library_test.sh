# The README's library recipe: it installs pkg-config first, installs the
# build into ~/.local, builds examples/robot-filter.c with nothing but the
# installed header, library and vornik.pc, and the program gives the
# command's bytes for the example speech.
. "$(dirname "$0")/common.sh"
# cc comes with the build group's g++.
need cmake pkg-config
# A sanitizer build's library needs the sanitizer's runtime loaded first,
# which a program built as the recipe builds it does not have.
if grep -q -E '^VORNIK_SANITIZE(_THREAD)?:BOOL=ON' "$build/CMakeCache.txt"; then
  echo "skipped: a sanitizer build's library needs its runtime in the program; the plain build runs this"
  exit 77
fi
HOME=$work/home
export HOME
mkdir -p "$HOME"
use_package_stand_ins
rm -f "$build/robot-filter" "$build/speech-robot.raw"

run_recipe library >"$work/out" 2>"$work/err" || { cat "$work/err" >&2; fail "recipe library"; }
installed_packages | grep -q -x pkgconf || fail "the recipe does not install pkgconf"
lib="$HOME/.local/lib/$(cc -print-multiarch)"
for file in "$HOME/.local/include/vornik.h" "$lib/libvornik.so.1" "$lib/pkgconfig/vornik.pc"; do
  [ -f "$file" ] || fail "the install has no $file"
done
# The program found the installed library, not the build's.
ldd "$build/robot-filter" | grep -q "=> $lib/libvornik.so.1 " ||
  fail "robot-filter does not load the installed library: $(ldd "$build/robot-filter")"

"$vornik" "$src/examples/speech.raw" "$work/expected.raw" 400 14 9 1
cmp "$build/speech-robot.raw" "$work/expected.raw" ||
  fail "the program on the installed library gives other bytes than the command"
rm -f "$build/robot-filter" "$build/speech-robot.raw"
echo "examples/robot-filter.c on the installed library gives the command's bytes"
