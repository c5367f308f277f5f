#!/usr/bin/env bash
# Runs the benchmarks: bench/run.sh BUILD_DIR. Google Benchmark for the joiner, the window's path
# and the automatic mode, then whole-process timings of linejoin-cli beside the plain copies a
# user could run.
# LINEJOIN_BENCH_DIR picks the folder for the 512 MiB test files (default: BUILD_DIR/bench-data);
# LINEJOIN_BENCH_RUNS the number of paired runs (default 9).
set -euo pipefail
readonly BUILD=${1:?usage: bench/run.sh BUILD_DIR}
readonly DATA=${LINEJOIN_BENCH_DIR:-$BUILD/bench-data}
readonly RUNS=${LINEJOIN_BENCH_RUNS:-9}
readonly SIZE=$((512 << 20))
readonly CLI=$BUILD/cli/linejoin-cli
mkdir -p "$DATA"
readonly IN=$DATA/wrapped-512m.txt

echo "== commit $(git rev-parse --short HEAD 2>/dev/null || echo unknown), $(c++ --version | head -n 1)"
echo "== $(nproc) cores, $(awk '/MemTotal/ {print int($2 / 1024) " MiB"}' /proc/meminfo), data in $DATA ($(df -T "$DATA" | awk 'NR == 2 {print $2}'))"

[ "$(stat -c %s "$IN" 2>/dev/null || echo 0)" -eq "$SIZE" ] || "$BUILD/bench/make_wrapped_text" "$SIZE" "$IN"

echo "== JoinLines in memory, and ConvertTextFile with 128-byte blocks beside plain 128-byte writes"
LINEJOIN_BENCH_DIR=$DATA "$BUILD/bench/join_lines_bench" --benchmark_counters_tabular=true

echo "== The automatic mode in memory: Unwrap, the analysis alone, the Unwrapper alone"
"$BUILD/bench/unwrap_bench" --benchmark_counters_tabular=true

# seconds COMMAND...: wall time of one run, in seconds.
seconds() {
  local start end
  start=$(date +%s.%N)
  "$@"
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}

median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

echo "== whole process on $SIZE bytes, $RUNS paired runs after one warm-up (median)"
sh -c "cat '$IN' > '$DATA/out.cat'"
"$CLI" --fixed "$IN" "$DATA/out.cli"
"$CLI" --auto "$IN" "$DATA/out.auto"
: >"$DATA/times"
for _ in $(seq "$RUNS"); do
  copy=$(seconds sh -c "cat '$IN' > '$DATA/out.cat'")
  blocks=$(seconds dd if="$IN" of="$DATA/out.dd" bs=64K status=none)
  join=$(seconds "$CLI" --fixed "$IN" "$DATA/out.cli")
  auto=$(seconds "$CLI" --auto "$IN" "$DATA/out.auto")
  alone=$(seconds "$CLI" --auto -j 1 "$IN" "$DATA/out.auto")
  echo "$copy $blocks $join $auto $alone" >>"$DATA/times"
done
column_median() { awk -v c="$2" '{print $c}' "$1" | median; }
ratio_median() { awk -v a="$2" -v b="$3" '{print $a / $b}' "$1" | median; }
printf 'cat IN > OUT                      %.3f s\n' "$(column_median "$DATA/times" 1)"
printf 'dd bs=64K (read + write)          %.3f s\n' "$(column_median "$DATA/times" 2)"
printf 'linejoin-cli --fixed IN OUT       %.3f s   %d output bytes\n' "$(column_median "$DATA/times" 3)" "$(stat -c %s "$DATA/out.cli")"
printf 'linejoin-cli --auto IN OUT        %.3f s   %d output bytes\n' "$(column_median "$DATA/times" 4)" "$(stat -c %s "$DATA/out.auto")"
printf 'linejoin-cli --auto -j 1 IN OUT   %.3f s   (one thread)\n' "$(column_median "$DATA/times" 5)"
printf 'median of paired ratios:          fixed %.2f x cat, %.2f x dd; automatic %.2f x cat, %.2f x fixed (one thread %.2f x fixed)\n' \
  "$(ratio_median "$DATA/times" 3 1)" "$(ratio_median "$DATA/times" 3 2)" \
  "$(ratio_median "$DATA/times" 4 1)" "$(ratio_median "$DATA/times" 4 3)" "$(ratio_median "$DATA/times" 5 3)"

