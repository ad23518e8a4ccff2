# bash completion for gleisort-plan                          -*- shell-script -*-
# The options come from the program's own --help, so a new option is offered as soon as the
# program knows it; this file only knows which options take a value and which exclude others.

_gleisort_plan()
{
    local cur prev words cword split
    _init_completion -s || return

    case $prev in
        --zeitlimit | --threads)
            # A number: nothing sensible to offer, and no file name either.
            return
            ;;
    esac
    $split && return

    # Only one train data file; after "--" every word is a file name.
    local i nur_dateien=false datei=false
    local -a gegeben=()
    for ((i = 1; i < cword; i++)); do
        if $nur_dateien; then
            datei=true
        elif [[ ${words[i]} == -- ]]; then
            nur_dateien=true
        elif [[ ${words[i]} == --zeitlimit || ${words[i]} == --threads ]]; then
            ((i++))
        elif [[ ${words[i]} == -?* ]]; then
            gegeben+=("${words[i]%%=*}")
        else
            datei=true
        fi
    done

    if ! $nur_dateien && [[ $cur == -* ]]; then
        local -a angebot=()
        local option g passt
        for option in $(_parse_help "$1"); do
            option=${option%%=*}
            passt=true
            for g in "${gegeben[@]}"; do
                # --pruefen only loads: the options that shape a search don't go with it.
                if [[ $g == "$option" ]] ||
                    [[ $g == --pruefen && $option == @(--alle|--json|--statistik|--zeitlimit|--threads) ]] ||
                    [[ $option == --pruefen && $g == @(--alle|--json|--statistik|--zeitlimit|--threads) ]]; then
                    passt=false
                fi
            done
            $passt && angebot+=("$option")
        done
        COMPREPLY=($(compgen -W '${angebot[@]}' -- "$cur"))
        return
    fi

    $datei && return
    _filedir
} &&
    complete -F _gleisort_plan gleisort-plan

# ex: filetype=sh
