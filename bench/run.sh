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
"$CLI" "$IN" "$DATA/out.cli"
: >"$DATA/times"
for _ in $(seq "$RUNS"); do
  copy=$(seconds sh -c "cat '$IN' > '$DATA/out.cat'")
  blocks=$(seconds dd if="$IN" of="$DATA/out.dd" bs=64K status=none)
  join=$(seconds "$CLI" "$IN" "$DATA/out.cli")
  echo "$copy $blocks $join" >>"$DATA/times"
done
cat_median=$(awk '{print $1}' "$DATA/times" | median)
dd_median=$(awk '{print $2}' "$DATA/times" | median)
cli_median=$(awk '{print $3}' "$DATA/times" | median)
ratio_cat=$(awk '{print $3 / $1}' "$DATA/times" | median)
ratio_dd=$(awk '{print $3 / $2}' "$DATA/times" | median)
printf 'cat IN > OUT              %.3f s\n' "$cat_median"
printf 'dd bs=64K (read + write)  %.3f s\n' "$dd_median"
printf 'linejoin-cli IN OUT       %.3f s   %d output bytes\n' "$cli_median" "$(stat -c %s "$DATA/out.cli")"
printf 'median of paired ratios:  %.2f x cat, %.2f x dd\n' "$ratio_cat" "$ratio_dd"

peak_kib=$(/usr/bin/time -f %M "$CLI" "$IN" "$DATA/out.cli" 2>&1 >/dev/null)
printf 'peak memory (max RSS)     %d KiB = input + %.1f MiB\n' "$peak_kib" "$(echo "($peak_kib * 1024 - $SIZE) / 1048576" | bc -l)"
rm -f "$DATA/out.cat" "$DATA/out.dd" "$DATA/out.cli" "$DATA/times" "$IN.out"
