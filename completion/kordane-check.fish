# Completion for kordane-check in fish: its options, the finding names after
# --explain, --ignore and --select, where several are joined by commas, the
# severities, output formats and colour choices after their options, and file
# names. A value may follow its option after = or as the next word.

# The names of the findings, as the manual lists them.
function __kordane_check_finding_names
    printf '%s\n' \
        no-separator separator-early byte-order-mark entries-in-preamble short-line \
        blank-entry long-line line-feed-alone nul-in-line ctrl-z-early \
        stray-cr extra-cr cr-line-end empty-line-stop list-end-early \
        behind-list-end read-as-entry name-cut names-alike tab-before-marks tab-read-as-meant utf8-before-marks marks-shifted \
        mark-in-gap odd-mark size-at-58 size-digit-groups size-not-digits \
        size-too-long size-out-of-range size-word-unknown \
        size-word-forgiven size-begins-control size-as-meant damage-glued \
        damage-lower-case damage-in-words damage-lookalike \
        directive-malformed directive-unknown-name directive-too-long \
        unused-directive
end

# Each name behind the ones typed already, up to the last comma.
function __kordane_check_listed_names
    set -l given (string replace -r '^--(ignore|select)=' '' -- (commandline -ct))
    set -l listed (string match -r '^.*,' -- $given); or set listed ''
    for name in (__kordane_check_finding_names)
        printf '%s\n' $listed$name
    end
end

complete -c kordane-check -s q -d 'Leave out the summary'
complete -c kordane-check -l help -d 'Print the usage and exit'
complete -c kordane-check -l version -d 'Print the version and exit'
complete -c kordane-check -l ignore -x -a '(__kordane_check_listed_names)' -d 'Leave out the findings of these names'
complete -c kordane-check -l select -x -a '(__kordane_check_listed_names)' -d 'Keep only the findings of these names'
complete -c kordane-check -l severity -x -a 'error warning' -d 'Leave out the findings below this severity'
complete -c kordane-check -s f -l output-format -x -a 'text json sarif github' -d 'Write the findings in this format'
complete -c kordane-check -l color -x -a 'auto always never' -d 'Colour the severity and the name'
complete -c kordane-check -l stdin-filename -r -F -d 'The name of standard input in the findings'
complete -c kordane-check -l statistics -d 'Print a count of each kind of finding'
complete -c kordane-check -l exit-zero -d 'Exit 0 even when findings are printed'
complete -c kordane-check -l explain -x -a '(__kordane_check_finding_names)' -d 'Print what a finding means, or every name'
complete -c kordane-check -l fix -d 'Mend the files in place'
complete -c kordane-check -l diff -d 'Print the mends as a diff, change nothing'
