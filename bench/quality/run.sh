#!/usr/bin/env bash
# Runs the quality evaluation of the unwrappers: bench/quality/run.sh BUILD_DIR [options].
#   --quick            dev sources and widths 60 and 80 only; the figures go to
#                      BUILD_DIR/quality/quality-quick.md instead of docs/quality.md
#   --converters LIST  comma-separated, of auto, fixed, fmt, par (default: all four; with fewer,
#                      the figures go to BUILD_DIR/quality/quality-partial.md); "ideal" scores
#                      the truth itself, a check that the scoring gives it 100 %
#   --failures DIR     writes a report of every file with a paragraph or structure line that did
#                      not come out whole, per converter
#   --corpus FILE      takes the corpus from FILE (JSON, as extract_corpus.py writes it) instead
#                      of extracting it; the figures go to BUILD_DIR/quality/quality-corpus.md
# The corpus comes from the Debian documentation packages that `./build.sh quality` installs.
set -euo pipefail
readonly USAGE="usage: bench/quality/run.sh BUILD_DIR [--quick] [--converters LIST] [--failures DIR] [--corpus FILE]"
[ $# -ge 1 ] || { echo "$USAGE" >&2; exit 2; }
BUILD=$(realpath -m "$1")
readonly BUILD
shift
readonly PYTHON=/usr/bin/python3
readonly HERE=bench/quality
readonly CLI=$BUILD/cli/linejoin-cli

quick=()
evaluate=()
partial=
corpus=
while [ $# -gt 0 ]; do
  case $1 in
    --quick) quick=(--quick) ;;
    --converters)
      [ $# -ge 2 ] || { echo "run.sh: $1 needs a value" >&2; exit 2; }
      evaluate+=("$1" "$2")
      partial=1
      shift
      ;;
    --failures)
      [ $# -ge 2 ] || { echo "run.sh: $1 needs a value" >&2; exit 2; }
      evaluate+=("$1" "$(realpath -m "$2")")
      shift
      ;;
    --corpus)
      [ $# -ge 2 ] || { echo "run.sh: $1 needs a value" >&2; exit 2; }
      corpus=$(realpath "$2")
      shift
      ;;
    *) echo "run.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done

cd "$(dirname "$0")/../.."
if [ ! -x "$CLI" ]; then
  echo "run.sh: $CLI is missing; build it first (./build.sh quality does)" >&2
  exit 1
fi
work=$BUILD/quality
data=$work/files${quick:+-quick}
mkdir -p "$work"
# Only a full run of every converter rewrites the figures under docs/.
if [ ${#quick[@]} -gt 0 ]; then
  report=$work/quality-quick.md
elif [ -n "$corpus" ]; then
  report=$work/quality-corpus.md
elif [ -n "$partial" ]; then
  report=$work/quality-partial.md
else
  report=docs/quality.md
fi

start=$(date +%s)
if [ -z "$corpus" ]; then
  corpus=$work/corpus.json
  "$PYTHON" "$HERE/extract_corpus.py" "$corpus"
fi
rm -rf "$data"
"$PYTHON" "$HERE/make_files.py" "$corpus" "$data" "${quick[@]}"
"$PYTHON" "$HERE/evaluate.py" "$data" "$CLI" --report "$report" --json "$work/figures.json" \
  --template "$HERE/quality_template.md" "${evaluate[@]}"
echo "run.sh: figures in $report ($(($(date +%s) - start)) s)"
