#!/usr/bin/env bash
# Times many files in one run against a shell loop of single runs: bench/batch.sh BUILD_DIR.
# Both convert the same 2,000 texts of 256 KiB (LINEJOIN_BATCH_FILES, LINEJOIN_BATCH_KIB) into
# fresh folders; the outputs are compared, then timed in LINEJOIN_BENCH_RUNS paired runs (default
# 5) after one warm-up. LINEJOIN_BENCH_DIR picks the folder for the files (default
# BUILD_DIR/bench-data).
set -euo pipefail
readonly BUILD=${1:?usage: bench/batch.sh BUILD_DIR}
readonly DATA=${LINEJOIN_BENCH_DIR:-$BUILD/bench-data}/batch
readonly RUNS=${LINEJOIN_BENCH_RUNS:-5}
readonly FILES=${LINEJOIN_BATCH_FILES:-2000}
readonly KIB=${LINEJOIN_BATCH_KIB:-256}
CLI=$(realpath "$BUILD/cli/linejoin-cli")
readonly CLI

mkdir -p "$DATA"
echo "== commit $(git rev-parse --short HEAD 2>/dev/null || echo unknown), $(nproc) cores, data in $DATA ($(df -T "$DATA" | awk 'NR == 2 {print $2}'))"

# The texts: one wrapped text cut into pieces, so every file is different.
if [ "$(find "$DATA/in" -type f 2>/dev/null | wc -l)" -ne "$FILES" ]; then
  rm -rf "$DATA"
  mkdir -p "$DATA/in"
  "$BUILD/bench/make_wrapped_text" $((FILES * KIB * 1024)) "$DATA/whole.txt"
  split -b "${KIB}K" -a 5 -d --additional-suffix=.txt "$DATA/whole.txt" "$DATA/in/t"
  rm "$DATA/whole.txt"
fi

# seconds COMMAND...: wall time of one run, in seconds, from a state with no dirty pages left by
# the run before (so neither side pays for the other's writeback).
seconds() {
  local start end
  sync
  start=$(date +%s.%N)
  "$@"
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l
}

median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# fresh NAME: an empty output folder, made before the clock starts.
fresh() { rm -rf "${DATA:?}/$1" && mkdir "$DATA/$1"; }

batch() { "$CLI" --fixed -o "$DATA/out-batch" "$@" "$DATA"/in/*.txt; }

loop() {
  local f
  for f in "$DATA"/in/*.txt; do
    "$CLI" --fixed "$f" "$DATA/out-loop/${f##*/}"
  done
}


fresh out-batch && batch
fresh out-loop && loop
diff -r "$DATA/out-batch" "$DATA/out-loop" >/dev/null || {
  echo "the batch run and the loop wrote different outputs" >&2
  exit 1
}
echo "== $FILES files of $KIB KiB, $RUNS paired runs after one warm-up (median)"
: >"$DATA/times"
for _ in $(seq "$RUNS"); do
  fresh out-loop && loop_time=$(seconds loop)
  fresh out-batch && batch_time=$(seconds batch)
  echo "$loop_time $batch_time" >>"$DATA/times"
done
loop_median=$(awk '{print $1}' "$DATA/times" | median)
batch_median=$(awk '{print $2}' "$DATA/times" | median)
speedup=$(awk '{print $1 / $2}' "$DATA/times" | median)
printf 'shell loop of single runs           %.3f s\n' "$loop_median"
printf 'linejoin-cli --fixed -o DIR FILE... %.3f s   (%d outputs, %d bytes)\n' "$batch_median" \
  "$(find "$DATA/out-batch" -type f | wc -l)" "$(du -sb "$DATA/out-batch" | cut -f1)"
printf 'median of paired speed-ups:         %.1f x\n' "$speedup"
for jobs in 1 2 4 8; do
  fresh out-batch
  printf -- '-j %d                                %.3f s\n' "$jobs" "$(seconds batch -j "$jobs")"
done
rm -rf "$DATA/out-batch" "$DATA/out-loop" "$DATA/times"
