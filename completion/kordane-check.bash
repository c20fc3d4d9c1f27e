# Completion for kordane-check in bash: its options; the finding names after
# --explain, --ignore and --select, where several are joined by commas; the
# severities, output formats and colour choices after their options; file
# names after --stdin-filename and everywhere else, and only file names
# behind --. A value may follow its option after = or as the next word, and
# the format may be glued to -f. The
# word is taken from the line itself, since bash splits --ignore=NAME at the
# equals sign.

# The names of the findings, as the manual lists them.
_kordane_check_finding_names='
    no-separator separator-early byte-order-mark entries-in-preamble short-line
    blank-entry long-line line-feed-alone nul-in-line ctrl-z-early
    stray-cr extra-cr cr-line-end empty-line-stop list-end-early
    behind-list-end read-as-entry name-cut names-alike tab-before-marks tab-read-as-meant utf8-before-marks marks-shifted
    mark-in-gap odd-mark size-at-58 size-digit-groups size-not-digits
    size-too-long size-out-of-range size-word-unknown
    size-word-forgiven size-begins-control size-as-meant damage-glued
    damage-lower-case damage-in-words damage-lookalike
    directive-malformed directive-unknown-name directive-too-long
    unused-directive'

_kordane_check_options='-q -f --help --version --ignore= --select= --severity=
    --output-format= --color= --stdin-filename= --statistics --exit-zero
    --explain --fix --diff -- -'

# The candidates for the value of OPTION, as typed so far in GIVEN; PREFIX
# goes in front of each.
_kordane_check_values() {
    local option=$1 given=$2 prefix=$3 listed=
    case $option in
    --ignore | --select)
        # The names typed already stand ahead of the last comma.
        [[ $given == *,* ]] && listed=${given%,*},
        COMPREPLY=($(compgen -P "$prefix$listed" -W "$_kordane_check_finding_names" -- "${given##*,}"))
        ;;
    --explain)
        COMPREPLY=($(compgen -P "$prefix" -W "$_kordane_check_finding_names" -- "$given"))
        ;;
    --severity)
        COMPREPLY=($(compgen -P "$prefix" -W 'error warning' -- "$given"))
        ;;
    --output-format | -f)
        COMPREPLY=($(compgen -P "$prefix" -W 'text json sarif github' -- "$given"))
        ;;
    --color)
        COMPREPLY=($(compgen -P "$prefix" -W 'auto always never' -- "$given"))
        ;;
    --stdin-filename)
        # Behind a blank, bash's own file names.
        [[ -n $prefix ]] && COMPREPLY=($(compgen -P "$prefix" -f -- "$given"))
        ;;
    *)
        return 1
        ;;
    esac
}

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
    if [[ $cur == --*=* ]]; then
        _kordane_check_values "${cur%%=*}" "${cur#*=}" "${cur%%=*}="
    elif [[ $cur == -f?* ]]; then
        _kordane_check_values -f "${cur#-f}" -f
    elif ! _kordane_check_values "${typed[${#typed[@]} - 1]}" "$cur" '' && [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$_kordane_check_options" -- "$cur"))
        [[ ${COMPREPLY[*]} == *= ]] && compopt -o nospace 2>/dev/null
    fi
    # What bash replaces begins behind the last equals sign of the word.
    if [[ $cur == *=* && $COMP_WORDBREAKS == *=* ]]; then
        COMPREPLY=("${COMPREPLY[@]#"${cur%%=*}="}")
    fi
}
# With no candidate, bash offers file names.
complete -o default -F _kordane_check kordane-check
