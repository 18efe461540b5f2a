# The manual page: mandoc's lint has nothing to say about it at any level,
# style included, groff none either; it has every section a reader looks for
# and shows the README's recipes exactly as the README gives them; the
# README stays within 300 lines and points to it.
. "$(dirname "$0")/common.sh"
need mandoc man
page=$src/docs/vornik.1

# mandoc also checks each cross-reference against the pages installed here:
# it notes that its database is out of date, or that a page it names (ssh(1),
# say) is not installed. Those are about this machine, not the page; any
# other message, or an error status (2 or more), fails.
status=0
mandoc -T lint "$page" >"$work/lint" 2>&1 || status=$?
if grep -v -e 'outdated mandoc.db' -e 'STYLE: referenced manual not found: Xr ' "$work/lint" >&2 ||
  [ "$status" -ge 2 ]; then
  fail "mandoc -T lint finds something in the manual page (status $status)"
fi

man --warnings -l "$page" >/dev/null 2>"$work/groff"
[ ! -s "$work/groff" ] || { cat "$work/groff" >&2; fail "groff warns about the manual page"; }

# Its header names no system it is not for, and no path renders as the
# "~" of an empty .Pa.
man -l "$page" 2>/dev/null | head -n 1 >"$work/header"
grep -q 'General Commands Manual' "$work/header" && ! grep -q BSD "$work/header" ||
  fail "the page's header is not plain: $(cat "$work/header")"
if man -l "$page" 2>/dev/null | grep -n '~\.'; then fail "an empty path renders as ~"; fi

for section in NAME SYNOPSIS DESCRIPTION FILES "EXIT STATUS" EXAMPLES; do
  grep -q -x -F ".Sh $section" "$page" || fail "no $section section"
done

# Rendered without overstrike, so the literal examples read as typed.
mandoc -T ascii "$page" | sed 's/.\x08//g' | sed 's/^ *//' >"$work/rendered"
for name in wav gate sox-files sox-pipeline sox-highpass batch hosts; do
  recipe "$name" | sed 's/^ *//' | while IFS= read -r line; do
    grep -q -x -F -e "$line" "$work/rendered" || fail "man page lacks the $name line: $line"
  done
done
# The README stays a user's page, the fine print left to the manual page,
# which it points to.
lines=$(wc -l <"$src/README.md")
[ "$lines" -le 300 ] || fail "the README has $lines lines, more than 300"
grep -q -F '(`man vornik`, [docs/vornik.1](docs/vornik.1))' "$src/README.md" ||
  fail "the README does not point to the manual page"
echo "manual page clean, recipes match the README, which stays within 300 lines"
