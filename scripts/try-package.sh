#!/bin/sh
# Installs the built Debian package with apt, tries both programs, removes and purges it, and
# checks that every file it installed is gone. Changes the machine: run it by hand, as root or
# with sudo, on a machine where linejoin is not installed.
# Usage: scripts/try-package.sh [PACKAGE.deb]   (default: the one `./build.sh package` made)
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -gt 0 ]; then
  deb=$(realpath "$1")
else
  set -- "$root"/build/linejoin_*.deb
  deb=$1
fi
if [ ! -f "$deb" ]; then
  echo "try-package.sh: no package at $deb; run ./build.sh package first" >&2
  exit 1
fi
sudo=
[ "$(id -u)" -eq 0 ] || sudo=sudo
if dpkg-query -W -f='${Status}' linejoin 2>/dev/null | grep -q 'install ok installed'; then
  echo "try-package.sh: linejoin is installed already; remove it first, so that the check of" >&2
  echo "what removal leaves is about this package alone" >&2
  exit 1
fi

# shellcheck source=scripts/check_steps.sh
. "$root/scripts/check_steps.sh"

version=$(dpkg-deb -f "$deb" Version)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }' >"$work/files"

echo "try-package.sh: installing $deb"
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$deb"

check "linejoin-cli is /usr/bin/linejoin-cli on PATH" test "$(command -v linejoin-cli)" = /usr/bin/linejoin-cli
check "linejoin is /usr/bin/linejoin on PATH" test "$(command -v linejoin)" = /usr/bin/linejoin
check "linejoin-cli --version says $version" test "$(linejoin-cli --version | head -n 1)" = "linejoin-cli (linejoin) $version"
long=$(printf '%061d' 0)
printf '%s\r\nnext\r\n' "$long" >"$work/in.txt"
check "linejoin-cli --fixed joins a long line" test "$(linejoin-cli --fixed "$work/in.txt")" = "$long next"
printf 'the keeper lit\nthe lamp.\n\nHe would not\nlisten.\n' >"$work/prose.txt"
check "linejoin-cli joins the paragraphs of standard input" \
  test "$(linejoin-cli -w 14 <"$work/prose.txt")" = "$(printf 'the keeper lit the lamp.\n\nHe would not listen.')"
check "linejoin finds all its libraries" sh -c '! ldd /usr/bin/linejoin | grep -q "not found"'
# The window runs until it is closed: still running after 3 seconds is what is wanted (124).
check "linejoin starts and keeps running offscreen" sh -c \
  'QT_QPA_PLATFORM=offscreen timeout 3 linejoin >/dev/null 2>&1; [ $? -eq 124 ]'
for page in linejoin-cli linejoin; do
  if command -v man >/dev/null; then
    check "man finds $page(1)" test "$(man -w "$page")" = "/usr/share/man/man1/$page.1.gz"
  else
    check "$page(1) is installed (man itself is not)" test -f "/usr/share/man/man1/$page.1.gz"
  fi
done
check "the menu entry starts /usr/bin/linejoin" \
  grep -qx 'Exec="/usr/bin/linejoin"' /usr/share/applications/linejoin.desktop

echo "try-package.sh: removing linejoin"
$sudo env DEBIAN_FRONTEND=noninteractive apt-get remove -y -q linejoin
# Without configuration files, removal already makes dpkg forget the package; purge what is left.
if dpkg-query -W linejoin >/dev/null 2>&1; then
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get purge -y -q linejoin
fi

check "dpkg knows linejoin no more" sh -c '! dpkg-query -W linejoin >/dev/null 2>&1'
while read -r file; do
  check "removed: $file" test ! -e "$file"
done <"$work/files"
check "removed: /usr/share/doc/linejoin" test ! -e /usr/share/doc/linejoin

if [ "$failures" -ne 0 ]; then
  echo "try-package.sh: $failures checks failed" >&2
  exit 1
fi
echo "try-package.sh: $(basename "$deb") installed, worked and was removed without a trace"
