# Sourced by the package try-outs: each step is run and reported, and `failures` counts those that
# failed, so that one run shows every fault rather than the first.
failures=0
check() {  # check DESCRIPTION COMMAND...: runs COMMAND and reports it as passed or failed.
  description=$1
  shift
  if "$@"; then
    echo "ok: $description"
  else
    echo "FAILED: $description" >&2
    failures=$((failures + 1))
  fi
}
