# Bash completion for vornik: its options, their values, and the names of
# audio files (WAV and raw samples) and folders. Installed as
# share/bash-completion/completions/vornik, where bash-completion loads it
# the first time vornik is completed; `source` it to try it by hand.

# The values worth offering for an option that takes one.
_vornik_values() {
  case $1 in
    --distort) echo {1..32} ;;
    --click) echo on off ;;
    --bits) echo 8 16 ;;
    --gate) echo -20 -30 -40 ;;
  esac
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
      --distort | --click | --bits | --gate) option=$prev ;;
    esac
  fi
  if [[ -n $option ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$(_vornik_values "$option")" -- "$cur")
    return 0
  fi
  if [[ $cur == -?* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "--distort= --click= --bits= --gate= --help --version --" \
      -- "$cur")
    [[ ${#COMPREPLY[@]} == 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace 2>/dev/null
    return 0
  fi
  _vornik_names "$cur"
  return 0
}

complete -F _vornik vornik
