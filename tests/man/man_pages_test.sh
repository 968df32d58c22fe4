#!/usr/bin/env bash
# The section 3 pages against the built library: every function it exports
# has a page of its own name that leads to its group's page, an entry there
# with its declaration, what it returns and how long it blocks, and man reads
# every page without a warning, the way lintian reads them.
set -euo pipefail
so=$1
man3=$2
status=0
problem() { echo "$*"; status=1; }

exported=$(nm -D --defined-only "$so" | awk '$2 == "T" {sub(/@.*/, "", $3); print $3}')
[ -n "$exported" ] || problem "no function exported by $so"
for function in $exported; do
  [ -f "$man3/$function.3" ] || { problem "no page $function.3"; continue; }
  page=$(sed -n 's|^\.so man3/||p' "$man3/$function.3")
  [ -n "$page" ] && [ -f "$man3/$page" ] || { problem "$function.3 leads to no page"; continue; }
  # The entry, past the synopsis: from its declaration to the end of its text.
  entry=$(awk -v f="$function" '
    /^\.SH (DESCRIPTION|FUNCTIONS)$/ { body = 1 }
    body && /^\.B / && $0 ~ "[ *]" f "\\(" { found = 1 }
    found { print }
    found && /^\.RE$/ { exit }' "$man3/$page")
  [ -n "$entry" ] || { problem "$page has no entry for $function"; continue; }
  for field in Returns Blocks; do
    grep -q "^\.I $field$" <<<"$entry" || problem "the entry for $function in $page says nothing under $field"
  done
done

for page in "$man3"/qvffinder*.3; do
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || problem "${page##*/}: $warnings"
done
[ $status -eq 0 ] && echo "$(wc -w <<<"$exported") functions, each with its page entry"
exit $status
