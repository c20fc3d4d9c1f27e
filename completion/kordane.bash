# Completion for kordane in bash: the size codes after a sign and an s, the
# flag characters a flag word does not hold yet, and nl. The number that
# follows a comparison code of four characters or fewer is left to the user,
# and --help and --version are offered as the only word.
_kordane() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=
    ((COMP_CWORD > 1)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    COMPREPLY=()
    if ((${#prev} <= 4)) && [[ ${prev,,} == [+-]s[egl]* ]]; then
        return
    fi
    local sign=${cur:0:1} words= flag
    case $cur in
    [+-]s*)
        words="${sign}slt ${sign}sle ${sign}seq ${sign}sge ${sign}sgt ${sign}so ${sign}sv ${sign}ss ${sign}sc"
        cur=${cur,,}
        ;;
    --*)
        ((COMP_CWORD == 1)) && words="--help --version"
        ;;
    [+-]*)
        for flag in B P D F L O 1 2 3 4 5 6 7 8 9 A; do
            [[ ${cur^^} == *"$flag"* ]] || words+=" $cur$flag"
        done
        [[ $cur == [+-] ]] && words+=" ${cur}s"
        ;;
    *)
        words="+ - nl"
        ;;
    esac
    COMPREPLY=($(compgen -W "$words" -- "$cur"))
}
complete -F _kordane kordane
