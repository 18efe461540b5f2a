# The bash completion: it registers itself for vornik (complete -p), offers
# each option, each option's values after "--option=" and "--option ", and
# only folders and audio files as names (names after "--" too), only folders
# after -t; --distort's values in numeric order; and
# `cmake --install` puts it where bash-completion's loader finds it for a
# command installed under that prefix.
. "$(dirname "$0")/common.sh"
need bash cmake
script=$src/completion/vornik.bash
loader=/usr/share/bash-completion/bash_completion
[ -f "$loader" ] ||
  fail "$loader not found: scripts/install-packages build tests installs bash-completion"

mkdir -p "$work/names/sub folder"
for name in "my voice.wav" LOUD.WAV take.raw old.sam notes.txt; do
  : >"$work/names/$name"
done

# Each case: the words of the line, separated by "|", the last one being
# completed (a line ending in "|" completes an empty word), then " => " and
# the replies, sorted, separated by blanks.
cat >"$work/cases" <<'CASES'
vornik|-- => -- --bits= --click= --distort= --gate= --help --target-directory= --type= --version
vornik|- => -- --bits= --click= --distort= --gate= --help --target-directory= --type= --version -V -b -d -g -h -t
vornik|--ty => --type=
vornik|--type| => raw wav
vornik|--type=w => wav
vornik|-d|3 => 3 30 31 32
vornik|-b| => 16 8
vornik|-g|-3 => -30
vornik|-t| => sub folder
vornik|--target-directory|=| => sub folder
vornik|a.raw|-t|s => sub folder
vornik|--d => --distort=
vornik|--c => --click=
vornik|--v => --version
vornik|--click|= => off on
vornik|--click|=|o => off on
vornik|--click|=|of => off
vornik|--click=o => off on
vornik|--bits| => 16 8
vornik|--bits|=|1 => 16
vornik|--gate| => -20 -30 -40
vornik|--gate|=|-4 => -40
vornik|--distort|3 => 3 30 31 32
vornik| => LOUD.WAV my voice.wav old.sam sub folder take.raw
vornik|m => my voice.wav
vornik|take.raw|--click=on| => LOUD.WAV my voice.wav old.sam sub folder take.raw
vornik|--|-- => 
vornik|--| => LOUD.WAV my voice.wav old.sam sub folder take.raw
vornik|n => 
CASES

(cd "$work/names" && timeout -k 5 60 bash --norc --noprofile -c '
  . "$1"
  complete -p vornik
  while IFS= read -r line; do
    words=${line%% => *}
    expected=${line#* => }
    IFS="|" read -r -a COMP_WORDS <<<"$words"
    [[ $words == *"|" ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _vornik 2>/dev/null
    got=$(printf "%s\n" "${COMPREPLY[@]}" | LC_ALL=C sort | paste -s -d " " -)
    [[ $got == "$expected" ]] || echo "MISMATCH: $words gives [$got], not [$expected]"
  done <"$2"
' sh "$script" "$work/cases") >"$work/out" 2>&1
cat "$work/out"
[ "$(sed -n 1p "$work/out")" = "complete -F _vornik vornik" ] || fail "complete -p vornik"
! grep -q MISMATCH "$work/out" || fail "a completion differs"

# The distort values are offered as 1, 2, ... 32, and bash is told not to
# sort them into 1, 10, 11, ...
order=$(cd "$work/names" && timeout -k 5 60 bash --norc --noprofile -c '
  . "$1"
  compopt() { echo "compopt $*"; }
  COMP_WORDS=(vornik --distort "")
  COMP_CWORD=2
  _vornik
  printf "%s
" "${COMPREPLY[@]}" | paste -s -d " " -
' sh "$script")
[ "$order" = "compopt -o nosort
$(seq 1 32 | paste -s -d " " -)" ] || fail "the distort values are not in numeric order: $order"

# Installed under a prefix, bash-completion loads it on its own when vornik
# is first completed, from the prefix's share/ among XDG_DATA_DIRS.
timeout -k 5 60 cmake --install "$build" --prefix "$work/prefix" >/dev/null
installed=$work/prefix/share/bash-completion/completions/vornik
cmp "$installed" "$script" || fail "the installed completion differs from $script"
loaded=$(XDG_DATA_DIRS=$work/prefix/share timeout -k 5 60 bash --norc --noprofile -c '
  . "$1" && complete -p vornik 2>/dev/null || true
  __load_completion vornik && complete -p vornik' sh "$loader")
[ "$loaded" = "complete -F _vornik vornik" ] ||
  fail "bash-completion does not load it from the install: $loaded"
echo "completion: every case as expected, loaded by bash-completion from the install"
