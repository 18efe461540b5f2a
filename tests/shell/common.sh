# Sourced by the tests that run the README's recipes with the real tools.
# Every test is called as: test.sh SOURCE_DIR BUILD_DIR COMMAND VERSION
set -eu

src=$1
build=$2
vornik=$3
version=$4

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Fails, naming the Debian package, when a tool the test runs is missing.
need() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 ||
      fail "$tool not found: scripts/install-packages build tests installs what the tests run"
  done
}

# A scratch folder laid out like the worktree a reader follows the README in:
# build/, examples/ and scripts/ are the real ones. Removed when the test ends.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ln -s "$build" "$work/build"
ln -s "$src/examples" "$work/examples"
ln -s "$src/scripts" "$work/scripts"

# Puts the built command on PATH as `vornik`, the way an installed one is.
use_built_command() {
  mkdir -p "$work/bin"
  ln -sf "$vornik" "$work/bin/vornik"
  PATH="$work/bin:$PATH"
  export PATH
}

# Prints the shell block that follows the line `<!-- recipe: NAME -->` in the
# README, so the test runs exactly what the reader copies.
recipe() {
  sh "$src/scripts/recipe" "$1" || fail "no recipe $1 in the README"
}

# Runs recipe NAME with `bash -e` in folder DIR (default: the scratch folder).
# -P makes `cd build` land on the real build folder's path rather than the
# link's: cpack has make check the build there, and a reconfigure seen
# through the link would record the scratch path in the build's cache.
run_recipe() {
  code=$(recipe "$1")
  (cd -P "${2:-$work}" && bash -e -P -c "$code")
}

# The size of a file in bytes.
size_of() {
  wc -c <"$1" | tr -d ' '
}

# Makes voice.wav in folder DIR with the README's espeak-ng recipe, as a
# reader without a recording of their own would.
make_voice_wav() {
  need espeak-ng
  run_recipe voice "$1"
}

# Copies the sources into folder DIR as a fresh clone has them: the files git
# tracks, and new ones it does not ignore (outside a git work tree, all but
# the build folders). DIR is then a git work tree of its own, so a test can
# ask git what a recipe left.
copy_sources() {
  need git tar
  mkdir -p "$1"
  if [ "$(git -C "$src" rev-parse --show-toplevel 2>/dev/null)" = "$(cd "$src" && pwd -P)" ]; then
    git -C "$src" ls-files -z --cached --others --exclude-standard |
      tar -C "$src" --null -T - -cf - | tar -C "$1" -xf -
  else
    tar -C "$src" --exclude='./build*' -cf - . | tar -C "$1" -xf -
  fi
  git -C "$1" init -q
  git -C "$1" add -A
}

# Puts stand-ins for apt-get and sudo first on PATH: each call is logged to
# $work/apt.log and nothing is installed. `id -u` answers $FAKE_UID (0 unless
# set), so a test can take the root and the sudo way on any machine.
use_package_stand_ins() {
  mkdir -p "$work/bin"
  : >"$work/apt.log"
  printf '#!/bin/sh\necho "${DEBIAN_FRONTEND:+DEBIAN_FRONTEND=$DEBIAN_FRONTEND }apt-get $*" >>"%s"\n' "$work/apt.log" >"$work/bin/apt-get"
  printf '#!/bin/sh\necho "sudo $*" >>"%s"\nexec "$@"\n' "$work/apt.log" >"$work/bin/sudo"
  printf '#!/bin/sh\nif [ "$*" = -u ]; then echo "${FAKE_UID:-0}"; else exec %s "$@"; fi\n' \
    "$(command -v id)" >"$work/bin/id"
  chmod +x "$work/bin/apt-get" "$work/bin/sudo" "$work/bin/id"
  PATH="$work/bin:$PATH"
  export PATH
}

# The packages that the apt-get install calls in $work/apt.log name, one a line.
installed_packages() {
  sed -n 's/.*apt-get install \(.*\)/\1/p' "$work/apt.log" | tr ' ' '\n' | grep -v '^-' | sort -u
}

# The files a Debian package of the command holds, as FILE lists them (one
# path a line, from the package's root): the command, its gzip'd manual page,
# the licence as a machine-readable copyright file and the changelog, and
# the LV2 and LADSPA plugins where Debian's own plugin packages put theirs.
check_debian_files() {  # files-list unpacked-root
  printf '%s\n' ./usr/bin/vornik ./usr/share/bash-completion/completions/vornik \
    ./usr/share/doc/vornik/changelog.gz ./usr/share/doc/vornik/copyright \
    ./usr/share/man/man1/vornik.1.gz ./usr/lib/ladspa/vornik.so \
    ./usr/lib/lv2/vornik.lv2/manifest.ttl ./usr/lib/lv2/vornik.lv2/vornik.so \
    ./usr/lib/lv2/vornik.lv2/vornik.ttl | sort | diff - "$1" ||
    fail "the package holds other files than the command, its completion, page, copyright, changelog and plugins"
  cmp "$2/usr/share/bash-completion/completions/vornik" "$src/completion/vornik.bash" ||
    fail "packaged completion differs"
  gzip -dc "$2/usr/share/man/man1/vornik.1.gz" | cmp - "$src/docs/vornik.1" ||
    fail "packaged page differs"
  copyright=$2/usr/share/doc/vornik/copyright
  sed -n 1p "$copyright" | grep -q -x -F \
    'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "copyright is not in Debian's machine-readable format"
  grep -q -x -F 'License: Expat' "$copyright" || fail "copyright does not name the MIT (Expat) licence"
  sed -n '/^License: Expat$/,$p' "$copyright" | sed '1d; s/^ //; s/^\.$//' | cmp - "$src/LICENSE" ||
    fail "copyright does not hold LICENSE word for word"
  gzip -dc "$2/usr/share/doc/vornik/changelog.gz" | sed -n 1p |
    grep -q "^vornik ($version) " || fail "the changelog's last entry is not version $version"
}

# lintian on package FILE: no error and no warning (informational tags are
# shown, not counted).
check_lintian() {  # deb
  lintian --fail-on error,warning "$1" >"$work/lintian" 2>&1 || {
    cat "$work/lintian" >&2
    fail "lintian does not accept $(basename "$1")"
  }
  grep -v 'running with root privileges' "$work/lintian" || true
}
