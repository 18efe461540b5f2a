# Bash completion for vornik: its options, their values, and the names of
# audio files (WAV and raw samples) and folders. Installed as
# share/bash-completion/completions/vornik, where bash-completion loads it
# the first time vornik is completed; `source` it to try it by hand.

# The values worth offering for an option that takes one, in the order
# they are shown.
_vornik_values() {
  case $1 in
    -d | --distort) echo {1..32} ;;
    --click) echo on off ;;
    -b | --bits) echo 8 16 ;;
    -g | --gate) echo -20 -30 -40 ;;
    --type) echo wav raw ;;
  esac
}

# Folders only, for -t and --target-directory.
_vornik_folders() {
  compopt -o filenames 2>/dev/null
  mapfile -t COMPREPLY < <(compgen -d -- "$1")
}

# Folders, and files whose names end as a WAV or raw samples' do.
_vornik_names() {
  local name
  compopt -o filenames 2>/dev/null
  while IFS= read -r name; do
    if [[ -d $name ]]; then
      COMPREPLY+=("$name")
    else
      case ${name,,} in
        *.wav | *.raw | *.sam | *.s8 | *.pcm) COMPREPLY+=("$name") ;;
      esac
    fi
  done < <(compgen -f -- "$1")
}

_vornik() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev= option= i
  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
  COMPREPLY=()
  # After "--" every word is a name.
  for ((i = 1; i < COMP_CWORD; i++)); do
    if [[ ${COMP_WORDS[i]} == -- ]]; then
      _vornik_names "$cur"
      return 0
    fi
  done
  # A value: "--gate -40", or "--gate=-40", which bash splits at the "="
  # unless COMP_WORDBREAKS lacks it.
  if [[ $cur == --*=* ]]; then
    option=${cur%%=*}
    cur=${cur#*=}
  elif [[ $cur == = && $prev == --* ]]; then
    option=$prev
    cur=
  elif [[ $prev == = ]] && ((COMP_CWORD >= 2)); then
    option=${COMP_WORDS[COMP_CWORD - 2]}
  else
    case $prev in
      -d | --distort | --click | -b | --bits | -g | --gate | --type | -t | --target-directory)
        option=$prev
        ;;
    esac
  fi
  if [[ $option == -t || $option == --target-directory ]]; then
    _vornik_folders "$cur"
    return 0
  fi
  if [[ -n $option ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$(_vornik_values "$option")" -- "$cur")
    # 1 to 32 in numeric order, not as bash would sort them (1 10 11 ...).
    compopt -o nosort 2>/dev/null
    return 0
  fi
  if [[ $cur == -* ]]; then
    local words="--distort= --click= --bits= --gate= --type= --target-directory= --help --version --"
    [[ $cur == --* ]] || words+=" -d -b -g -t -h -V"
    mapfile -t COMPREPLY < <(compgen -W "$words" -- "$cur")
    [[ ${#COMPREPLY[@]} == 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace 2>/dev/null
    return 0
  fi
  _vornik_names "$cur"
  return 0
}

complete -F _vornik vornik
