#!/usr/bin/env bash
# Unpacks the built Debian packages into a scratch root and uses them from
# there as a user would: C programs built against the development package
# with pkg-config and with CMake, the Python package with its metadata, the
# exporter's systemd unit, and the packaged camfinder against the packaged
# camsim on a virtual LAN made by the packaged camsim-lan. The README's
# command installs the six packages and none of their debug symbols.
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
# The library's manual pages, and its Python package over the packaged
# library, with its metadata and its types.
[ -e "$root/usr/share/man/man3/qvffinder.3.gz" ] || fail "no qvffinder(3) in the packages"
python_versions=$(cd / && PYTHONPATH="$root/usr/lib/python3/dist-packages" PYTHONDONTWRITEBYTECODE=1 \
  QVFFINDER_LIBRARY= /usr/bin/python3 -c 'import importlib.metadata as m, qvffinder
print(qvffinder.library_version(), qvffinder.__version__, m.version("qvffinder"))')
upstream=${package_version%%-*}
[ "$python_versions" = "$upstream $upstream $upstream" ] ||
  fail "python3-qvffinder: library, package and metadata versions '$python_versions', the package is $package_version"
[ -f "$root/usr/lib/python3/dist-packages/qvffinder/py.typed" ] || fail "python3-qvffinder has no py.typed"

# The walk through where camfinder(1) says it is, and every page of the
# version packaged.
examples=$(zcat "$root/usr/share/man/man1/camfinder.1.gz" | sed -n 's/^\.IR \(\/.*EXAMPLES\.md\) \.$/\1/p')
[ "$examples" = /usr/share/doc/camfinder/EXAMPLES.md ] && [ -f "$root$examples" ] ||
  fail "camfinder(1) names '$examples' for EXAMPLES.md, which the package does not hold"
for page in "$root"/usr/share/man/man1/*.1.gz; do
  zcat "$page" | head -n1 | grep -qF "\"qvffinder $upstream\"" || fail "${page##*/} is not of version $upstream"
done
[ ! -e "$root/usr/bin/vlan" ] || fail "the packages take /usr/bin/vlan, the vlan package's command"

# The exporter's unit: unprivileged, and valid as systemd reads it.
unit=$root/lib/systemd/system/camfinder-exporter.service
for line in DynamicUser=yes CapabilityBoundingSet= NoNewPrivileges=yes ProtectSystem=strict; do
  grep -qx "$line" "$unit" || fail "camfinder-exporter.service lacks $line"
done
sed "s|/usr/bin/camfinder|$root/usr/bin/camfinder|" "$unit" > "$work/camfinder-exporter.service"
verified=$(systemd-analyze verify --man=no "$work/camfinder-exporter.service" 2>&1) ||
  fail "systemd-analyze verify: $verified"
[ -z "$verified" ] || fail "systemd-analyze verify: $verified"

# The README's command names the six packages, not their debug symbols.
apt_line=$(grep -m1 '^sudo apt install ./build-deb/' "$here/../../README.md")
mkdir "$work/listed"
for deb in "$debs"/*.deb; do
  name=${deb##*/}
  touch "$work/listed/$name" "$work/listed/${name%%_*}-dbgsym_${name#*_}"
done
listed=$(cd "$work/listed" && eval "ls ${apt_line#sudo apt install ./build-deb/}" | sort | xargs)
expected=$(cd "$debs" && ls ./*.deb | sed 's|^\./||' | grep -v -- -dbgsym_ | sort | xargs)
[ "$listed" = "$expected" ] && [ "$(wc -w <<<"$listed")" = 6 ] ||
  fail "the README's apt install names '$listed', not the six packages '$expected'"
[ "$("$root/usr/bin/camfinder" --version)" = "camfinder $package_version" ] ||
  fail "camfinder --version says '$("$root/usr/bin/camfinder" --version)', the package is $package_version"
# Linked with every symbol bound at start: a wizard that starts has all it needs.
"$root/usr/bin/orvane-wizard" --help >/dev/null

out=$("$root/usr/bin/camsim-lan" run --camsim-bin "$root/usr/bin/camsim" \
  --camsim '--count 2 --mac-base 02:00:00:00:01:01 --name-prefix "Packaged "' \
  -- sh -c '"$0" search && "$0" info 02:00:00:00:01:02' "$root/usr/bin/camfinder")
echo "$out"
grep -q '02:00:00:00:01:01' <<<"$out" || fail "search did not list the first camera"
grep -q '^Name: *Packaged 2$' <<<"$out" || fail "info did not read the second camera"
echo "packages ok"
