# The README's quick start, its one line run as written in a fresh copy of
# the sources, with apt-get and sudo replaced by stand-ins that log what
# they are asked. It must update the package lists and then install, as
# root directly and otherwise through sudo; build the command alone,
# without looking for any test tool or the benchmark's libraries; and leave its output, the example speech
# reworked into a WAV a player takes, where git ignores it.
# That the packages it installs are enough on a bare machine is shown by
# scripts/bare-root-check, not here.
. "$(dirname "$0")/common.sh"
need cmake git
code=$(recipe quick-start)
[ "$(printf '%s\n' "$code" | wc -l)" = 1 ] || fail "the quick start is not one line"

clone=$work/clone
copy_sources "$clone"
use_package_stand_ins

run_in_clone() {  # uid
  : >"$work/apt.log"
  (cd "$clone" && FAKE_UID=$1 bash -c "$code") >"$work/out" 2>&1 ||
    { cat "$work/out" >&2; fail "the quick start failed as uid $1"; }
}

# apt-get is asked twice, without questions: update, then install -y; as
# root directly, as anyone else through sudo.
check_installs() {  # root or sudo
  calls=$(grep -v '^sudo ' "$work/apt.log")
  case $(printf '%s\n' "$calls" | sed -n 1p) in
    "DEBIAN_FRONTEND=noninteractive apt-get update"*) ;;
    *) fail "as $1, the first call is not an update: $calls" ;;
  esac
  case $(printf '%s\n' "$calls" | sed -n 2p) in
    "DEBIAN_FRONTEND=noninteractive apt-get install -y "*) ;;
    *) fail "as $1, the second call is not an install: $calls" ;;
  esac
  [ "$(printf '%s\n' "$calls" | wc -l)" = 2 ] || fail "as $1, apt-get called other than twice"
  through_sudo=$(grep -c '^sudo .*apt-get' "$work/apt.log" || true)
  case $1 in
    root) [ "$through_sudo" = 0 ] || fail "root does not need sudo" ;;
    sudo) [ "$through_sudo" = 2 ] || fail "apt-get not run through sudo" ;;
  esac
  [ -n "$(installed_packages)" ] || fail "the install names no package"
}

run_in_clone 0
check_installs root
run_in_clone 1000
check_installs sudo

cache=$clone/build/CMakeCache.txt
grep -q '^VORNIK_BUILD_TESTS:BOOL=OFF$' "$cache" || fail "the quick start builds the tests"
! grep -q -E '^(GTest_DIR|VALGRIND):' "$cache" || fail "the quick start looked for a test tool"
[ ! -e "$clone/build/tests" ] || fail "the quick start configured the tests"
grep -q '^VORNIK_BUILD_BENCH:BOOL=OFF$' "$cache" || fail "the quick start builds the benchmark"
[ ! -e "$clone/build/bench" ] || fail "the quick start configured the benchmark"

"$vornik" "$src/examples/speech.raw" "$work/expected.wav"
cmp "$clone/build/speech-vornik.wav" "$work/expected.wav" || fail "the quick start gives other bytes"
# A WAV a player takes, as the README says right after the recipe.
grep -q -F 'Listen to it with `play build/speech-vornik.wav`' "$src/README.md" ||
  fail "the README does not say how to listen to the quick start's result"
if command -v soxi >/dev/null; then
  [ "$(soxi -t "$clone/build/speech-vornik.wav")" = wav ] || fail "sox does not take the result as a WAV"
fi
left=$(git -C "$clone" ls-files --others --exclude-standard)
[ -z "$left" ] || fail "the quick start leaves files git does not ignore: $left"
echo "quick start: installs after an update (root, sudo), builds without the tests, output ignored"
