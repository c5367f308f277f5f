#!/usr/bin/env bash
# Times many files in one run against a shell loop of single runs: bench/batch.sh BUILD_DIR.
# Both convert the same 2,000 texts of 256 KiB (LINEJOIN_BATCH_FILES, LINEJOIN_BATCH_KIB) into
# fresh folders; the outputs are compared, then timed in LINEJOIN_BENCH_RUNS paired runs (default
# 5) after one warm-up. Then the batch's time and peak memory at -j up to 1024, in place, and
# with no thread to be had. LINEJOIN_BENCH_DIR picks the folder for the files (default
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

# peak MODE... -j JOBS: wall time and maximum resident set (GNU time) of one batch into a fresh
# folder, as "1.234 s  12,345 KiB".
peak() {
  fresh out-batch
  sync
  /usr/bin/time -f '%e %M' -o "$DATA/peak" "$CLI" -o "$DATA/out-batch" "$@" "$DATA"/in/*.txt
  awk '{printf "%.3f s %6d KiB", $1, $2}' "$DATA/peak"
}

echo "== memory of a batch: the maximum resident set whatever -j (open files allowed: $(ulimit -n))"
for mode in fixed auto; do
  flags=()
  [ "$mode" = fixed ] || flags=(--auto)
  for jobs in "$(nproc)" 16 100 400 1024; do
    printf -- '%-6s -j %-4s %s\n' "$mode" "$jobs" "$(peak "${flags[@]}" -j "$jobs")"
  done
done

# In place: the same on a copy of the first 500 texts, each replaced through a temporary file.
rm -rf "$DATA/in-place" && mkdir "$DATA/in-place"
cp "$DATA"/in/t00[0-4]*.txt "$DATA/in-place/"
for jobs in "$(nproc)" 1024; do
  sync
  /usr/bin/time -f '%e %M' -o "$DATA/peak" "$CLI" -j "$jobs" -i "$DATA"/in-place/*.txt
  printf -- '-i     -j %-4s %s\n' "$jobs" "$(awk '{printf "%.3f s %6d KiB", $1, $2}' "$DATA/peak")"
done

# No thread to be had (a limit of processes reached: ulimit -u 1, as an unprivileged user where
# this is root, whom the limit does not hold): the whole batch runs on the main thread.
# shellcheck disable=SC2016 # $0 and $@ belong to the inner shell
if [ "$(id -u)" -ne 0 ]; then
  as_limited=(bash -c 'ulimit -u 1 && exec "$0" "$@"')
elif command -v setpriv >/dev/null; then
  as_limited=(setpriv --reuid=nobody --regid=nogroup --clear-groups bash -c 'ulimit -u 1 && exec "$0" "$@"')
else
  as_limited=()
fi
if [ ${#as_limited[@]} -gt 0 ]; then
  fresh out-batch
  chmod 0777 "$DATA/out-batch"
  sync
  /usr/bin/time -f '%e %M' -o "$DATA/peak" "${as_limited[@]}" "$CLI" -o "$DATA/out-batch" \
    "$DATA"/in/*.txt
  printf 'no thread to be had (ulimit -u 1), default -j: %s\n' \
    "$(awk '{printf "%.3f s %6d KiB", $1, $2}' "$DATA/peak")"
  diff -r "$DATA/out-batch" "$DATA/out-loop" >/dev/null || {
    echo "the batch without threads wrote other outputs" >&2
    exit 1
  }
fi
rm -rf "$DATA/out-batch" "$DATA/out-loop" "$DATA/times" "$DATA/in-place" "$DATA/peak"
