#!/usr/bin/env zsh
# Prints what zsh's completion offers for each command line, as Tab would in
# an interactive zsh with compinit and the completion functions of DIR: the
# matches one a line, then "--end--". Usage: zsh_complete.zsh DIR LINE...
zmodload zsh/zpty
dir=$1; shift
rc=$(mktemp)
trap 'rm -f $rc; zpty -d complete 2>/dev/null' EXIT
cat > $rc <<'SETUP'
PS1= PS2= RPROMPT=
# No list shown, so no "do you wish to see all" waits for an answer.
unsetopt prompt_cr prompt_sp beep auto_list
autoload -Uz compinit
compinit -u -D
# Each match compadd adds is printed too, between two marks around one Tab.
compadd() {
    if [[ ${@[1,(i)(-|--)]} == *-(O|A|D)\ * ]]; then builtin compadd "$@"; return; fi
    local -a matches; local -A flags; zparseopts -A flags -E P: p: S: s:
    builtin compadd -A matches "$@"
    local match; for match in $matches; do print -r -- "<<match>>${flags[-P]}${flags[-p]}$match"; done
    builtin compadd "$@"
}
marked-complete() { print -r -- "<<mark>>"; zle complete-word; print -r -- "<<mark>>" }
zle -N marked-complete
# Nothing typed is ever run.
bindkey '^M' undefined-key
bindkey '^J' undefined-key
bindkey '^I' marked-complete
bindkey '^U' kill-whole-line
SETUP
zpty complete zsh -f -i
zpty -w complete "fpath=(${(q)dir} \$fpath); source ${(q)rc}"
for line; do
    zpty -w -n complete "$line"$'\t'
    out=
    while [[ $out != *'<<mark>>'*'<<mark>>'* ]] && zpty -r complete chunk; do out+=$chunk; done
    print -r -- $out | tr -d '\r' | sed -n 's/.*<<match>>//p' | sort -u
    print -r -- --end--
    zpty -w -n complete $'\C-u'
done
