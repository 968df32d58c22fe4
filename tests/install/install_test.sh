#!/usr/bin/env bash
# Installs the built library into a scratch prefix, then builds and runs a C
# consumer against it twice: through the CMake package and through pkg-config;
# and loads the installed Python package over it unless $2 is 0 (a build
# that does not install it).
set -euo pipefail
build_dir=$1
source_dir=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build_dir" --prefix "$work/prefix" --component Unspecified >/dev/null
# Everything under the prefix given: a file put elsewhere would land in the
# system of whoever installs (or builds the Debian packages, whose build
# runs this test).
outside=$(grep -v "^$work/prefix/" "$build_dir/install_manifest_Unspecified.txt" || true)
[ -z "$outside" ] || { echo "installed outside the prefix: $outside"; exit 1; }
# lib/, lib64/ or Debian's lib/x86_64-linux-gnu/, as the build's prefix has it.
so=$(find "$work/prefix" -name 'libqvffinder.so.*' -type f | head -n1)
lib=$(dirname "$so")
soname=$(objdump -p "$so" | awk '/SONAME/ {print $2}')
[ "$soname" = "libqvffinder.so.1" ] || { echo "unexpected SONAME '$soname'"; exit 1; }
# Exactly the functions the header declares, each in the version node QVFFINDER_1.
header=$source_dir/../../QVFFinder/SDKCommon/QVFLANFinderLib.h
declared=$(sed -n 's/^QVF_EXPORT .*[ *]\(QVF[A-Za-z0-9_]*\)(.*/\1@@QVFFINDER_1/p' "$header" | sort)
exported=$(nm -D --defined-only "$so" | awk '$2 != "A" {print $3}' | sort)
[ "$exported" = "$declared" ] || {
  echo "exported symbols (+) against the header's functions in QVFFINDER_1 (-):"
  diff <(echo "$declared") <(echo "$exported")
  exit 1
}

cmake -S "$source_dir/consumer" -B "$work/cmake-build" -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build "$work/cmake-build" >/dev/null
LD_LIBRARY_PATH="$lib" "$work/cmake-build/consumer"

export PKG_CONFIG_PATH="$lib/pkgconfig"
cc -std=c11 -Wall -Wextra -pedantic -Werror -o "$work/pc-consumer" "$source_dir/consumer/consumer.c" \
  $(pkg-config --cflags --libs qvffinder)
LD_LIBRARY_PATH="$lib" "$work/pc-consumer"

# A program linked before the functions had a version node (against a
# stand-in with the same soname and names, unversioned) still loads and runs.
mkdir "$work/unversioned"
sed -n 's/^QVF_EXPORT .*[ *]\(QVF[A-Za-z0-9_]*\)(.*/void \1(void) {}/p' "$header" > "$work/unversioned/stand-in.c"
cc -shared -fPIC -Wl,-soname,libqvffinder.so.1 -o "$work/unversioned/libqvffinder.so" \
  "$work/unversioned/stand-in.c"
cc -std=c11 -o "$work/old-consumer" "$source_dir/consumer/consumer.c" -I"$work/prefix/include" \
  -L"$work/unversioned" -lqvffinder
if nm -D --undefined-only "$work/old-consumer" | grep -q '@QVFFINDER_1'; then
  echo "the stand-in gave the old consumer versioned references"; exit 1
fi
LD_LIBRARY_PATH="$lib" "$work/old-consumer"

# The section 3 pages and, when the build installs it, the Python package,
# which finds the library by its soname and knows its own version.
[ -f "$work/prefix/share/man/man3/qvffinder.3" ] || { echo "no qvffinder(3) installed"; exit 1; }
[ "${2:-1}" = 1 ] || exit 0
python_dir=$(ls -d "$work"/prefix/lib/python3*/dist-packages)
project_version=$(cat "$source_dir/../../VERSION")
versions=$(LD_LIBRARY_PATH="$lib" PYTHONPATH="$python_dir" PYTHONDONTWRITEBYTECODE=1 QVFFINDER_LIBRARY= \
  /usr/bin/python3 -c 'import importlib.metadata as m, qvffinder
print(qvffinder.library_version(), qvffinder.__version__, m.version("qvffinder"))')
[ "$versions" = "$project_version $project_version $project_version" ] ||
  { echo "the installed Python package: library, package and metadata versions '$versions'"; exit 1; }
[ -f "$python_dir/qvffinder/py.typed" ] || { echo "the installed Python package has no py.typed"; exit 1; }
