# Completion for kordane-check in bash: its options; the finding names after
# --explain and after --ignore=, where several are joined by commas; the
# severities after --severity=; and file names everywhere else, and only
# file names behind --. The word is taken from the line itself, since bash
# splits --ignore=NAME at the equals sign.

# The names of the findings, as the manual lists them.
_kordane_check_finding_names='
    no-separator separator-early byte-order-mark entries-in-preamble short-line
    blank-entry long-line line-feed-alone nul-in-line ctrl-z-early
    stray-cr extra-cr cr-line-end empty-line-stop list-end-early
    behind-list-end read-as-entry name-cut names-alike tab-before-marks tab-read-as-meant utf8-before-marks marks-shifted
    mark-in-gap odd-mark size-at-58 size-digit-groups size-not-digits
    size-too-long size-out-of-range size-word-unknown
    size-word-forgiven size-begins-control size-as-meant damage-glued
    damage-lower-case damage-in-words damage-lookalike'

_kordane_check() {
    local -a typed
    read -r -a typed <<<"${COMP_LINE:0:COMP_POINT}"
    local cur= word
    if [[ ${COMP_LINE:COMP_POINT-1:1} != [[:blank:]] ]]; then
        cur=${typed[${#typed[@]} - 1]}
        unset 'typed[${#typed[@]}-1]'
    fi
    COMPREPLY=()
    for word in "${typed[@]:1}"; do
        [[ $word == -- ]] && return
    done
    local given=${cur#*=} listed=
    case ${typed[${#typed[@]} - 1]} in
    --explain)
        COMPREPLY=($(compgen -W "$_kordane_check_finding_names" -- "$cur"))
        return
        ;;
    esac
    case $cur in
    --ignore=*)
        # The names typed already stand ahead of the last comma.
        [[ $given == *,* ]] && listed=${given%,*},
        COMPREPLY=($(compgen -P "--ignore=$listed" -W "$_kordane_check_finding_names" -- "${given##*,}"))
        ;;
    --severity=*)
        COMPREPLY=($(compgen -P --severity= -W 'error warning' -- "$given"))
        ;;
    -*)
        COMPREPLY=($(compgen -W '-q --help --version --ignore= --severity= --explain --fix --diff -- -' -- "$cur"))
        [[ ${COMPREPLY[*]} == *= ]] && compopt -o nospace 2>/dev/null
        ;;
    esac
    # What bash replaces begins behind the last equals sign of the word.
    if [[ $cur == *=* && $COMP_WORDBREAKS == *=* ]]; then
        COMPREPLY=("${COMPREPLY[@]#"${cur%%=*}="}")
    fi
}
# With no candidate, bash offers file names.
complete -o default -F _kordane_check kordane-check
