#!/bin/sh
# Every command camfinder --help lists has its section in the manual page
# and its place in the bash completion.
set -eu
tool=$1
dir=$2
commands=$("$tool" --help | sed -n '/^Subcommands:/,/^$/p' | awk 'NF > 1 { print $1 }')
[ -n "$commands" ] || { echo "no commands in camfinder --help"; exit 1; }
missing=0
for command in $commands; do
    grep -q "^\.SS $command\b" "$dir/camfinder.1" || { echo "camfinder.1 lacks $command"; missing=1; }
    grep -qw -- "$command" "$dir/camfinder.bash-completion" || { echo "completion lacks $command"; missing=1; }
done
exit $missing
