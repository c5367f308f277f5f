#!/usr/bin/env bash
# Runs the quality evaluation of the unwrappers: bench/quality/run.sh BUILD_DIR [options].
# Two parts: prose that the evaluation wraps itself, and real documents (HTML rendered by seven
# text renderers, manual pages, Markdown, quoted mail); both by default.
#   --prose            only the prose part
#   --documents        only the documents part
#   --held-out         also the held-out documents (kept apart for checking, never for tuning)
#   --quick            prose: dev sources and widths 60 and 80; documents: every sixth document
#                      at widths 60 and 80; the figures go to BUILD_DIR/quality/quality-quick.md
#                      instead of docs/quality.md
#   --converters LIST  comma-separated, of auto, fixed, fmt, par (default: all four; with fewer,
#                      the figures go to BUILD_DIR/quality/quality-partial.md); "ideal" scores
#                      the truth itself, a check that the scoring gives it 100 %
#   --failures DIR     writes a report of every file with a paragraph or structure line that did
#                      not come out right, per converter (the documents' under DIR/documents,
#                      with DIR/documents/summary.txt, the most common kinds of miss per slice)
#   --held-out-failures DIR  the same for the held-out documents, which are otherwise never
#                      written
#   --corpus FILE      takes the corpus from FILE (JSON, as extract_corpus.py writes it) instead
#                      of extracting it; the figures go to BUILD_DIR/quality/quality-corpus.md
# Only a full run (both parts, all four converters, not quick, the extracted corpus) rewrites
# docs/quality.md; other runs write BUILD_DIR/quality/quality-WHAT.md.
# Everything comes from the Debian packages that `./build.sh quality` installs.
set -euo pipefail
readonly USAGE="usage: bench/quality/run.sh BUILD_DIR [--prose|--documents] [--held-out] [--quick] [--converters LIST] [--failures DIR] [--held-out-failures DIR] [--corpus FILE]"
[ $# -ge 1 ] || { echo "$USAGE" >&2; exit 2; }
BUILD=$(realpath -m "$1")
readonly BUILD
shift
readonly PYTHON=/usr/bin/python3
readonly HERE=bench/quality
readonly CLI=$BUILD/cli/linejoin-cli

quick=()
evaluate=()
documents=()
converter_list=()
partial=
corpus=
prose=1
docs=1
held_out=
held_out_failures=()
while [ $# -gt 0 ]; do
  case $1 in
    --quick) quick=(--quick) ;;
    --prose) docs= ;;
    --documents) prose= ;;
    --held-out) held_out=1 ;;
    --converters)
      [ $# -ge 2 ] || { echo "run.sh: $1 needs a value" >&2; exit 2; }
      evaluate+=("$1" "$2")
      documents+=("$1" "$2")
      converter_list=("$1" "$2")
      partial=1
      shift
      ;;
    --failures)
      [ $# -ge 2 ] || { echo "run.sh: $1 needs a value" >&2; exit 2; }
      evaluate+=("$1" "$(realpath -m "$2")")
      documents+=("$1" "$(realpath -m "$2")/documents")
      shift
      ;;
    --held-out-failures)
      [ $# -ge 2 ] || { echo "run.sh: $1 needs a value" >&2; exit 2; }
      held_out_failures=(--failures "$(realpath -m "$2")/held-out")
      held_out=1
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
[ -n "$prose" ] || [ -n "$docs" ] || { echo "run.sh: --prose and --documents exclude each other" >&2; exit 2; }
[ -z "$held_out" ] || docs=1

cd "$(dirname "$0")/../.."
if [ ! -x "$CLI" ]; then
  echo "run.sh: $CLI is missing; build it first (./build.sh quality does)" >&2
  exit 1
fi
work=$BUILD/quality
data=$work/files${quick:+-quick}
mkdir -p "$work"
# Only a full run of every converter on both parts rewrites the figures under docs/.
what=()
[ -n "$prose" ] || what+=(documents)
[ -n "$docs" ] || what+=(prose)
[ ${#quick[@]} -eq 0 ] || what+=(quick)
[ -z "$partial" ] || what+=(partial)
[ -z "$corpus" ] || what+=(corpus)
if [ ${#what[@]} -eq 0 ]; then
  report=docs/quality.md
else
  report=$work/quality-$(IFS=-; echo "${what[*]}").md
fi

start=$(date +%s)
if [ -z "$corpus" ]; then
  corpus=$work/corpus.json
  "$PYTHON" "$HERE/extract_corpus.py" "$corpus"
fi
page=(--out "$report" --template "$HERE/documents_template.md")
if [ -n "$prose" ]; then
  rm -rf "$data"
  "$PYTHON" "$HERE/make_files.py" "$corpus" "$data" "${quick[@]}"
  "$PYTHON" "$HERE/evaluate.py" "$data" "$CLI" --report "$work/prose.md" --json "$work/figures.json" \
    --template "$HERE/quality_template.md" "${evaluate[@]}"
  page+=(--prose "$work/prose.md")
fi
if [ -n "$docs" ]; then
  suffix=${quick:+-quick}
  "$PYTHON" "$HERE/make_documents.py" "$work/documents" "$corpus" --set main "${quick[@]}"
  "$PYTHON" "$HERE/score_documents.py" "$work/documents/manifest-main$suffix.json" "$CLI" \
    --json "$work/documents.json" "${documents[@]}"
  page+=(--figures "$work/documents.json")
  if [ -n "$held_out" ]; then
    "$PYTHON" "$HERE/make_documents.py" "$work/documents" "$corpus" --set held-out "${quick[@]}"
    "$PYTHON" "$HERE/score_documents.py" "$work/documents/manifest-held-out$suffix.json" "$CLI" \
      --json "$work/held-out.json" "${converter_list[@]}" "${held_out_failures[@]}"
    page+=(--held-out "$work/held-out.json")
  fi
fi
"$PYTHON" "$HERE/report_documents.py" "${page[@]}"
echo "run.sh: figures in $report ($(($(date +%s) - start)) s)"
