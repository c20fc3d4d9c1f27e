# Completion for kordane in fish: the size codes after a sign and an s, the
# flag characters a flag word does not hold yet, and nl. The number that
# follows a comparison code of four characters or fewer is left to the user,
# and --help and --version are offered as the only word.
function __kordane_complete
    set -l cur (commandline -ct)
    set -l typed (commandline -opc)
    if set -q typed[2]; and test (string length -- $typed[-1]) -le 4
        and string match -qr '^[+-]s[egl]' -- (string lower -- $typed[-1])
        return
    end
    set -l sign (string sub -l 1 -- $cur)
    if string match -qr '^[+-][sS]' -- $cur
        for code in lt le eq ge gt o v s c
            printf "%s\n" $sign"s"$code
        end
    else if string match -q -- '--*' $cur
        set -q typed[2]; or printf '%s\n' --help --version
    else if string match -qr '^[+-]' -- $cur
        set -l upper (string upper -- $cur)
        for flag in B P D F L O 1 2 3 4 5 6 7 8 9 A
            string match -q -- "*$flag*" $upper; or printf "%s\n" $cur$flag
        end
        test (string length -- $cur) -eq 1; and printf "%s\n" $cur"s"
    else
        printf '%s\n' + - nl
    end
end
complete -c kordane -f -a '(__kordane_complete)'
