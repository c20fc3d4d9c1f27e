#!/usr/bin/env bash
# Tries the completion scripts of both programs as each shell calls them:
# bash's functions with COMP_WORDS or COMP_LINE set, zsh's with its
# completion builtins replaced by functions that print what they are given
# and, for the options' values, in zsh itself on a pseudo-terminal, and
# fish's through `complete -C`. Each script's list of finding names must
# be the list that the manual of kordane-check gives. Prints each failing
# case and fails if any fails; zsh and fish are skipped, with a note, where
# they are not installed.
#   bash tests/completion/completion_test.sh            # the scripts in completion/
#   bash tests/completion/completion_test.sh DATADIR    # as installed under DATADIR (share/)
set -u
here=$(cd "$(dirname "$0")/../.." && pwd)
if [ $# -ge 1 ]; then
    bash_kordane=$1/bash-completion/completions/kordane
    bash_check=$1/bash-completion/completions/kordane-check
    zsh_dir=$1/zsh/vendor-completions
    fish_dir=$1/fish/vendor_completions.d
    manual=$(gzip -dc "$1/man/man1/kordane-check.1.gz")
else
    bash_kordane=$here/completion/kordane.bash
    bash_check=$here/completion/kordane-check.bash
    zsh_dir=$here/completion
    fish_dir=$here/completion
    manual=$(cat "$here/man/kordane-check.1")
fi
failures=0

fail() {
    printf 'FAIL %s\n' "$1"
    failures=$((failures + 1))
}

# compare LABEL EXPECTED ACTUAL
compare() {
    [ "$2" = "$3" ] || fail "$(printf '%s\n  expected: %s\n  got:      %s' "$1" "$2" "$3")"
}

# shellcheck source=/dev/null
source "$bash_kordane"
# shellcheck source=/dev/null
source "$bash_check"

# check EXPECTED WORD...: kordane's candidates, in order, for the last word.
check() {
    local expected=$1
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMPREPLY=()
    _kordane
    compare "bash: $*" "$expected" "${COMPREPLY[*]}"
}

# check_line EXPECTED LINE: kordane-check's candidates for the end of the
# line, which ends in a blank where a new word begins.
check_line() {
    COMP_LINE=$2
    COMP_POINT=${#2}
    COMPREPLY=()
    _kordane_check
    compare "bash: '$2'" "$1" "${COMPREPLY[*]}"
}

compare "bash binds _kordane" "complete -F _kordane kordane" "$(complete -p kordane)"
compare "bash binds _kordane_check, file names when it offers none" \
    "complete -o default -F _kordane_check kordane-check" "$(complete -p kordane-check)"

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

# --help and --version stand alone.
check '--help --version' kordane --
check '--version' kordane --v
check '' kordane nl --

# The word after a comparison code of four characters or fewer is its number;
# a code with its number glued on, or one that takes none, leaves the next
# word free.
check '' kordane -slt ''
check '' kordane -sl ''
check '' kordane +sGE ''
check '+ - nl' kordane -slt1000 ''
check '+ - nl' kordane -so ''
check 'nl' kordane -slt 1000 n

# kordane-check: the options; the names after --explain, --ignore and
# --select, where bash replaces only what follows the equals sign; the values
# of the other options after = and as the next word; file names elsewhere
# and behind --.
names_in_order='no-separator separator-early byte-order-mark entries-in-preamble short-line blank-entry long-line line-feed-alone nul-in-line ctrl-z-early stray-cr extra-cr cr-line-end empty-line-stop list-end-early behind-list-end read-as-entry name-cut names-alike tab-before-marks tab-read-as-meant utf8-before-marks marks-shifted mark-in-gap odd-mark size-at-58 size-digit-groups size-not-digits size-too-long size-out-of-range size-word-unknown size-word-forgiven size-begins-control size-as-meant damage-glued damage-lower-case damage-in-words damage-lookalike directive-malformed directive-unknown-name directive-too-long unused-directive'
check_line '-q -f --help --version --ignore= --select= --severity= --output-format= --color= --stdin-filename= --statistics --exit-zero --explain --fix --diff -- -' 'kordane-check -'
check_line '--stdin-filename= --statistics' 'kordane-check --st'
check_line '--ignore=' 'kordane-check --ig'
check_line "$names_in_order" 'kordane-check --explain '
check_line 'cr-line-end' 'kordane-check -q --explain cr'
check_line "$names_in_order" 'kordane-check --ignore='
check_line 'tab-before-marks,separator-early tab-before-marks,short-line tab-before-marks,stray-cr tab-before-marks,size-at-58 tab-before-marks,size-digit-groups tab-before-marks,size-not-digits tab-before-marks,size-too-long tab-before-marks,size-out-of-range tab-before-marks,size-word-unknown tab-before-marks,size-word-forgiven tab-before-marks,size-begins-control tab-before-marks,size-as-meant' \
    'kordane-check --ignore=tab-before-marks,s'
check_line 'error warning' 'kordane-check --severity='
check_line 'warning' 'kordane-check --severity=w'
# The value as the next word, for every option that takes one.
check_line "$names_in_order" 'kordane-check --ignore '
check_line 'odd-mark,size-too-long' 'kordane-check -q --ignore odd-mark,size-t'
check_line 'unused-directive' 'kordane-check --select un'
check_line 'odd-mark,unused-directive' 'kordane-check --select=odd-mark,un'
check_line 'error warning' 'kordane-check --severity '
check_line 'error' 'kordane-check --severity e'
check_line 'text json sarif github' 'kordane-check -f '
check_line 'sarif' 'kordane-check --output-format s'
check_line '-fjson' 'kordane-check -fj'
check_line 'json' 'kordane-check --output-format=j'
check_line 'auto always never' 'kordane-check --color '
check_line 'always' 'kordane-check --color=al'
check_line '' 'kordane-check --stdin-filename '
check_line '' 'kordane-check --ignore odd-mark '
check_line '' 'kordane-check --severity=error '
check_line '' 'kordane-check '
check_line '' 'kordane-check faulty.txt'
check_line '' 'kordane-check -- -'
check_line '' 'kordane-check -- --explain '
COMP_WORDBREAKS=' ' check_line '--ignore=a,stray-cr' 'kordane-check --ignore=a,st'

# The names each script lists, one a line, sorted.
bash_names=$(printf '%s\n' $_kordane_check_finding_names | sort)

# zsh: the completion builtins print what the functions give them.
if command -v zsh >/dev/null; then
    # zsh_check EXPECTED WORD...: _kordane's candidates for the last word.
    zsh_check() {
        local expected=$1
        shift
        compare "zsh: $*" "$expected" "$(zsh -f -c '
            words=("${@:2}")
            CURRENT=$#words
            compadd() { print -rn -- "${(P)${@[-1]}}" }
            _message() { print -rn -- "($*)" }
            source "$1"' zsh "$zsh_dir/_kordane" "$@")"
    }
    zsh_check '+ - nl' kordane ''
    zsh_check '-slt -sle -seq -sge -sgt -so -sv -ss -sc' kordane -s
    zsh_check '+B +P +D +F +L +O +1 +2 +3 +4 +5 +6 +7 +8 +9 +A +s' kordane +
    zsh_check '-bpdflo12345678 -bpdflo12345679 -bpdflo1234567A' kordane -bpdflo1234567
    zsh_check '--help --version' kordane --
    zsh_check '' kordane nl --
    zsh_check '(size in bytes)' kordane -slt ''
    zsh_check '+ - nl' kordane -slt1000 ''
    # _arguments is handed one rule for each option, and the names.
    rules=$(zsh -f -c '
        load() { source "$1" }
        _arguments() { print -rl -- "$@" "names: $finding_names" }
        load "$1"' zsh "$zsh_dir/_kordane-check")
    for option in -q --help --version --ignore= --select= --severity= -f+ --output-format= --color= \
        --stdin-filename= --statistics --exit-zero --explain --fix --diff; do
        grep -q -e "^\(([^)]*)\)\?\*\?$option\[" <<<"$rules" || fail "zsh: no rule for $option: $rules"
    done
    grep -q '^\*:.*_files$' <<<"$rules" || fail "zsh: no file names: $rules"
    grep -q -- '--ignore=.*_sequence' <<<"$rules" || fail "zsh: --ignore= takes no list: $rules"
    grep -q -- '--select=.*_sequence' <<<"$rules" || fail "zsh: --select= takes no list: $rules"
    for values in ')-f+\[.*:(text json sarif github)$' ')--output-format=\[.*:(text json sarif github)$' \
        '^--color=\[.*:(auto always never)$' '^--severity=\[.*:(error warning)$' \
        '^--stdin-filename=\[.*:_files$'; do
        grep -q -e "$values" <<<"$rules" || fail "zsh: no rule matches $values: $rules"
    done
    zsh_names=$(sed -n 's/^names: //p' <<<"$rules" | tr ' ' '\n' | sort)
    # zsh itself on a pseudo-terminal, as a user types: the choices it lists
    # for each line, sorted.
    zsh_lines=('kordane-check --severity ' 'kordane-check --ignore odd-m'
        'kordane-check --ignore=tab-before-marks,st' 'kordane-check --select un'
        'kordane-check -f ' 'kordane-check -fj' 'kordane-check --output-format=s'
        'kordane-check --color ' 'kordane-check --st' 'kordane -s')
    zsh_choices=('error warning' 'odd-mark' 'stray-cr' 'unused-directive'
        'github json sarif text' 'json' 'sarif' 'always auto never'
        '--statistics --stdin-filename' '-sc -seq -sge -sgt -sle -slt -so -ss -sv')
    mapfile -t zsh_listed < <(cd / && timeout 60 zsh -f "$here/tests/completion/zsh_listing.zsh" \
        "$zsh_dir" "${zsh_lines[@]}")
    for index in "${!zsh_lines[@]}"; do
        compare "zsh lists for '${zsh_lines[index]}'" "${zsh_choices[index]}" "${zsh_listed[index]-}"
    done
else
    echo "completion: zsh is not installed, its scripts are not tried"
fi

# fish: its own completion of a command line, candidates sorted.
if command -v fish >/dev/null; then
    # fish_check EXPECTED LINE
    fish_check() {
        compare "fish: '$2'" "$1" "$(fish -N -c 'source $argv[1]; source $argv[2]; complete -C $argv[3]' \
            "$fish_dir/kordane.fish" "$fish_dir/kordane-check.fish" "$2" | cut -f1 | sort | tr '\n' ' ')"
    }
    fish_check '+ - nl ' 'kordane '
    fish_check '-sc -seq -sge -sgt -sle -slt -so -ss -sv ' 'kordane -s'
    fish_check '+sge +sgt ' 'kordane +sG'
    fish_check '-bpdflo12345678 -bpdflo12345679 -bpdflo1234567A ' 'kordane -bpdflo1234567'
    fish_check '--help --version ' 'kordane --'
    fish_check '' 'kordane nl --'
    fish_check '' 'kordane -slt '
    fish_check '+ - nl ' 'kordane -slt1000 '
    fish_check '--color --diff --exit-zero --explain --fix --help --ignore --output-format --select --severity --statistics --stdin-filename --version ' 'kordane-check --'
    fish_check 'odd-mark,size-too-long ' 'kordane-check --ignore odd-mark,size-t'
    fish_check '--select=odd-mark,unused-directive ' 'kordane-check --select=odd-mark,un'
    fish_check 'error warning ' 'kordane-check --severity '
    fish_check 'github json sarif text ' 'kordane-check -f '
    fish_check '-fjson ' 'kordane-check -fj'
    fish_check '--output-format=sarif ' 'kordane-check --output-format=s'
    fish_check 'always auto never ' 'kordane-check --color '
    fish_check 'cr-line-end ' 'kordane-check --explain cr'
    fish_check '--ignore=a,stray-cr ' 'kordane-check --ignore=a,st'
    fish_check '--severity=error --severity=warning ' 'kordane-check --severity='
    fish_names=$(fish -N -c 'source $argv[1]; __kordane_check_finding_names' "$fish_dir/kordane-check.fish" | sort)
else
    echo "completion: fish is not installed, its scripts are not tried"
fi

# The three lists agree, whatever the manual holds.
[ -n "${zsh_names+set}" ] && compare "zsh: the finding names are bash's" "$bash_names" "$zsh_names"
[ -n "${fish_names+set}" ] && compare "fish: the finding names are bash's" "$bash_names" "$fish_names"

# The manual names each finding as the head of an item of its list.
manual_names=$(sed -n 's/^\.It \(\(Cm\|Sy\|Li\|Ic\|Em\|Ql\) \)\?\([a-z0-9]\+\(-[a-z0-9]\+\)\+\)\( .*\)\?$/\3/p' \
    <<<"$manual" | grep -vx 'kordane-check' | sort -u)
if [ -z "$manual_names" ]; then
    echo "completion: SKIPPED the finding names: the manual of kordane-check lists none"
else
    compare "bash: the finding names are the manual's" "$manual_names" "$bash_names"
    [ -n "${zsh_names+set}" ] && compare "zsh: the finding names are the manual's" "$manual_names" "$zsh_names"
    [ -n "${fish_names+set}" ] && compare "fish: the finding names are the manual's" "$manual_names" "$fish_names"
fi

[ "$failures" -eq 0 ] && echo "completion: every case as expected"
[ "$failures" -eq 0 ]
