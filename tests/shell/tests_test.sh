# The README's test command, its one line run as written in a fresh copy of
# the sources, with apt-get and sudo replaced by stand-ins that log what
# they are asked, and cmake by one that logs its arguments: the real test
# command is this very suite, so running it here would run it again inside
# itself. It must update, install, and then run the README's test command.
# The packages it installs must include the one that holds each tool a
# recipe test calls (`need` in the tests/shell/ files that run a recipe) and
# GoogleTest and valgrind as this build found them, unless the base system
# has it already.
# That those packages are enough on a bare machine, and that the suite then
# passes there, is shown by scripts/bare-root-check, not here.
. "$(dirname "$0")/common.sh"
need git dpkg dpkg-query apt-cache
code=$(recipe tests)
[ "$(printf '%s\n' "$code" | wc -l)" = 1 ] || fail "the test command is not one line"

# The packages that hold FILE, one a line, following links (gnuplot is an
# alternative) and the merged /usr (dpkg knows tar as /bin/tar).
owner() {
  dpkg -S "$1" 2>/dev/null | sed -n '1s/: [^:]*$//p' | tr ',' '\n' | sed 's/^ *//; s/:.*//' ||
    true
}
package_of() {
  owned=$(owner "$1")
  [ -n "$owned" ] || owned=$(owner "$(readlink -f "$1")")
  [ -n "$owned" ] || owned=$(owner "${1#/usr}")
  printf '%s\n' "$owned"
}
# The base system of a bare machine: the Essential packages and the others
# the archive gives priority required (apt, mawk). (An installed package may
# carry another priority in its own control data.)
in_base() {
  [ "$(dpkg-query -W -f '${Essential}' "$1" 2>/dev/null)" = yes ] && return 0
  [ "$(apt-cache show --no-all-versions "$1" 2>/dev/null | sed -n 's/^Priority: //p' |
    head -n 1)" = required ]
}

# The recipe tests are those that run a README recipe; the cross presets'
# package checks run elsewhere, with the cross group's tools, and so does the
# page's recipe test, in CI's web step, which checks the web group itself.
recipe_tests=$(grep -l -E 'recipe ' "$src"/tests/shell/*.sh | grep -v '/in_browser_test\.sh$')
# shellcheck disable=SC2086 # one word per file
tools=$(grep -h -E '^[[:space:]]*need ' $recipe_tests | sed 's/^[[:space:]]*need //' |
  tr ' ' '\n' | sort -u)
files=
for tool in $tools; do
  path=$(command -v "$tool") || fail "$tool, which a recipe test needs, is not installed here"
  files="$files $path"
done
# GoogleTest always; valgrind where the build looks for it (not under the
# sanitizers).
cache=$build/CMakeCache.txt
grep -q '^GTest_DIR:' "$cache" || fail "the build's cache has no GTest_DIR"
for entry in GTest_DIR VALGRIND; do
  found=$(sed -n "s/^$entry:[A-Z]*=//p" "$cache")
  [ -z "$found" ] || files="$files $found"
done

clone=$work/clone
copy_sources "$clone"
use_package_stand_ins
printf '#!/bin/sh\necho "cmake $*" >>"%s"\n' "$work/apt.log" >"$work/bin/cmake"
chmod +x "$work/bin/cmake"

for uid in 0 1000; do
  : >"$work/apt.log"
  (cd "$clone" && FAKE_UID=$uid bash -c "$code") >"$work/out" 2>&1 ||
    { cat "$work/out" >&2; fail "the test command failed as uid $uid"; }
  calls=$(grep -v '^sudo ' "$work/apt.log" | sed 's/^DEBIAN_FRONTEND=noninteractive //')
  expected_sudo=0
  [ "$uid" = 0 ] || expected_sudo=2
  [ "$(grep -c '^sudo .*apt-get' "$work/apt.log" || true)" = "$expected_sudo" ] ||
    fail "as uid $uid, apt-get is not reached the right way: $(cat "$work/apt.log")"
  printf '%s\n' "$calls" | awk '
    NR == 1 && /^apt-get update/ { next }
    NR == 2 && /^apt-get install -y / { next }
    NR == 3 && $0 == "cmake --workflow --preset default" { next }
    { bad = 1 } END { exit bad || NR != 3 }' ||
    fail "as uid $uid, not update, install, then the test command: $calls"
done
installed_packages >"$work/packages"

for file in $files; do
  packages=$(package_of "$file")
  [ -n "$packages" ] || fail "no package holds $file"
  covered=false
  for package in $packages; do
    if grep -q -x -F "$package" "$work/packages" || in_base "$package"; then covered=true; fi
  done
  $covered || fail "the test command installs none of $packages, which hold $file"
done
echo "test command: update, install (root, sudo), then the workflow; its packages hold every tool"
