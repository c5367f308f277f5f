#!/bin/sh
# Builds the Debian package from a finished build into a temporary folder and checks its file
# list, its control fields and the files that must be right inside it. Installs nothing.
# Usage: package_test.sh CPACK_CONFIG VERSION SOURCE_DIR
set -u

config=$1
version=$2
source_dir=$3
status=0

fail() {
  echo "FAIL: $*" >&2
  status=1
}

for tool in cpack dpkg-deb dpkg-shlibdeps readelf; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is missing (Debian packages cmake, dpkg-dev and binutils)"
    exit 77
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! cpack --config "$config" -B "$work" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  fail "cpack failed"
  exit 1
fi
arch=$(dpkg --print-architecture)
deb="$work/linejoin_${version}_${arch}.deb"
[ -f "$deb" ] || { fail "no $(basename "$deb") in: $(ls "$work")"; exit 1; }

# The files, and nothing else, owned by root.
dpkg-deb -c "$deb" >"$work/contents" || fail "dpkg-deb -c failed"
awk '$1 !~ /^d/ { print $6 }' "$work/contents" | sort >"$work/files"
cat >"$work/expected" <<'LIST'
./usr/bin/linejoin
./usr/bin/linejoin-cli
./usr/share/applications/linejoin.desktop
./usr/share/doc/linejoin/changelog.gz
./usr/share/doc/linejoin/copyright
./usr/share/icons/hicolor/32x32/apps/linejoin.png
./usr/share/man/man1/linejoin-cli.1.gz
./usr/share/man/man1/linejoin.1.gz
LIST
diff -u "$work/expected" "$work/files" >&2 || fail "the package's files differ from the list above"
awk '$2 != "root/root" { print $6 }' "$work/contents" | grep . >&2 && fail "files not owned by root"

# Control fields: Depends comes from the binaries' libraries, so Qt's must be named there.
field() {
  dpkg-deb -f "$deb" "$1"
}
[ "$(field Package)" = linejoin ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), not $version"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
[ "$(field Recommends)" = qt6-translations-l10n ] || fail "Recommends: $(field Recommends)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Section)" ] || fail "no Section"
depends=$(field Depends)
for library in libqt6widgets6 libqt6gui6 libqt6core6 libc6 libstdc++6; do
  case ", $depends," in
    *", $library "* | *", $library,"*) ;;
    *) fail "Depends does not name $library: $depends" ;;
  esac
done

# What must be right inside: the menu entry's path, stripped programs, the pages as written.
dpkg-deb -x "$deb" "$work/root" || fail "dpkg-deb -x failed"
grep -qx 'Exec="/usr/bin/linejoin"' "$work/root/usr/share/applications/linejoin.desktop" ||
  fail "the menu entry does not start /usr/bin/linejoin: $(grep Exec "$work/root/usr/share/applications/linejoin.desktop")"
for program in linejoin linejoin-cli; do
  readelf -S "$work/root/usr/bin/$program" | grep -qE '\.symtab|\.debug_' && fail "$program is not stripped"
done
for page in linejoin-cli.1 linejoin.1; do
  gzip -dc "$work/root/usr/share/man/man1/$page.gz" | cmp -s - "$source_dir/docs/man/$page" ||
    fail "$page.gz is not docs/man/$page"
done
# The copyright file is machine-readable and carries the licence of LICENSE word for word.
copyright="$work/root/usr/share/doc/linejoin/copyright"
head -n 1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not in the machine-readable format: $(head -n 1 "$copyright")"
awk '/^Files: \*$/ { files = 1 } files && /^License: Expat$/ { found = 1 } END { exit !found }' \
  "$copyright" || fail "the copyright file does not give the Expat (MIT) licence for every file"
awk '/^License: Expat$/ { text = ""; next } { text = text $0 "\n" } END { printf "%s", text }' \
  "$copyright" | sed 's/^ //; s/^\.$//' >"$work/licence"
sed -n '/^Permission is hereby granted/,$p' "$source_dir/LICENSE" | cmp -s - "$work/licence" ||
  fail "the licence in the copyright file is not the text of LICENSE"
head -n 1 "$source_dir/packaging/changelog" | grep -qF "linejoin ($version)" ||
  fail "packaging/changelog's first entry is not $version"

[ "$status" -eq 0 ] && echo "package: $(basename "$deb"), $(wc -l <"$work/files") files, Depends: $depends"
exit "$status"
