#!/bin/sh
# Checks the manual pages: they render through man as installed, with the system's own groff
# configuration (Debian's man.local included), without warnings or stray text, carry the
# project's version, and name every option that `linejoin-cli --help` lists (as the command
# line's reference under docs/ does).
# Usage: man_pages_test.sh SOURCE_DIR LINEJOIN_CLI VERSION
set -u

source_dir=$1
cli=$2
version=$3
pages="$source_dir/docs/man/linejoin-cli.1 $source_dir/docs/man/linejoin.1"
status=0

fail() {
  echo "FAIL: $*" >&2
  status=1
}

for tool in groff man; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is missing (Debian packages groff-base and man-db)"
    exit 77
  fi
done

warnings=$(mktemp)
trap 'rm -f "$warnings"' EXIT

# The window's texts are Cyrillic: a UTF-8 terminal shows them, an ASCII one their transliteration.
for page in $pages; do
  name=$(basename "$page")
  for locale_device in C.UTF-8:utf8 C:ascii; do
    locale=${locale_device%:*}
    device=${locale_device#*:}
    LC_ALL=$locale groff -k -t "-T$device" -man -ww -z "$page" 2>"$warnings"
    [ -s "$warnings" ] && fail "$name: groff -T$device warns: $(cat "$warnings")"
    rendered=$(LC_ALL=$locale MANWIDTH=80 man --warnings -l "$page" 2>"$warnings")
    [ -s "$warnings" ] && fail "$name: man in $locale warns: $(cat "$warnings")"
    case $rendered in
      *NAME*SYNOPSIS*DESCRIPTION*OPTIONS*EXIT\ STATUS*DIAGNOSTICS*EXAMPLES*SEE\ ALSO*) ;;
      *) fail "$name in $locale: a section is missing or out of order" ;;
    esac
    # The heading line, then NAME: text before it comes from a definition gone astray.
    start=$(printf '%s\n' "$rendered" | grep -v '^ *$' | head -n 2 | sed -n 2p)
    [ "$start" = NAME ] || fail "$name in $locale: before NAME stands: $start"
  done
  grep -q "^\.TH .* \"linejoin $version\" " "$page" || fail "$name: .TH does not name linejoin $version"
  # A string or macro of the page must not take the name of a request or macro that groff or
  # the local configuration calls: man.local runs only once .TH has loaded the man macros, and
  # would call the page's definition instead.
  for defined in $(sed -n 's/^\.[[:space:]]*\(ds\|as\|de\|am\|als\)[[:space:]]\+\([^[:space:]]\+\).*/\2/p' "$page" | sort -u); do
    taken=$(printf '.TH CHECK 1\n.if d %s .tm taken\n' "$defined" | groff -mandoc -z 2>&1)
    [ -n "$taken" ] && fail "$name: .ds or .de $defined takes the name of groff's own $defined"
  done
done

# Every option of the help, long and short, appears in the page and in the command line's
# reference.
help=$("$cli" --help) || fail "linejoin-cli --help failed"
options=$(printf '%s\n' "$help" | grep -oE '(^|[ ,])--?[a-z][a-z-]*' | sed 's/^[ ,]*//' | sort -u)
[ -n "$options" ] || fail "linejoin-cli --help lists no option"
page_text=$(sed 's/\\-/-/g' "$source_dir/docs/man/linejoin-cli.1")
for option in $options; do
  printf '%s\n' "$page_text" | grep -qE -- "(^|[^a-z-])$option([^a-z-]|\$)" ||
    fail "linejoin-cli.1 does not name $option"
  grep -qE -- "(^|[^a-z-])$option([^a-z-]|\$)" "$source_dir/docs/command-line.md" ||
    fail "docs/command-line.md does not name $option"
done

[ "$status" -eq 0 ] && echo "manual pages: $(echo "$options" | wc -l) options of the help named, no warnings"
exit "$status"
