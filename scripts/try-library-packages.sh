#!/bin/sh
# Installs liblinejoin-dev and python3-linejoin with dpkg, builds a small program against the
# installed library with CMake and with pkg-config, converts a text with the installed module,
# then removes both with dpkg and checks that every file they installed is gone. Changes the
# machine: run it by hand, as root or with sudo, where neither package is installed yet.
# Usage: scripts/try-library-packages.sh [BUILD_DIR]   (default: build, where ./build.sh package
# puts them)
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build}")
set -- "$build"/liblinejoin-dev_*.deb
dev=$1
set -- "$build"/python3-linejoin_*.deb
python=$1
for deb in "$dev" "$python"; do
  if [ ! -f "$deb" ]; then
    echo "try-library-packages.sh: no package at $deb; run ./build.sh package first" >&2
    exit 1
  fi
done
sudo=
[ "$(id -u)" -eq 0 ] || sudo=sudo
for package in liblinejoin-dev python3-linejoin; do
  if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    echo "try-library-packages.sh: $package is installed already; remove it first" >&2
    exit 1
  fi
done

# shellcheck source=scripts/check_steps.sh
. "$root/scripts/check_steps.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for deb in "$dev" "$python"; do
  dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }'
done >"$work/files"

echo "try-library-packages.sh: installing $(basename "$dev") and $(basename "$python")"
$sudo dpkg -i "$dev" "$python"
check "dpkg has both installed" sh -c \
  "dpkg-query -W -f='\${Status}\n' liblinejoin-dev python3-linejoin | grep -c 'install ok installed' | grep -qx 2"

consumer=$root/tests/library/consumer
check "a program builds with find_package(linejoin)" sh -c \
  "cmake -S '$consumer' -B '$work/cmake' >'$work/cmake.log' 2>&1 && cmake --build '$work/cmake' >>'$work/cmake.log' 2>&1"
check "that program converts" test "$("$work/cmake/consumer" 2>&1)" = ok
# shellcheck disable=SC2046 # the flags are words
check "a program builds with pkg-config" c++ -std=c++17 "$consumer/consumer.cpp" \
  $(pkg-config --cflags --libs linejoin) -o "$work/consumer-pc"
check "that program converts" test "$("$work/consumer-pc" 2>&1)" = ok
check "pkg-config names the installed headers" test "$(realpath "$(pkg-config --variable=includedir linejoin)")" = /usr/include
# From another folder, so that nothing of the source tree is imported instead.
check "python3 imports the installed module" sh -c \
  "cd '$work' && /usr/bin/python3 -c 'import linejoin; assert linejoin.__file__.startswith(\"/usr/lib/python3/dist-packages/\")'"
check "the installed module converts" sh -c \
  "cd '$work' && /usr/bin/python3 -c 'import linejoin; assert linejoin.unwrap(\"the keeper lit\\nthe lamp.\\n\", width=14) == \"the keeper lit the lamp.\\n\"'"

echo "try-library-packages.sh: removing liblinejoin-dev and python3-linejoin"
$sudo dpkg -r liblinejoin-dev python3-linejoin
check "dpkg knows neither any more" sh -c '! dpkg-query -W liblinejoin-dev python3-linejoin >/dev/null 2>&1'
while read -r file; do
  check "removed: $file" test ! -e "$file"
done <"$work/files"
for folder in /usr/include/linejoin /usr/lib/python3/dist-packages/linejoin \
  "/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake/linejoin" \
  /usr/share/doc/liblinejoin-dev /usr/share/doc/python3-linejoin; do
  check "removed: $folder" test ! -e "$folder"
done

if [ "$failures" -ne 0 ]; then
  echo "try-library-packages.sh: $failures checks failed" >&2
  exit 1
fi
echo "try-library-packages.sh: both installed, worked and were removed without a trace"