# peak LABEL COMMAND...: the maximum resident set of one run.
peak() {
  local label=$1 kib
  shift
  kib=$(/usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1)
  printf 'peak memory (max RSS) %-28s %6d KiB\n' "$label" "$kib"
}
peak "linejoin-cli --fixed IN OUT" "$CLI" --fixed "$IN" "$DATA/out.cli"
peak "linejoin-cli --auto IN OUT" "$CLI" --auto "$IN" "$DATA/out.auto"
peak "linejoin-cli --auto - OUT <pipe" sh -c "cat '$IN' | '$CLI' --auto - '$DATA/out.auto'"
peak "linejoin-cli --auto -j 1 IN OUT" "$CLI" --auto -j 1 "$IN" "$DATA/out.auto"
# Lines far longer than a wrapped text's: the parts and what is held grow with them.
for width in 133120 1228800; do
  # head ends the pipe early, which pipefail would take for a failure: the source runs apart.
  head -c 100M < <(yes 'the keeper lit the lamp. ' | tr -d '\n') | fold -w "$width" >"$DATA/long-lines.txt"
  peak "linejoin-cli --auto, lines of $((width / 1024)) KiB" "$CLI" --auto "$DATA/long-lines.txt" "$DATA/out.auto"
done
rm -f "$DATA/long-lines.txt"
truncate -s 3G "$DATA/sparse-3g.txt"
peak "linejoin-cli --fixed SPARSE-3GiB /dev/null" "$CLI" --fixed "$DATA/sparse-3g.txt" /dev/null
rm -f "$DATA/sparse-3g.txt"

# The same on a document: a manual dumped to text, with code, lists and tables between its
# paragraphs, where the automatic mode has more to tell apart than in prose.
readonly DOC=$DATA/document-512m.txt
[ "$(stat -c %s "$DOC" 2>/dev/null || echo 0)" -eq "$SIZE" ] || "$BUILD/bench/make_wrapped_text" "$SIZE" "$DOC" document
echo "== whole process on the $SIZE-byte document, $RUNS paired runs after one warm-up (median)"
sh -c "cat '$DOC' > '$DATA/out.cat'"
"$CLI" --fixed "$DOC" "$DATA/out.cli"
"$CLI" --auto "$DOC" "$DATA/out.auto"
: >"$DATA/times"
for _ in $(seq "$RUNS"); do
  copy=$(seconds sh -c "cat '$DOC' > '$DATA/out.cat'")
  join=$(seconds "$CLI" --fixed "$DOC" "$DATA/out.cli")
  auto=$(seconds "$CLI" --auto "$DOC" "$DATA/out.auto")
  echo "$copy $join $auto" >>"$DATA/times"
done
printf 'cat DOC > OUT                     %.3f s\n' "$(column_median "$DATA/times" 1)"
printf 'linejoin-cli --fixed DOC OUT      %.3f s   %d output bytes\n' "$(column_median "$DATA/times" 2)" "$(stat -c %s "$DATA/out.cli")"
printf 'linejoin-cli --auto DOC OUT       %.3f s   %d output bytes\n' "$(column_median "$DATA/times" 3)" "$(stat -c %s "$DATA/out.auto")"
printf 'median of paired ratios:          fixed %.2f x cat; automatic %.2f x cat, %.2f x fixed\n' \
  "$(ratio_median "$DATA/times" 2 1)" "$(ratio_median "$DATA/times" 3 1)" "$(ratio_median "$DATA/times" 3 2)"
peak "linejoin-cli --auto DOC OUT" "$CLI" --auto "$DOC" "$DATA/out.auto"
rm -f "$DATA/out.cat" "$DATA/out.dd" "$DATA/out.cli" "$DATA/out.auto" "$DATA/times"
