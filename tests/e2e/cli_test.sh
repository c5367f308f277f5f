#!/usr/bin/env bash
# End-to-end checks of the built linejoin-cli on real files: cli_test.sh PROGRAM CASE.
# Exits 0 when the case holds, 1 when it does not, 77 when this machine cannot provoke it.
set -uo pipefail
readonly PROGRAM=$1 CASE=$2
WORK=$(mktemp -d)
readonly WORK
trap 'chattr -i "$WORK"/* 2>/dev/null; rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1

LONG=$(printf 'w%.0s' {1..65})
readonly WRAPPED="$LONG"$'\r\n'"tail."$'\r\n'"  Next"$'\r\n'
readonly JOINED="$LONG tail."$'\r\n'"  Next"

fail() {
  echo "FAIL: $*"
  exit 1
}

# expect_failure STATUS MESSAGE ARGS...: runs the program, checks exit status and standard error.
expect_failure() {
  local status=$1 message=$2
  shift 2
  "$PROGRAM" "$@" >stdout.txt 2>stderr.txt
  local got=$?
  [ "$got" -eq "$status" ] || fail "exit status $got, not $status, for: $*"
  [ "$(cat stderr.txt)" = "linejoin-cli: $message" ] || fail "stderr was: $(cat stderr.txt)"
}

# same_bytes FILE TEXT: the file holds exactly TEXT.
same_bytes() {
  cmp -s "$1" <(printf '%s' "$2") || fail "$1 holds $(od -c "$1" | head -5)"
}

printf '%s' "$WRAPPED" >in.txt

case "$CASE" in
  file_to_file)
    "$PROGRAM" in.txt out.txt || fail "exit $?"
    same_bytes out.txt "$JOINED"
    ;;
  stdin_to_file)
    "$PROGRAM" - out.txt <in.txt || fail "exit $?"
    same_bytes out.txt "$JOINED"
    ;;
  pipe_to_pipe)
    cat in.txt | "$PROGRAM" - | cat >out.txt || fail "exit $?"
    same_bytes out.txt "$JOINED"
    "$PROGRAM" in.txt - >out2.txt || fail "exit $?"
    same_bytes out2.txt "$JOINED"
    ;;
  stdin_part_read)
    # A caller that has read the first line hands over the rest of the file.
    { head -c 67 >/dev/null; "$PROGRAM" - out.txt; } <in.txt || fail "exit $?"
    same_bytes out.txt "tail."$'\r\n'"  Next"
    ;;
  stdin_non_blocking)
    # The writer of a non-blocking pipe is slower than the reader: the reader must wait.
    { sleep 0.3; printf '%s' "$WRAPPED"; } | python3 -c '
