#!/usr/bin/env bash
# Completes gleisort-plan command lines the way bash does on Tab and checks what is offered.
#   vervollstaendigung_test.sh VERVOLLSTAENDIGUNG PROGRAMM-ORDNER HANDBUCHSEITE
# HANDBUCHSEITE is gleisort-plan.1, plain or gzipped: every option it describes must be offered.
set -euo pipefail
vervollstaendigung=$(realpath "$1")
programme=$(realpath "$2")
handbuch=$(realpath "$3")
arbeit=$(mktemp -d)
trap 'rm -rf "$arbeit"' EXIT

# The options below ".SH OPTIONEN", each the first word after a ".TP".
optionen=$(zcat -f "$handbuch" | awk '
    /^\.SH / { drin = ($2 == "OPTIONEN"); next }
    drin && /^\.TP/ { kopf = 1; next }
    drin && kopf { kopf = 0; gsub(/\\-/, "-", $2); print $2 }' | sort)
for bekannt in --alle --json --statistik --zeitlimit --pruefen --help --version; do
    grep -qx -- "$bekannt" <<<"$optionen" ||
        { echo "Handbuchseite ohne $bekannt: $optionen"; exit 1; }
done
ohne() { grep -vxF -e "$(printf "%s\n" "$@")" <<<"$optionen"; }

# Files to offer: a name with a space, one starting with "-", and a folder.
mkdir "$arbeit/ordner" "$arbeit/zugdaten"
touch "$arbeit/zugdaten/beispiel.txt" "$arbeit/zugdaten/zwei Züge.txt" \
      "$arbeit/zugdaten/-minus.txt"
mkdir "$arbeit/zugdaten/alt"
alle_dateien=$(printf '%s\n' -minus.txt alt beispiel.txt 'zwei Züge.txt' | sort)
keine=""

# Completes ZEILE (the cursor at its end) split into words as bash splits them, and prints
# what is offered, one per line, sorted.
vervollstaendige() {
    (
        cd "$arbeit/zugdaten"
        PATH="$programme:$PATH"
        # shellcheck disable=SC1091
        source /usr/share/bash-completion/bash_completion
        # shellcheck disable=SC1090
        source "$vervollstaendigung"
        COMP_LINE=$1
        COMP_POINT=${#COMP_LINE}
        COMP_WORDS=("${@:2}")
        COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        COMPREPLY=()
        _gleisort_plan gleisort-plan "${COMP_WORDS[COMP_CWORD]}" \
            "${COMP_WORDS[COMP_CWORD - 1]}" 2>/dev/null
        [ ${#COMPREPLY[@]} -eq 0 ] || printf '%s\n' "${COMPREPLY[@]}" | sort
    )
}

fehler=0
# Each case: the words as bash splits the line (the last is the one under the cursor), then
# what must be offered.
pruefe() {
    local erwartet=$1
    shift
    local zeile
    zeile=$(IFS=' '; echo "$*")
    zeile=${zeile// = /=}
    local angeboten
    angeboten=$(vervollstaendige "$zeile" "$@")
    if [ "$angeboten" != "$erwartet" ]; then
        echo "„$zeile“ bietet an:"
        echo "${angeboten:-(nichts)}"
        echo "erwartet:"
        echo "${erwartet:-(nichts)}"
        fehler=1
    fi
}

pruefe "$optionen"                         gleisort-plan -
pruefe "$optionen"                         gleisort-plan --
pruefe "--zeitlimit"                       gleisort-plan --z
pruefe "$(ohne --alle --pruefen)"          gleisort-plan --alle --
pruefe "$(ohne --json --pruefen)"          gleisort-plan beispiel.txt --json --
# --pruefen only loads; nothing that shapes the search goes with it.
pruefe "$(printf '%s\n' --help --version)" gleisort-plan --pruefen --
pruefe "$(ohne --statistik --pruefen)"     gleisort-plan --statistik --
pruefe "$alle_dateien"                     gleisort-plan ""
pruefe "$alle_dateien"                     gleisort-plan --json ""
pruefe "beispiel.txt"                      gleisort-plan --alle b
pruefe "zwei Züge.txt"                     gleisort-plan zw
# A number follows --zeitlimit, not a file; the number is no file either.
pruefe "$keine"                            gleisort-plan --zeitlimit ""
pruefe "$keine"                            gleisort-plan --zeitlimit = ""
pruefe "$alle_dateien"                     gleisort-plan --zeitlimit 0.5 ""
pruefe "$alle_dateien"                     gleisort-plan --zeitlimit = 0.5 ""
# One file only.
pruefe "$keine"                            gleisort-plan beispiel.txt ""
pruefe "$keine"                            gleisort-plan --alle beispiel.txt --json ""
# After "--" everything is a file name, also one that starts with "-".
pruefe "-minus.txt"                        gleisort-plan -- -
pruefe "$keine"                            gleisort-plan -- -minus.txt ""
[ $fehler -eq 0 ] || exit 1
echo "Vervollständigung in Ordnung: $(wc -l <<<"$optionen") Optionen"
