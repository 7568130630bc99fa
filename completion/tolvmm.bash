# Bash completion for tolvmm: its commands, the options of the command given (as tolvmm COMMAND --help lists them),
# and files or folders for the options that take one.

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
    --ini | --emulator | --out | --vars | --splash | --log | --games | --to)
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

  local commands="list menu check make size games help"
  # The options of every command, then those that change what each command does.
  local common="--ini --log --save -q --quiet --progress --no-progress --json -h --help -V --version"
  local names="--number --no-number --small --no-small --lookup-names --no-lookup-names --clean --no-clean
    --use-vars --no-use-vars"
  local list="--roms --games"
  local menu="--roms --games --vars $names --jobs"
  local check="--roms --games --vars --jobs"
  local make="--roms --games --emulator --out --vars --splash $names --pad --no-pad --use-splash --no-use-splash
    --cart-size --split --jobs"
  local size="--roms --games --emulator --splash --pad --no-pad --use-splash --no-use-splash --cart-size --split"
  local games="--roms --games --to --vars --lookup-names --no-lookup-names --clean --no-clean --jobs"

  # The command, and after help the command asked about; the words that are values of options do not count.
  local i command="" topic=""
  for ((i = 1; i < COMP_CWORD; i++)); do
    case ${COMP_WORDS[i]} in
      --ini | --roms | --emulator | --out | --vars | --splash | --cart-size | --jobs | --log | --games | --to)
        ((i++))
        [[ ${COMP_WORDS[i]} == "=" ]] && ((i++))
        ;;
      -*) ;;
      *)
        if [[ -z $command ]]; then
          command=${COMP_WORDS[i]}
        elif [[ $command == help && -z $topic ]]; then
          topic=${COMP_WORDS[i]}
        fi
        ;;
    esac
  done

  local options
  case $command in
    list) options="$list $common" ;;
    menu) options="$menu $common" ;;
    check) options="$check $common" ;;
    make) options="$make $common" ;;
    size) options="$size $common" ;;
    games) options="$games $common" ;;
    help) options="-h --help" ;;
    *) options="--roms --games --to --emulator --out --vars --splash $names --pad --no-pad --use-splash
         --no-use-splash --cart-size --split --jobs $common" ;;
  esac

  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
  elif [[ -z $command ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$commands" -- "$cur")
  elif [[ $command == help && -z $topic ]]; then
    mapfile -t COMPREPLY < <(compgen -W "list menu check make size games" -- "$cur")
  elif [[ $command != help ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
  fi
}

complete -F _tolvmm tolvmm
