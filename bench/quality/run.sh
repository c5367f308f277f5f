#!/usr/bin/env bash
# Runs the quality evaluation of the unwrappers: bench/quality/run.sh BUILD_DIR [options].
#   --quick            dev sources and widths 60 and 80 only; the figures go to
#                      BUILD_DIR/quality/quality-quick.md instead of docs/quality.md
#   --converters LIST  comma-separated, of auto, fixed, fmt, par (default: all four; with fewer,
#                      the figures go to BUILD_DIR/quality/quality-partial.md); "ideal" scores
#                      the truth itself, a check that the scoring gives it 100 %
#   --failures DIR     writes a report of every file with a paragraph or structure line that did
#                      not come out whole, per converter
# The corpus comes from the Debian documentation packages that `./build.sh quality` installs.
set -euo pipefail
cd "$(dirname "$0")/../.."
readonly BUILD=${1:?usage: bench/quality/run.sh BUILD_DIR [--quick] [--converters LIST] [--failures DIR]}
shift
readonly PYTHON=/usr/bin/python3
readonly HERE=bench/quality
readonly CLI=$BUILD/cli/linejoin-cli

quick=()
evaluate=()
partial=
while [ $# -gt 0 ]; do
  case $1 in
    --quick) quick=(--quick) ;;
    --converters | --failures)
      [ "$1" = --converters ] && partial=1
      [ $# -ge 2 ] || { echo "run.sh: $1 needs a value" >&2; exit 2; }
      evaluate+=("$1" "$2")
      shift
      ;;
    *) echo "run.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done

[ -x "$CLI" ] || { echo "run.sh: $CLI is missing; build it first (./build.sh quality does)" >&2; exit 1; }
work=$BUILD/quality
data=$work/files${quick:+-quick}
mkdir -p "$work"
# Only a full run of every converter rewrites the figures under docs/.
if [ ${#quick[@]} -gt 0 ]; then
  report=$work/quality-quick.md
elif [ -n "$partial" ]; then
  report=$work/quality-partial.md
else
  report=docs/quality.md
fi

start=$(date +%s)
"$PYTHON" "$HERE/extract_corpus.py" "$work/corpus.json"
rm -rf "$data"
"$PYTHON" "$HERE/make_files.py" "$work/corpus.json" "$data" "${quick[@]}"
"$PYTHON" "$HERE/evaluate.py" "$data" "$CLI" --report "$report" --json "$work/figures.json" \
  --template "$HERE/quality_template.md" "${evaluate[@]}"
echo "run.sh: figures in $report ($(($(date +%s) - start)) s)"
