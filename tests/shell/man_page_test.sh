# The manual page: lints without a single warning, carries the project
# version and every section a reader looks for, and shows the README's
# recipes exactly as the README gives them.
. "$(dirname "$0")/common.sh"
need mandoc man
page=$src/docs/vornik.1

if ! mandoc -T lint -W warning "$page" >"$work/lint" 2>&1; then
  cat "$work/lint" >&2
  fail "mandoc finds warnings in the manual page"
fi
[ ! -s "$work/lint" ] || { cat "$work/lint" >&2; fail "mandoc has something to say"; }

man --warnings -l "$page" >/dev/null 2>"$work/groff"
[ ! -s "$work/groff" ] || { cat "$work/groff" >&2; fail "groff warns about the manual page"; }

grep -q -x -F ".Os Vornik $version" "$page" || fail "the page does not say version $version"

for section in NAME SYNOPSIS DESCRIPTION FILES "EXIT STATUS" EXAMPLES; do
  grep -q -x -F ".Sh $section" "$page" || fail "no $section section"
done

# Rendered without overstrike, so the literal examples read as typed.
mandoc -T ascii "$page" | sed 's/.\x08//g' | sed 's/^ *//' >"$work/rendered"
for name in sox-files sox-pipeline sox-highpass batch hosts; do
  recipe "$name" | sed 's/^ *//' | while IFS= read -r line; do
    grep -q -x -F -e "$line" "$work/rendered" || fail "man page lacks the $name line: $line"
  done
done
echo "manual page clean, version $version, recipes match the README"
