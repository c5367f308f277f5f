#!/usr/bin/env bash
# Compares the automatic mode's output of two builds of linejoin-cli, byte for byte, over every
# input of the quality evaluation (`./build.sh quality` renders them under BUILD_DIR/quality) with
# the options that change its path, and over large texts made of them, converted on one thread,
# on several and through a pipe: bench/compare_output.sh REFERENCE_CLI CLI [QUALITY_DIR].
# Prints each difference and exits 1 when there is one.
set -euo pipefail
readonly REFERENCE=${1:?usage: bench/compare_output.sh REFERENCE_CLI CLI [QUALITY_DIR]}
readonly CLI=${2:?usage: bench/compare_output.sh REFERENCE_CLI CLI [QUALITY_DIR]}
readonly QUALITY=${3:-build/quality}
WORK=$(mktemp -d)
readonly WORK
trap 'rm -rf "$WORK"' EXIT

mapfile -t inputs < <(find "$QUALITY"/files/in "$QUALITY"/documents/*/in -type f -name '*.txt' | sort)
[ ${#inputs[@]} -gt 0 ] || { echo "compare_output.sh: no inputs under $QUALITY; run ./build.sh quality" >&2; exit 2; }

failed=0
# same LABEL OPTIONS...: converts every input with both programs and compares the folders.
same() {
  local label=$1
  shift
  rm -rf "$WORK/ref" "$WORK/new"
  mkdir "$WORK/ref" "$WORK/new"
  # A failure (a UTF-16 file, say) must be the same for both: its status is compared too.
  local refStatus=0 newStatus=0
  "$REFERENCE" "$@" -o "$WORK/ref" "${inputs[@]}" 2>"$WORK/ref.err" || refStatus=$?
  "$CLI" "$@" -o "$WORK/new" "${inputs[@]}" 2>"$WORK/new.err" || newStatus=$?
  if [ "$refStatus" != "$newStatus" ] || ! diff -rq "$WORK/ref" "$WORK/new" >"$WORK/diff" ||
    ! diff "$WORK/ref.err" "$WORK/new.err" >>"$WORK/diff"; then
    echo "DIFFERENT: $label (status $refStatus, $newStatus)"
    head -n 20 "$WORK/diff"
    failed=1
  else
    echo "same: $label ($(find "$WORK/new" -type f | wc -l) files)"
  fi
}

same "default"
same "-j 1" -j 1
same "--width=60" --width=60
same "--width=100" --width=100
same "--layout=indent" --layout=indent
same "--layout=blank" --layout=blank
same "--layout=flush" --layout=flush
same "--markup=none" --markup=none
same "--markup=markdown" --markup=markdown
same "--dehyphenate" --dehyphenate
same "--eol=lf" --eol=lf
same "--eol=crlf" --eol=crlf
same "--count=bytes" --count=bytes

# Large texts, each the inputs of one kind one after another, so that a text is cut into pieces
# and parts: converted from a file on one thread and on several, and from a pipe.
for kind in "$QUALITY"/files/in "$QUALITY"/documents/*/in/*; do
  [ -d "$kind" ] || continue
  big=$WORK/big-$(basename "$kind").txt
  find "$kind" -type f -name '*.txt' | sort | xargs cat >"$big"
done
for big in "$WORK"/big-*.txt; do
  for options in "" "-j 1" "-j 2" "-j 4" "--dehyphenate -j 4" "--markup=none -j 3" "--eol=lf"; do
    # shellcheck disable=SC2086 # the options are words
    "$REFERENCE" $options "$big" "$WORK/big.ref" 2>/dev/null
    # shellcheck disable=SC2086
    "$CLI" $options "$big" "$WORK/big.new" 2>/dev/null
    if ! cmp -s "$WORK/big.ref" "$WORK/big.new"; then
      echo "DIFFERENT: $(basename "$big") $options"
      failed=1
    fi
  done
  "$REFERENCE" "$big" "$WORK/big.ref" 2>/dev/null
  "$CLI" <"$big" 2>/dev/null | cmp -s - "$WORK/big.ref" || { echo "DIFFERENT: $(basename "$big") from a pipe"; failed=1; }
  echo "same: $(basename "$big") ($(stat -c %s "$big") bytes)"
done
exit "$failed"