import fcntl, os, subprocess, sys
flags = fcntl.fcntl(0, fcntl.F_GETFL)
fcntl.fcntl(0, fcntl.F_SETFL, flags | os.O_NONBLOCK)
sys.exit(subprocess.call([sys.argv[1], "-", "out.txt"]))' "$PROGRAM" || fail "exit $?"
    same_bytes out.txt "$JOINED"
    ;;
  shared_devices)
    # Devices are shared by everyone: a lock another process holds on one is no reason to fail.
    flock -x /dev/null "$PROGRAM" in.txt /dev/null || fail "writing /dev/null under a lock: exit $?"
    flock -x /dev/null "$PROGRAM" /dev/null out.txt || fail "reading /dev/null under a lock: exit $?"
    ;;
  help_unwritable)
    "$PROGRAM" --help >/dev/full 2>stderr.txt
    [ $? -eq 1 ] || fail "exit status"
    grep -q '^linejoin-cli: write error' stderr.txt || fail "stderr was: $(cat stderr.txt)"
    ;;
  same_file)
    "$PROGRAM" in.txt in.txt || fail "exit $?"
    same_bytes in.txt "$JOINED"
    ;;
  empty_input)
    : >empty.txt
    echo old >out.txt
    "$PROGRAM" empty.txt out.txt || fail "exit $?"
    [ -f out.txt ] && [ ! -s out.txt ] || fail "out.txt is not an empty file"
    ;;
  missing_input)
    expect_failure 1 "Cannot open file no such.txt." "no such.txt" out.txt
    [ ! -e out.txt ] || fail "an output was created"
    ;;
  folder_as_input)
    mkdir folder
    expect_failure 1 "Cannot open file folder." folder out.txt
    [ ! -e out.txt ] || fail "an output was created"
    ;;
  folder_as_output)
    mkdir folder
    expect_failure 1 "File access denied." in.txt folder
    ;;
  missing_folder)
    expect_failure 1 "Invalid filename." in.txt missing/out.txt
    [ ! -e missing ] || fail "the folder was created"
    ;;
  device_full)
    expect_failure 1 "I/O error 112." in.txt /dev/full
    ;;
  sparse_2gib_input)
    # A sparse file costs no disk, yet is too large for the input buffer.
    truncate -s 2G huge.txt
    expect_failure 1 "Out of memory while expanding memory stream." huge.txt out.txt
    [ ! -e out.txt ] || fail "an output was created"
    ;;
  standard_output_closed)
    "$PROGRAM" in.txt >&- 2>stderr.txt
    [ $? -eq 1 ] || fail "exit status"
    [ "$(cat stderr.txt)" = "linejoin-cli: I/O error 105." ] || fail "stderr was: $(cat stderr.txt)"
    ;;
  output_locked)
    # Another run holds the output (flock(1) takes the same lock the program does).
    echo "being written" >out.txt
    flock -x out.txt "$PROGRAM" in.txt out.txt 2>stderr.txt
    [ $? -eq 1 ] || fail "exit status"
    [ "$(cat stderr.txt)" = "linejoin-cli: I/O error 32." ] || fail "stderr was: $(cat stderr.txt)"
    [ "$(cat out.txt)" = "being written" ] || fail "the locked file was changed"
    ;;
  output_denied)
    echo keep >out.txt
    if [ "$(id -u)" -ne 0 ]; then
      chmod 0444 out.txt
      expect_failure 1 "File access denied." in.txt out.txt
    elif chattr +i out.txt 2>/dev/null; then
      # Root writes read-only files; an immutable one stops root too.
      expect_failure 1 "File access denied." in.txt out.txt
      chattr -i out.txt
    else
      echo "SKIP: root on a file system without immutable files cannot provoke 'denied'"
      exit 77
    fi
    [ "$(cat out.txt)" = keep ] || fail "the denied file was changed"
    ;;
  output_denied_unprivileged)
    if [ "$(id -u)" -ne 0 ] || ! command -v setpriv >/dev/null; then
      echo "SKIP: needs root to switch to an unprivileged user"
      exit 77
    fi
    chmod 0755 "$WORK"
    echo keep >out.txt
    chmod 0644 out.txt in.txt
    setpriv --reuid=nobody --regid=nogroup --clear-groups "$PROGRAM" in.txt out.txt 2>stderr.txt
    [ $? -eq 1 ] || fail "exit status"
    [ "$(cat stderr.txt)" = "linejoin-cli: File access denied." ] || fail "stderr was: $(cat stderr.txt)"
    [ "$(cat out.txt)" = keep ] || fail "the denied file was changed"
    ;;
  usage)
    "$PROGRAM" >/dev/null 2>&1
    [ $? -eq 2 ] || fail "no operands: not exit 2"
    "$PROGRAM" a b c >/dev/null 2>&1
    [ $? -eq 2 ] || fail "three operands: not exit 2"
    "$PROGRAM" --frobnicate in.txt >/dev/null 2>stderr.txt
    [ $? -eq 2 ] || fail "unknown option: not exit 2"
    grep -q '^Usage: linejoin-cli' stderr.txt || fail "no usage on stderr"
    "$PROGRAM" -h >stdout.txt || fail "-h failed"
    grep -q '^Usage: linejoin-cli' stdout.txt || fail "no usage from -h"
    "$PROGRAM" --help >stdout.txt || fail "--help failed"
    grep -q '^Usage: linejoin-cli' stdout.txt || fail "no usage from --help"
    "$PROGRAM" --version | grep -q '^linejoin-cli [0-9]' || fail "--version"
    "$PROGRAM" -- in.txt out.txt || fail "-- before operands"
    same_bytes out.txt "$JOINED"
    ;;
  *)
    fail "unknown case $CASE"
    ;;
esac
echo "ok: $CASE"
