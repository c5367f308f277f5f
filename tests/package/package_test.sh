#!/bin/sh
# Builds the Debian packages from a finished build into a temporary folder and checks their file
# lists, their control fields and the files that must be right inside them. Installs nothing.
# Usage: package_test.sh CPACK_CONFIG VERSION SOURCE_DIR PYTHON
# (PYTHON: the Python interpreter the module was built for, or - when it was not built)
set -u

config=$1
version=$2
source_dir=$3
python=$4
status=0

fail() {
  echo "FAIL: $*" >&2
  status=1
}

for tool in cpack dpkg-deb dpkg-shlibdeps dpkg-architecture readelf nm; do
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

# package_files DEB LIST: the package's files are those of LIST, each owned by root, and it
# carries the project's copyright file and changelog in its own folder.
package_files() {
  name=$(dpkg-deb -f "$1" Package)
  dpkg-deb -c "$1" >"$work/$name.contents" || fail "$name: dpkg-deb -c failed"
  awk '$1 !~ /^d/ { print $6 }' "$work/$name.contents" | sort >"$work/$name.files"
  sort "$2" | diff -u - "$work/$name.files" >&2 || fail "$name: its files differ from the list"
  awk '$2 != "root/root" { print $6 }' "$work/$name.contents" | grep . >&2 && fail "$name: files not owned by root"
  dpkg-deb -x "$1" "$work/$name" || fail "$name: dpkg-deb -x failed"
  cmp -s "$work/$name/usr/share/doc/$name/copyright" "$source_dir/packaging/copyright" ||
    fail "$name: the copyright file is not packaging/copyright"
  [ "$(dpkg-deb -f "$1" Version)" = "$version" ] || fail "$name: Version $(dpkg-deb -f "$1" Version)"
}

# The library for developers: the static archive, its headers, its CMake and pkg-config files.
dev="$work/liblinejoin-dev_${version}_${arch}.deb"
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
cat >"$work/expected-dev" <<LIST
./usr/include/linejoin/failure_line.h
./usr/include/linejoin/failures.h
./usr/include/linejoin/linejoin.h
./usr/include/linejoin/text_kinds.h
./usr/lib/$multiarch/cmake/linejoin/linejoin-config-version.cmake
./usr/lib/$multiarch/cmake/linejoin/linejoin-config.cmake
./usr/lib/$multiarch/cmake/linejoin/linejoin-targets-release.cmake
./usr/lib/$multiarch/cmake/linejoin/linejoin-targets.cmake
./usr/lib/$multiarch/liblinejoin.a
./usr/lib/$multiarch/pkgconfig/linejoin.pc
./usr/share/doc/liblinejoin-dev/changelog.gz
./usr/share/doc/liblinejoin-dev/copyright
LIST
package_files "$dev" "$work/expected-dev"
[ "$(dpkg-deb -f "$dev" Section)" = libdevel ] || fail "liblinejoin-dev: Section $(dpkg-deb -f "$dev" Section)"
case "$(dpkg-deb -f "$dev" Depends)" in
  libstdc++-*-dev*) ;;
  *) fail "liblinejoin-dev does not depend on the C++ library to link with: $(dpkg-deb -f "$dev" Depends)" ;;
esac
grep -qx "Version: $version" "$work/liblinejoin-dev/usr/lib/$multiarch/pkgconfig/linejoin.pc" ||
  fail "linejoin.pc is not of version $version"
nm -A "$work/liblinejoin-dev/usr/lib/$multiarch/liblinejoin.a" 2>/dev/null | grep -q ' T .*ConvertInPlace' ||
  fail "liblinejoin.a does not define the library's functions"

# The Python module: the package and its extension, for the one version of Python it was built for.
if [ "$python" != - ]; then
  py="$work/python3-linejoin_${version}_${arch}.deb"
  extension=$("$python" -c 'import sysconfig; print(sysconfig.get_config_var("EXT_SUFFIX"))')
  cat >"$work/expected-python" <<LIST
./usr/lib/python3/dist-packages/linejoin/__init__.py
./usr/lib/python3/dist-packages/linejoin/_linejoin$extension
./usr/share/doc/python3-linejoin/changelog.gz
./usr/share/doc/python3-linejoin/copyright
LIST
  package_files "$py" "$work/expected-python"
  depends=$(dpkg-deb -f "$py" Depends)
  for library in "python3 (>= " "python3 (<< " "libc6 " "libstdc++6 "; do
    case ", $depends" in
      *", $library"*) ;;
      *) fail "python3-linejoin's Depends does not name $library: $depends" ;;
    esac
  done
  # What Python compiles of the module's files is no package's file: the package removes it.
  dpkg-deb -I "$py" prerm | grep -q '^	py3clean -p python3-linejoin$' ||
    fail "python3-linejoin does not remove the files Python compiled"
  dpkg-deb -I "$py" postinst | grep -q '^	py3compile -p python3-linejoin$' ||
    fail "python3-linejoin does not compile its Python files"
  readelf -S "$work/python3-linejoin/usr/lib/python3/dist-packages/linejoin/_linejoin$extension" |
    grep -qE '\.symtab|\.debug_' && fail "the extension is not stripped"
  # The packaged module works as it is: stripped, from its own folder.
  PYTHONPATH="$work/python3-linejoin/usr/lib/python3/dist-packages" "$python" -c '
import linejoin
assert linejoin.unwrap("the keeper lit\nthe lamp.\n", width=14) == "the keeper lit the lamp.\n"
assert linejoin.__file__.startswith(__import__("sys").argv[1])' "$work/python3-linejoin" ||
    fail "the packaged module does not convert"
fi
exit "$status"
