#!/usr/bin/env bash
# The section 1 pages as the build writes them: each carries the project's
# version, man reads it without a warning, every page it refers to is one
# the project installs (or the system's), and camsim-lan(1) has every
# option of the program's own usage.
set -euo pipefail
man1=$1
man3=$2
version=$3
vlan=$4
status=0
problem() { echo "$*"; status=1; }

pages=$(cd "$man1" && ls ./*.1 | sed 's|^\./||')
[ -n "$pages" ] || problem "no section 1 pages in $man1"
for page in $pages; do
  title=$(head -n1 "$man1/$page")
  [[ $title == *"\"qvffinder $version\""* ]] || problem "$page: title '$title' lacks qvffinder $version"
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$man1/$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || problem "$page: $warnings"
  # References such as ".BR camsim (1)": ours, or the system's own.
  for ref in $(sed -n 's/^\.BR \([a-z\\-]*\) (\([0-9]\)).*/\1.\2/p' "$man1/$page" | sed 's/\\-/-/g'); do
    case $ref in
      *.1) [ -f "$man1/$ref" ] || [ "$ref" = "${page%.1}.1" ] || man -w 1 "${ref%.*}" >/dev/null 2>&1 ||
        problem "$page refers to ${ref%.*}(1), which is no page here" ;;
      *.3) [ -f "$man3/$ref" ] || problem "$page refers to ${ref%.*}(3), which is no page here" ;;
    esac
  done
done

# What a reader of camfinder(1) goes on to.
see_also=$(sed -n '/^\.SH SEE ALSO/,$p' "$man1/camfinder.1")
for ref in 'qvffinder (3)' 'camsim (1)' 'camsim\-lan (1)'; do
  grep -qF "$ref" <<<"$see_also" || problem "camfinder.1's SEE ALSO lacks $ref"
done

for option in $("$vlan" --help | grep -o -- '--[a-z-]*' | sort -u); do
  grep -qF -- "$(sed 's/-/\\-/g' <<<"$option")" "$man1/camsim-lan.1" ||
    problem "camsim-lan.1 lacks $option"
done
[ $status -eq 0 ] && echo "$(wc -w <<<"$pages") section 1 pages, each of version $version"
exit $status
