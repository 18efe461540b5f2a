# The README's install into ~/.local: exactly the command and its manual
# page land there, the installed command is found on PATH and gives the
# built command's bytes, and `man vornik` shows the page.
. "$(dirname "$0")/common.sh"
need cmake man
HOME=$work/home
PATH=$HOME/.local/bin:$PATH
MANPAGER=cat
export HOME PATH MANPAGER
unset MANPATH
mkdir -p "$HOME"

run_recipe install >"$work/out" 2>"$work/err" || { cat "$work/err" >&2; fail "recipe install"; }

(cd "$HOME/.local" && find . -type f | sort) >"$work/files"
printf './bin/vornik\n./share/man/man1/vornik.1\n' | diff - "$work/files" ||
  fail "the install holds other files than the command and its page"
cmp "$HOME/.local/bin/vornik" "$vornik" || fail "installed command differs from the build"
cmp "$HOME/.local/share/man/man1/vornik.1" "$src/docs/vornik.1" || fail "installed page differs"

"$vornik" "$src/examples/speech.raw" "$work/expected.raw" 400 14 9 1
cmp "$work/speech-vornik.raw" "$work/expected.raw" || fail "installed command gives other bytes"

grep -q "EXIT STATUS" "$work/out" || fail "man vornik did not show the page"
grep -q "vornik.*harsh, metallic voice" "$work/out" || fail "man vornik shows another page"
echo "installed: bin/vornik and share/man/man1/vornik.1"
