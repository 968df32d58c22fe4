#!/usr/bin/env bash
# What the demo shows, run on the finder host of the demo's virtual LAN:
# a search, one camera's details, and a camera fresh from the box (on
# another subnet) moved into this host's subnet and found again there.
set -euo pipefail
camfinder=${CAMFINDER:?path to camfinder}
boxed=00:00:5e:00:53:04
export CAMFINDER_PASSWORD=demo-password   # the emulated cameras' password

step() { printf '\n\033[1m== %s\033[0m\n' "$*"; }

step "Search for cameras"
"$camfinder" search

step "The camera fresh from the box ($boxed)"
"$camfinder" info "$boxed"

step "What this host suggests for it"
suggested=$("$camfinder" free-address "$boxed" --json | sed -n 's/.*"address": *"\([^"]*\)".*/\1/p')
echo "${suggested:-(none)}"
# The suggestion is this host's address plus one; the demo puts the camera
# at a fixed address clear of the other cameras.
target=192.0.2.104

step "Move it into this host's subnet as \"Porch\" ($target)"
"$camfinder" set-network "$boxed" --user admin --name Porch --ip "$target" \
  --mask 255.255.255.0 --gateway 192.0.2.1
"$camfinder" commit "$boxed" --user admin

step "Search again"
"$camfinder" search

if [ -n "${WIZARD:-}" ]; then
  step "The setup wizard (close its window to end the demo)"
  "$WIZARD"
fi
