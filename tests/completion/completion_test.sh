#!/usr/bin/env bash
# Sources the bash completion script given as the first argument and calls
# its function as bash would, with COMP_WORDS and COMP_CWORD set; the last
# word of each case is the one being completed. Prints each failing case and
# fails if any fails.
#   bash tests/completion/completion_test.sh completion/kordane.bash
set -u
# shellcheck source=/dev/null
source "$1"
failures=0

# check EXPECTED WORD...: the candidates, in order, for the last word.
check() {
    local expected=$1
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMPREPLY=()
    _kordane
    if [ "${COMPREPLY[*]}" != "$expected" ]; then
        printf 'FAIL %s\n  expected: %s\n  got:      %s\n' "$*" "$expected" "${COMPREPLY[*]}"
        failures=$((failures + 1))
    fi
}

[[ $(complete -p kordane) == "complete -F _kordane kordane" ]] ||
    { echo "FAIL the script does not bind _kordane to kordane"; failures=$((failures + 1)); }

# A word that begins with neither sign: the signs and nl.
check '+ - nl' kordane ''
check 'nl' kordane n
check '' kordane x

# Size codes, with the sign typed; behind the s, any case.
check '-slt -sle -seq -sge -sgt -so -sv -ss -sc' kordane -s
check '+sge +sgt' kordane +sg
check '-slt -sle' kordane -sL
check '-sc' kordane -sc

# Flag words: each flag character the word lacks, in either case; a lone
# sign also offers the size codes' s.
check '+B +P +D +F +L +O +1 +2 +3 +4 +5 +6 +7 +8 +9 +A +s' kordane +
check '-bpdflo12345678 -bpdflo12345679 -bpdflo1234567A' kordane -bpdflo1234567
check '' kordane +BPDFLO123456789a

# The word after a comparison code of four characters or fewer is its number;
# a code with its number glued on, or one that takes none, leaves the next
# word free.
check '' kordane -slt ''
check '' kordane -sl ''
check '' kordane +sGE ''
check '+ - nl' kordane -slt1000 ''
check '+ - nl' kordane -so ''
check 'nl' kordane -slt 1000 n

[ "$failures" -eq 0 ] && echo "completion: every case as expected"
[ "$failures" -eq 0 ]
