#!/usr/bin/env bash
# Unpacks the built Debian packages into a scratch root and uses them from
# there as a user would: C programs built against the development package
# with pkg-config and with CMake, the Python package, and the packaged
# camfinder against the packaged camsim on a virtual LAN made by the
# packaged vlan.
set -euo pipefail
debs=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root
fail() { echo "$*" >&2; exit 1; }

packages=()
for deb in "$debs"/*.deb; do
  [[ $deb == *-dbgsym_* ]] || packages+=("$deb")
done
[ ${#packages[@]} -gt 0 ] || fail "no packages in $debs"
for deb in "${packages[@]}"; do dpkg -x "$deb" "$root"; done

# dpkg refuses to install two packages that hold the same file.
shared=$(for deb in "${packages[@]}"; do dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}'; done | sort | uniq -d)
[ -z "$shared" ] || fail "files in more than one package: $shared"

# The library is in the system's library directory: nothing needs a RUNPATH.
while IFS= read -r -d '' file; do
  if readelf -d "$file" 2>/dev/null | grep -E 'R(UN)?PATH'; then fail "$file has a search path"; fi
done < <(find "$root" -type f -print0)

lib=$(dirname "$(ls "$root"/usr/lib/*/libqvffinder.so.1)")
export LD_LIBRARY_PATH=$lib

# Only the scratch root's pkg-config files, none of the system's. They name
# /usr, as Debian's own do, so that pkg-config leaves out the system's
# folders; the scratch root stands in for / as a sysroot.
export PKG_CONFIG_LIBDIR=$lib/pkgconfig
[ "$(pkg-config --variable=prefix qvffinder)" = /usr ] ||
  fail "qvffinder.pc has prefix $(pkg-config --variable=prefix qvffinder), not /usr"
flags=$(pkg-config --cflags --libs qvffinder | xargs)
[ "$flags" = -lqvffinder ] || fail "pkg-config gives '$flags' for the system's folders, not -lqvffinder"
cc -std=c11 -Wall -Wextra -pedantic -Werror -o "$work/pc-consumer" \
  "$here/../install/consumer/consumer.c" $(PKG_CONFIG_SYSROOT_DIR=$root pkg-config --cflags --libs qvffinder)
"$work/pc-consumer"
# A program built against the package asks for the versioned functions.
objdump -T "$work/pc-consumer" | grep -q '(QVFFINDER_1) *QVFCreateFinder$' ||
  fail "the consumer does not ask for QVFCreateFinder@QVFFINDER_1"

cmake -S "$here/../install/consumer" -B "$work/cmake-build" -DCMAKE_PREFIX_PATH="$root/usr" \
  -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF >/dev/null
cmake --build "$work/cmake-build" >/dev/null
"$work/cmake-build/consumer"

# The programs report the version they were packaged as.
package_version=$(dpkg-deb -f "$debs"/camfinder_*.deb Version)
# The library's manual pages, and its Python package over the packaged library.
[ -e "$root/usr/share/man/man3/qvffinder.3.gz" ] || fail "no qvffinder(3) in the packages"
python_version=$(PYTHONPATH="$root/usr/lib/python3/dist-packages" PYTHONDONTWRITEBYTECODE=1 \
  QVFFINDER_LIBRARY= /usr/bin/python3 -c 'import qvffinder; print(qvffinder.library_version())')
[ "$python_version" = "${package_version%%-*}" ] ||
  fail "python3-qvffinder loads library version '$python_version', the package is $package_version"
[ "$("$root/usr/bin/camfinder" --version)" = "camfinder $package_version" ] ||
  fail "camfinder --version says '$("$root/usr/bin/camfinder" --version)', the package is $package_version"
# Linked with every symbol bound at start: a wizard that starts has all it needs.
"$root/usr/bin/orvane-wizard" --help >/dev/null

out=$("$root/usr/bin/vlan" run --camsim-bin "$root/usr/bin/camsim" \
  --camsim '--count 2 --mac-base 02:00:00:00:01:01 --name-prefix "Packaged "' \
  -- sh -c '"$0" search && "$0" info 02:00:00:00:01:02' "$root/usr/bin/camfinder")
echo "$out"
grep -q '02:00:00:00:01:01' <<<"$out" || fail "search did not list the first camera"
grep -q '^Name: *Packaged 2$' <<<"$out" || fail "info did not read the second camera"
echo "packages ok"
