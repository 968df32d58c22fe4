#!/bin/sh
# Every command camfinder --help lists, and every option of it, has its
# place in the manual page and in the bash, zsh and fish completions.
# Usage: documents_every_command.sh CAMFINDER MANUAL_PAGE COMPLETIONS_DIR
set -eu
tool=$1
page=$2
dir=$3
commands=$("$tool" --help | sed -n '/^Subcommands:/,/^$/p' | awk 'NF > 1 { print $1 }')
[ -n "$commands" ] || { echo "no commands in camfinder --help"; exit 1; }
missing=0
lacks() { echo "$1 lacks $2"; missing=1; }
for command in $commands; do
    grep -q "^\.SS $command\b" "$page" || lacks camfinder.1 "$command"
    for shell in bash zsh fish; do
        grep -qw -- "$command" "$dir/camfinder.$shell-completion" || lacks "$shell" "$command"
    done
    # The long options of the command's own --help, as its option lines list them.
    options=$("$tool" "$command" --help | sed -n 's/^ \{1,\}\(-[a-z],\)\{0,1\}\(--[a-z0-9-]*\).*/\2/p' |
        grep -v -e '^--help$' | sort -u)
    for option in $options; do
        roff=$(printf '%s' "$option" | sed 's/-/\\-/g')
        # A numbered series (--option0 to --option6) may be named by its ends.
        series=$(printf '%s' "$option" | sed -n 's/^\(.*[a-z]\)\(-[a-e]\|[0-9]\)$/\1/p' |
            sed 's/-/\\-/g')
        grep -qF -- "$roff" "$page" ||
            { [ -n "$series" ] && grep -qF -- "$series" "$page"; } ||
            lacks camfinder.1 "$command $option"
        grep -qw -- "$option" "$dir/camfinder.bash-completion" || lacks bash "$command $option"
        # A spec of _arguments: '--json[...', '*--interface[...' or '{-m,--model}'[...'.
        grep -qE -- "['\"*{,)]$option[[,}]" "$dir/camfinder.zsh-completion" || lacks zsh "$command $option"
        grep -qw -- "${option#--}" "$dir/camfinder.fish-completion" || lacks fish "$command $option"
    done
done
exit $missing
