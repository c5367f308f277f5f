#!/usr/bin/env bash
# The automatic mode as a whole process against a copy, in paired runs:
# bench/auto_process.sh CLI IN [RUNS]. Each run times `cat IN > OUT`, then `CLI IN OUT` on one
# thread (`-j 1`), on two cores (`taskset -c 0,1`) and on all cores, and prints the medians of
# the wall times, of the processor times (user and system) and of each run's ratio to its `cat`.
# Put IN on tmpfs (/dev/shm) to leave the disk out.
set -euo pipefail
readonly CLI=${1:?usage: bench/auto_process.sh CLI IN [RUNS]}
readonly IN=${2:?usage: bench/auto_process.sh CLI IN [RUNS]}
readonly RUNS=${3:-9}
OUT_DIR=$(mktemp -d "$(dirname "$IN")/auto-process.XXXXXX")
readonly OUT_DIR
trap 'rm -rf "$OUT_DIR"' EXIT
readonly OUT=$OUT_DIR/out.txt

# timed COMMAND...: "wall cpu" of one run, in seconds.
timed() {
  /usr/bin/time -f '%e %U %S' -o "$OUT_DIR/time" "$@" >/dev/null
  awk '{printf "%s %.3f\n", $1, $2 + $3}' "$OUT_DIR/time"
}

median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

"$CLI" "$IN" "$OUT"  # warm-up: the input in the page cache, the output's pages once made
: >"$OUT_DIR/times"
for _ in $(seq "$RUNS"); do
  copy=$(timed sh -c "cat '$IN' > '$OUT'")
  one=$(timed "$CLI" -j 1 "$IN" "$OUT")
  two=$(timed taskset -c 0,1 "$CLI" "$IN" "$OUT")
  all=$(timed "$CLI" "$IN" "$OUT")
  echo "$copy $one $two $all" >>"$OUT_DIR/times"
done
column() { awk -v c="$1" '{print $c}' "$OUT_DIR/times" | median; }
ratio() { awk -v a="$1" -v b="$2" '{print $a / $b}' "$OUT_DIR/times" | median; }
printf '%-28s %8s %8s %10s %10s\n' "" "wall s" "cpu s" "wall/cat" "cpu/cat"
printf '%-28s %8.3f %8.3f\n' "cat IN > OUT" "$(column 1)" "$(column 2)"
printf '%-28s %8.3f %8.3f %10.2f %10.2f\n' "-j 1" "$(column 3)" "$(column 4)" "$(ratio 3 1)" "$(ratio 4 2)"
printf '%-28s %8.3f %8.3f %10.2f %10.2f\n' "taskset -c 0,1" "$(column 5)" "$(column 6)" "$(ratio 5 1)" "$(ratio 6 2)"
printf '%-28s %8.3f %8.3f %10.2f %10.2f\n' "all cores" "$(column 7)" "$(column 8)" "$(ratio 7 1)" "$(ratio 8 2)"
