#!/bin/sh
# Installs the library's files from a finished build into a temporary prefix and builds a small
# program of someone else's against them, with CMake's find_package and with pkg-config, then
# runs it. Installs nothing on the machine.
# Usage: consumer_test.sh BUILD_DIR SOURCE_DIR CXX
set -u
build=$1
source_dir=$2
cxx=$3
status=0

fail() {
  echo "FAIL: $*" >&2
  status=1
}

if ! command -v pkg-config >/dev/null; then
  echo "SKIP: pkg-config is missing (Debian package pkg-config)"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build" --component dev --prefix "$prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; fail "cmake --install failed"; exit 1; }

# The library's files, and nothing else of the project.
# (The targets of the build's configuration, "release" or another, are in a file named for it.)
(cd "$prefix" && find . -type f | sed 's/targets-[a-z]*\.cmake$/targets-CONFIG.cmake/' | sort) >"$work/files"
libdir=$(dirname "$(cd "$prefix" && find . -name liblinejoin.a)")
cat >"$work/expected" <<LIST
./include/linejoin/failure_line.h
./include/linejoin/failures.h
./include/linejoin/linejoin.h
./include/linejoin/text_kinds.h
$libdir/cmake/linejoin/linejoin-config-version.cmake
$libdir/cmake/linejoin/linejoin-config.cmake
$libdir/cmake/linejoin/linejoin-targets-CONFIG.cmake
$libdir/cmake/linejoin/linejoin-targets.cmake
$libdir/liblinejoin.a
$libdir/pkgconfig/linejoin.pc
./share/doc/liblinejoin-dev/changelog.gz
./share/doc/liblinejoin-dev/copyright
LIST
diff -u "$work/expected" "$work/files" >&2 || fail "the installed files differ from the list above"

# CMake, pointed at this tree alone.
cmake -S "$source_dir/tests/library/consumer" -B "$work/cmake" -DCMAKE_CXX_COMPILER="$cxx" \
  -Dlinejoin_DIR="$prefix/$libdir/cmake/linejoin" >"$work/cmake.log" 2>&1 &&
  cmake --build "$work/cmake" >>"$work/cmake.log" 2>&1 ||
  { cat "$work/cmake.log" >&2; fail "the consumer did not build with find_package(linejoin)"; }
[ "$("$work/cmake/consumer")" = ok ] || fail "the consumer built by CMake failed"

# pkg-config, which finds the prefix from the file's place; C++17, as the headers promise.
export PKG_CONFIG_LIBDIR="$prefix/$libdir/pkgconfig"
flags=$(pkg-config --cflags --libs linejoin) || fail "pkg-config does not know linejoin"
[ "$(pkg-config --modversion linejoin)" = "$(sed -n 's/^Version: //p' "$PKG_CONFIG_LIBDIR/linejoin.pc")" ] ||
  fail "pkg-config gives another version"
# shellcheck disable=SC2086 # the flags are words
"$cxx" -std=c++17 -Wall -Wextra -Wpedantic -Werror "$source_dir/tests/library/consumer/consumer.cpp" \
  $flags -o "$work/consumer-pc" || fail "the consumer did not build with pkg-config"
[ "$("$work/consumer-pc")" = ok ] || fail "the consumer built with pkg-config failed"
exit $status
