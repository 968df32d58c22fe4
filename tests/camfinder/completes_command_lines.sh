#!/usr/bin/env bash
# camfinder's bash, zsh and fish completions in the shells themselves: what
# Tab offers after a command line, for commands, options, option values and
# arguments. Usage: completes_command_lines.sh DIR (the three completions).
set -euo pipefail
dir=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The files an argument or option value may be offered.
mkdir "$work/files" "$work/files/folder" "$work/zsh"
touch "$work/files/cameras.csv" "$work/files/backup.json" "$work/files/notes.txt"
cp "$dir/camfinder.zsh-completion" "$work/zsh/_camfinder"
cd "$work/files"

# A command line (a trailing space: a new word), how its matches are
# checked, the words, and the shells checked if not all: "only" the matches
# are exactly these, "has" they include them, "lacks" they include none of
# them. fish offers every file, those with the suffix first.
cases=$(cat <<'CASES'
camfinder se|only|search set-network set-credentials set-datetime set-adv-network set-wireless set-simple-wireless
camfinder --|has|--help --version --verbose --interface
camfinder search --|has|--help --verbose --interface --model --sort --json --csv --crlf
camfinder search --|lacks|--version --user --no-wait
camfinder exporter --|lacks|--json --user
camfinder set-datetime --|has|--now --time --epoch --no-commit --all --dry-run --jobs --user --password-file
camfinder set-network --dh|only|--dhcp
camfinder set-network --dhcp |only|on off
camfinder set-network --model |only|
camfinder search --sort |only|index address name mac
camfinder set-wireless --option|only|--option0 --option1 --option2 --option3 --option4 --option5 --option6
camfinder set-adv-network --switch1 |only|on off
camfinder tilvo-switch |only|
camfinder tilvo-switch 00:00:5e:00:53:01 |only|on off
camfinder tilvo-switch --user admin 1 |only|on off
camfinder commit |only|
camfinder apply |has|cameras.csv
camfinder apply |lacks|backup.json notes.txt|bash zsh
camfinder restore |has|backup.json
camfinder restore |lacks|cameras.csv notes.txt|bash zsh
camfinder info --password-file |has|cameras.csv backup.json notes.txt
camfinder --interface |has|lo
camfinder -v search --js|only|--json
camfinder --interface lo search --so|only|--sort
camfinder info --user admin --js|only|--json
CASES
)

# Each shell prints the matches of every line, each line's ending in --end--.
complete_bash() {
    local line
    while IFS= read -r line; do
        bash --norc --noprofile -c '
            source /usr/share/bash-completion/bash_completion
            source "$1"
            read -ra COMP_WORDS <<<"$2"
            [[ $2 == *" " ]] && COMP_WORDS+=("")
            COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) COMP_LINE=$2 COMP_POINT=${#2}
            _camfinder camfinder "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
            printf "%s\n" "${COMPREPLY[@]}"' _ "$dir/camfinder.bash-completion" "$line"
        echo --end--
    done
}
complete_zsh() {
    local lines=()
    mapfile -t lines
    zsh -f "$here/zsh_complete.zsh" "$work/zsh" "${lines[@]}"
}
complete_fish() {
    fish --no-config -c 'source $argv[1]
        while read -l line
            complete -C "$line" | string replace -r "\t.*" ""
            echo -- --end--
        end' "$dir/camfinder.fish-completion"
}

failed=0
for shell in bash zsh fish; do
    mapfile -t lines < <(cut -d'|' -f1 <<<"$cases")
    output=$(printf '%s\n' "${lines[@]}" | "complete_$shell")
    # The matches of line N are the words before the Nth --end--.
    n=0
    while IFS='|' read -r line check words shells; do
        n=$((n + 1))
        [[ -z $shells || " $shells " == *" $shell "* ]] || continue
        matches=$(awk -v n="$n" '$0 == "--end--" { k++; next } k == n - 1 && NF' <<<"$output" |
            sed 's|/$||' | sort -u)
        want=$(tr ' ' '\n' <<<"$words" | sed '/^$/d' | sort -u)
        ok=1
        case $check in
            only) [ "$matches" = "$want" ] || ok=0 ;;
            has) [ -z "$(comm -13 <(echo "$matches") <(echo "$want"))" ] || ok=0 ;;
            lacks) [ -z "$(comm -12 <(echo "$matches") <(echo "$want"))" ] || ok=0 ;;
        esac
        if [ $ok = 0 ]; then
            echo "$shell: '$line' should offer $check '$words'; it offers '$(paste -sd' ' <<<"$matches")'"
            failed=1
        fi
    done <<<"$cases"
done
exit $failed
