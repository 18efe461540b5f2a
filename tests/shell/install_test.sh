# The README's install into ~/.local: the recipe installs man first, then
# exactly the command, its manual page, the copyright and the changelog land
# there, with the library, its header and vornik.pc and the plugins, and in the recipe's own shell, with nothing on PATH for
# ~/.local/bin beforehand, the installed command is the one found (ahead of
# an older one elsewhere on PATH) and gives the built command's bytes, and
# `man vornik` shows the page.
. "$(dirname "$0")/common.sh"
need cmake man gzip
HOME=$work/home
MANPAGER=cat
export HOME MANPAGER
unset MANPATH
mkdir -p "$HOME" "$work/old"
printf '#!/bin/sh\nexit 99\n' >"$work/old/vornik"
chmod +x "$work/old/vornik"
PATH=$work/old:$PATH
export PATH
use_package_stand_ins

run_recipe install >"$work/out" 2>"$work/err" || { cat "$work/err" >&2; fail "recipe install"; }
installed_packages | grep -q -x man-db || fail "the recipe does not install man-db"

(cd "$HOME/.local" && find . -type f | sort) >"$work/files"
lib=./lib/$(cc -print-multiarch)
printf '%s\n' ./bin/vornik ./include/vornik.h "$lib/libvornik.a" "$lib/libvornik.so.1.3.0" \
  "$lib/pkgconfig/vornik.pc" ./share/bash-completion/completions/vornik \
  ./share/doc/vornik/changelog.gz ./share/doc/vornik/copyright \
  ./share/man/man1/vornik.1.gz ./lib/ladspa/vornik.so ./lib/lv2/vornik.lv2/manifest.ttl \
  ./lib/lv2/vornik.lv2/vornik.so ./lib/lv2/vornik.lv2/vornik.ttl | sort | diff - "$work/files" ||
  fail "the install holds other files than the command, its completion, page, copyright and changelog, the library's and the plugins"
cmp "$HOME/.local/share/bash-completion/completions/vornik" "$src/completion/vornik.bash" ||
  fail "installed completion differs"
cmp "$HOME/.local/bin/vornik" "$vornik" || fail "installed command differs from the build"
gzip -dc "$HOME/.local/share/man/man1/vornik.1.gz" | cmp - "$src/docs/vornik.1" ||
  fail "installed page differs"

"$vornik" "$src/examples/speech.raw" "$work/expected.wav"
cmp "$work/build/speech-vornik.wav" "$work/expected.wav" || fail "installed command gives other bytes"

grep -q "EXIT STATUS" "$work/out" || fail "man vornik did not show the page"
grep -q "vornik.*harsh, metallic voice" "$work/out" || fail "man vornik shows another page"
echo "installed: bin/vornik, share/man/man1/vornik.1.gz and share/doc/vornik/"
