# Bash completion for tolvmm: its commands, its options, and files or folders for the options that take one.

_tolvmm() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
  # "--roms=DIR" reaches us as "--roms" "=" "DIR", since bash breaks words at "=".
  if [[ $cur == "=" ]]; then
    cur=""
  elif [[ $prev == "=" ]] && ((COMP_CWORD > 1)); then
    prev=${COMP_WORDS[COMP_CWORD - 2]}
  fi

  case $prev in
    --roms)
      compopt -o filenames 2>/dev/null
      mapfile -t COMPREPLY < <(compgen -d -- "$cur")
      return
      ;;
    --ini | --emulator | --out | --vars | --splash | --log)
      compopt -o filenames 2>/dev/null
      mapfile -t COMPREPLY < <(compgen -f -- "$cur")
      return
      ;;
    --jobs)
      return
      ;;
    --cart-size)
      mapfile -t COMPREPLY < <(compgen -W "4M 8M 16M 32M" -- "$cur")
      return
      ;;
  esac

  local options="--ini --roms --emulator --out --vars --splash
    --number --no-number --small --no-small --lookup-names --no-lookup-names --clean --no-clean
    --use-vars --no-use-vars --pad --no-pad --use-splash --no-use-splash
    --cart-size --split --jobs --log --save -q --quiet --progress --no-progress --json -h --help --version"
  local commands="list menu check make size"

  # Is the command there already? The words that are values of options do not count.
  local i have_command=""
  for ((i = 1; i < COMP_CWORD; i++)); do
    case ${COMP_WORDS[i]} in
      --ini | --roms | --emulator | --out | --vars | --splash | --cart-size | --jobs | --log)
        ((i++))
        [[ ${COMP_WORDS[i]} == "=" ]] && ((i++))
        ;;
      list | menu | check | make | size) have_command=1 ;;
    esac
  done

  if [[ $cur == -* || -n $have_command ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
  else
    mapfile -t COMPREPLY < <(compgen -W "$commands" -- "$cur")
  fi
}

complete -F _tolvmm tolvmm
