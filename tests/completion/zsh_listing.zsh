# Types each LINE into an interactive zsh on a pseudo-terminal, with the
# completion functions of DIR first in fpath, and asks zsh to list the
# choices (Ctrl-D, list-choices); prints one line for each LINE, its
# choices sorted and apart by blanks, file-type marks dropped.
#   zsh -f zsh_listing.zsh DIR LINE...
zmodload zsh/zpty || exit 2
setopt extended_glob
dir=$1
shift
zpty shell 'zsh -f -i'
zpty -w shell "PS1=''; fpath=(${(q)dir} \$fpath); autoload -Uz compinit; compinit -u -D"
zpty -w shell 'unsetopt beep; zstyle ":completion:*" verbose no; print re""ady'
# Everything up to the word printed once the set-up has run; its echo has
# the quotes.
zpty -r -m shell setup '*ready*'
sleep 0.2
while zpty -r -t shell chunk; do :; done
for line in "$@"; do
    zpty -w -n shell "$line"$'\x04'
    # The line comes back twice: echoed as typed, and drawn again behind
    # the choices.
    typed=${(b)line% }
    zpty -r -m shell out "*${typed}*${typed}*"
    sleep 0.1
    while zpty -r -t shell chunk; do out+=$chunk; done
    # Control sequences and CRs out; the typed line, its echo, and its
    # redraw behind the choices are no choices.
    out=${out//$'\e'\[[0-9;?]#[a-zA-Z]/}
    out=${out//$'\r'/}
    out=${out#*$'\n'}
    out=${out%"${line% }"}
    words=(${=out})
    words=(${words%[*/@]})
    print -r -- "${(oj: :)words}"
    zpty -w -n shell $'\x15'
    sleep 0.2
    while zpty -r -t shell chunk; do :; done
done
zpty -d shell
