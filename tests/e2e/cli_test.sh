#!/usr/bin/env bash
# End-to-end checks of the built linejoin-cli on real files: cli_test.sh PROGRAM CASE.
# Exits 0 when the case holds, 1 when it does not, 77 when this machine cannot provoke it.
set -uo pipefail
shopt -s extglob
readonly PROGRAM=$1 CASE=$2
# The tables of cases the library's tests share with these.
CASES=$(cd "$(dirname "$0")/../cases" && pwd) || exit 1
readonly CASES
WORK=$(mktemp -d)
readonly WORK
trap 'chattr -i "$WORK"/* 2>/dev/null; umount "$WORK/small" 2>/dev/null; rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1

# A text for the window's fixed rule (--fixed), and what that rule makes of it.
LONG=$(printf 'w%.0s' {1..65})
readonly WRAPPED="$LONG"$'\r\n'"tail."$'\r\n'"  Next"$'\r\n'
readonly JOINED="$LONG tail."$'\r\n'"  Next"
# Prose wrapped at 40 with LF line breaks and blank lines between paragraphs, as most wrapped
# texts are, and the paragraphs the default, automatic mode gives back.
readonly PROSE='The lighthouse keeper climbed the stairs
each evening before the sun went down,
counting the steps as his father had
counted them, and lit the lamp.

Nobody had told him that the new harbour
had a light of its own now, bright and
electric, and that no captain needed his
lamp any more.

He would not have listened.
'
readonly PARAGRAPHS='The lighthouse keeper climbed the stairs each evening before the sun went down, counting the steps as his father had counted them, and lit the lamp.

Nobody had told him that the new harbour had a light of its own now, bright and electric, and that no captain needed his lamp any more.

He would not have listened.
'
readonly TRY="Try 'linejoin-cli --help' for more information."

fail() {
  echo "FAIL: $*"
  exit 1
}

# expect_usage_error MESSAGE ARGS...: the program exits 2, writes nothing, and says on standard
# error what is wrong and where to read more, in two lines, as GNU tools do.
expect_usage_error() {
  local message=$1
  shift
  "$PROGRAM" "$@" >stdout.txt 2>stderr.txt </dev/null
  local got=$?
  [ "$got" -eq 2 ] || fail "exit status $got, not 2, for: $*"
  [ "$(cat stderr.txt)" = "linejoin-cli: $message"$'\n'"$TRY" ] ||
    fail "$*: stderr was: $(cat stderr.txt)"
  [ ! -s stdout.txt ] && [ ! -e out.txt ] || fail "$*: something was written"
}

# expect_failure STATUS MESSAGE REASON ARGS...: runs the program, checks the exit status and that
# standard error is the one line "linejoin-cli: MESSAGE." or, where the core gives the system's
# reason, "linejoin-cli: MESSAGE (REASON)."; a REASON of '*' takes any reason.
expect_failure() {
  local status=$1 message=$2 reason=$3
  shift 3
  "$PROGRAM" "$@" >stdout.txt 2>stderr.txt
  local got=$?
  [ "$got" -eq "$status" ] || fail "exit status $got, not $status, for: $*"
  # shellcheck disable=SC2254 # an unquoted REASON matches as a pattern, so '*' takes any
  case "$(cat stderr.txt)" in
    "linejoin-cli: $message." | "linejoin-cli: $message ("$reason").") ;;
    *) fail "stderr was: $(cat stderr.txt)" ;;
  esac
}

# same_bytes FILE TEXT: the file holds exactly TEXT.
same_bytes() {
  cmp -s "$1" <(printf '%s' "$2") || fail "$1 holds $(od -c "$1" | head -5)"
}

# on_terminal ARGS...: runs the program with standard error on a pseudo-terminal and writes
# what the terminal received to screen.txt, as a Python bytes literal.
on_terminal() {
  python3 - "$PROGRAM" "$@" >screen.txt <<'PY'
import os, pty, subprocess, sys
master, slave = pty.openpty()
child = subprocess.Popen(sys.argv[1:], stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                         stderr=slave)
os.close(slave)
screen = b""
while True:
    try:
        data = os.read(master, 4096)
    except OSError:  # the terminal is gone once the program has ended
        break
    if not data:
        break
    screen += data
sys.stdout.write(repr(screen) + "\n")
sys.exit(child.wait())
PY
}

# only_names FOLDER NAME...: the folder holds exactly these names (no temporary file is left).
only_names() {
  local folder=$1
  shift
  local got want
  got=$(ls -A "$folder" | sort | tr '\n' ' ')
  want=$(printf '%s\n' "$@" | sort | tr '\n' ' ')
  [ "$got" = "$want" ] || fail "$folder holds: $got"
}

# make_book FILE MIB: a wrapped text of about MIB MiB whose every break joins.
make_book() {
  yes "$LONG"$'\r' | head -c "$(($2 << 20))" >"$1"
}

# wait_for_temporary FOLDER: waits (up to 10 s) until a run's temporary file shows in FOLDER.
wait_for_temporary() {
  local i
  for i in $(seq 1000); do
    compgen -G "$1/.*.linejoin-tmp-*" >/dev/null && return 0
    sleep 0.01
  done
  fail "no temporary file appeared"
}

# explain_two_parts: converts parts.txt with --explain (standard error to stderr.txt) and checks
# that it names two parts, the second at 79 columns where first.txt and a heading after it end;
# sets `line` and `byte` to where that part begins.
explain_two_parts() {
  line=$(($(wc -l <first.txt) + 2)) byte=$(($(wc -c <first.txt) + 1))
  "$PROGRAM" --explain parts.txt out.txt 2>stderr.txt || fail "exit $?"
  grep -q '^linejoin-cli: parts.txt: width 5[89] characters, .*; 2 parts wrapped differently; ' \
    stderr.txt || fail "--explain said: $(cat stderr.txt)"
  grep -qx "linejoin-cli: parts.txt: part 2 from line $line (byte $byte): width 79 characters, .*" \
    stderr.txt || fail "part 2 from line $line: $(cat stderr.txt)"
  [ "$(wc -l <stderr.txt)" -eq 3 ] || fail "--explain said: $(cat stderr.txt)"
}

# mid_run COUNT ACTION COMMAND...: runs COMMAND (standard output to run.out, standard error to
# run.err), stops it once COUNT of its temporary files are there at once (in the current folder
# and the folders in it), runs the shell command ACTION while it is stopped ($RUN is its process
# id), lets it go on, and exits with its status (128 + N when signal N ended it): what ACTION does
# happens mid-run, every time. Exits 3 when the run ended before, 4 after 60 s without.
mid_run() {
  python3 - "$@" <<'PY'
import glob, os, signal, subprocess, sys, time
count, action, command = int(sys.argv[1]), sys.argv[2], sys.argv[3:]
start = time.monotonic()
run = subprocess.Popen(command, stdout=open("run.out", "wb"), stderr=open("run.err", "wb"))
def temporaries():
    return len(glob.glob(".*.linejoin-tmp-*") + glob.glob("*/.*.linejoin-tmp-*"))
while True:
    if temporaries() >= count:
        os.kill(run.pid, signal.SIGSTOP)
        _, status = os.waitpid(run.pid, os.WUNTRACED)
        if not os.WIFSTOPPED(status):
            sys.exit(3)
        if temporaries() >= count:  # they go only at the end of a file, never while stopped
            break
        os.kill(run.pid, signal.SIGCONT)
    if run.poll() is not None:
        sys.exit(3)
    if time.monotonic() - start > 60:
        run.kill()
        run.wait()
        sys.exit(4)
    time.sleep(0.0005)
subprocess.run(action, shell=True, env=dict(os.environ, RUN=str(run.pid)))
os.kill(run.pid, signal.SIGCONT)
status = run.wait()
sys.exit(128 - status if status < 0 else status)
PY
}

# as_user_without_privileges COMMAND...: runs COMMAND as the unprivileged user nobody when this is
# root, else as this user; exits 77 (skipped) when root cannot switch here.
as_user_without_privileges() {
  if [ "$(id -u)" -ne 0 ]; then
    "$@"
  elif ! command -v setpriv >/dev/null; then
    echo "SKIP: root needs setpriv to become an unprivileged user"
    exit 77
  elif ! setpriv --reuid=nobody --regid=nogroup --clear-groups test -x "$PROGRAM"; then
    echo "SKIP: the unprivileged user cannot reach $PROGRAM"
    exit 77
  else
    setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"
  fi
}

# no_temporary_files: no run left a temporary file anywhere under the current folder.
no_temporary_files() {
  local left
  left=$(find . -name '.*.linejoin-tmp-*' | head -3)
  [ -z "$left" ] || fail "temporary files were left: $left"
}

# make_shelves COUNT FILE: COUNT folders shelf1 to shelfCOUNT, each with a copy of FILE as
# book.txt (a folder each: files made in one folder wait for each other).
make_shelves() {
  eval "mkdir -p shelf{1..$1} && tee shelf{1..$1}/book.txt <\"\$2\" >/dev/null"
}

# whole_shelves ORIGINAL CONVERTED: every shelf's book is the original or its converted text.
whole_shelves() {
  local sums
  sums=$(md5sum "$1" "$2" | cut -d' ' -f1 | tr '\n' ' ')
  md5sum shelf*/book.txt | awk -v sums="$sums" 'index(sums, $1) == 0 {print $2; bad = 1} END {exit bad}' ||
    fail "books neither original nor converted"
}

printf '%s' "$WRAPPED" >in.txt

case "$CASE" in
  default_is_automatic)
    # Without an option the text is read first and its paragraphs come back; the window's rule
    # joins nothing in an LF text, and only --fixed asks for it.
    printf '%s' "$PROSE" >prose.txt
    "$PROGRAM" prose.txt out.txt || fail "exit $?"
    same_bytes out.txt "$PARAGRAPHS"
    "$PROGRAM" --auto prose.txt auto.txt || fail "--auto: exit $?"
    same_bytes auto.txt "$PARAGRAPHS"
    "$PROGRAM" -a prose.txt auto.txt || fail "-a: exit $?"
    same_bytes auto.txt "$PARAGRAPHS"
    "$PROGRAM" --fixed prose.txt fixed.txt || fail "--fixed: exit $?"
    same_bytes fixed.txt "$PROSE"
    "$PROGRAM" --fixed in.txt fixed.txt || fail "--fixed: exit $?"
    same_bytes fixed.txt "$JOINED"
    ;;
  filter)
    # With no INPUT, standard input to standard output, as cat and fmt do.
    printf '%s' "$PROSE" >prose.txt
    "$PROGRAM" <prose.txt >out.txt || fail "exit $?"
    same_bytes out.txt "$PARAGRAPHS"
    printf '%s' "$PROSE" | "$PROGRAM" -w 40 --explain 2>stderr.txt | cat >out.txt || fail "exit $?"
    same_bytes out.txt "$PARAGRAPHS"
    grep -qx 'linejoin-cli: standard input: width 40 characters, layout blank, .*' stderr.txt ||
      fail "--explain said: $(cat stderr.txt)"
    "$PROGRAM" --fixed <in.txt >out.txt || fail "--fixed: exit $?"
    same_bytes out.txt "$JOINED"
    "$PROGRAM" </dev/null >out.txt || fail "empty input: exit $?"
    [ ! -s out.txt ] || fail "an empty input gave: $(cat out.txt)"
    ;;
  file_to_file)
    "$PROGRAM" --fixed in.txt out.txt || fail "exit $?"
    same_bytes out.txt "$JOINED"
    ;;
  stdin_to_file)
    "$PROGRAM" --fixed - out.txt <in.txt || fail "exit $?"
    same_bytes out.txt "$JOINED"
    ;;
  pipe_to_pipe)
    cat in.txt | "$PROGRAM" --fixed - | cat >out.txt || fail "exit $?"
    same_bytes out.txt "$JOINED"
    "$PROGRAM" --fixed in.txt - >out2.txt || fail "exit $?"
    same_bytes out2.txt "$JOINED"
    ;;
  stdin_part_read)
    # A caller that has read the first line hands over the rest of the file.
    { head -c 67 >/dev/null; "$PROGRAM" --fixed - out.txt; } <in.txt || fail "exit $?"
    same_bytes out.txt "tail."$'\r\n'"  Next"
    ;;
  stdin_non_blocking)
    # The writer of a non-blocking pipe is slower than the reader: the reader must wait.
    { sleep 0.3; printf '%s' "$WRAPPED"; } | python3 -c '
import fcntl, os, subprocess, sys
flags = fcntl.fcntl(0, fcntl.F_GETFL)
fcntl.fcntl(0, fcntl.F_SETFL, flags | os.O_NONBLOCK)
sys.exit(subprocess.call([sys.argv[1], "--fixed", "-", "out.txt"]))' "$PROGRAM" || fail "exit $?"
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
    "$PROGRAM" --fixed in.txt in.txt || fail "exit $?"
    same_bytes in.txt "$JOINED"
    ;;
  empty_input)
    : >empty.txt
    echo old >out.txt
    "$PROGRAM" empty.txt out.txt || fail "exit $?"
    [ -f out.txt ] && [ ! -s out.txt ] || fail "out.txt is not an empty file"
    ;;
  missing_input)
    # The file is named once, before the message.
    expect_failure 1 "'no such.txt': Cannot open file" "No such file or directory" \
      "no such.txt" out.txt
    [ ! -e out.txt ] || fail "an output was created"
    ;;
  wide_encodings_refused)
    # The automatic mode refuses UTF-16 and UTF-32, with their byte-order mark or without,
    # before anything is written: an existing output, a file converted in place and standard
    # output all keep what they had.
    printf '\xff\xfeh\x00i\x00\n\x00' >utf16.txt
    printf '%s' "$PROSE" | iconv -f UTF-8 -t UTF-16LE >unmarked16.txt
    printf '%s' "$PROSE" | iconv -f UTF-8 -t UTF-32 >utf32.txt
    printf '%s' "$PROSE" | iconv -f UTF-8 -t UTF-32BE >unmarked32.txt
    for row in utf16.txt:UTF-16 unmarked16.txt:UTF-16 utf32.txt:UTF-32 unmarked32.txt:UTF-32; do
      file=${row%:*}
      refusal="${row#*:} text is not supported: convert it to UTF-8 first"
      message="$file: $refusal"
      cp "$file" copy.txt
      printf 'kept' >out.txt
      expect_failure 1 "$message" "*" "$file" out.txt
      same_bytes out.txt kept
      expect_failure 1 "$message" "*" --auto --explain -i "$file"
      cmp -s "$file" copy.txt || fail "$file converted in place changed"
      expect_failure 1 "standard input: $refusal" "*" - <"$file"
      [ ! -s stdout.txt ] || fail "$file: something was written"
    done
    [ -z "$(find . -name '*linejoin-tmp*')" ] || fail "a temporary file was left"
    # The window's rule reads bytes, whatever they encode.
    "$PROGRAM" --fixed utf16.txt out.txt || fail "--fixed: exit $?"
    cmp -s utf16.txt out.txt || fail "--fixed changed the text"
    ;;
  folder_as_input)
    mkdir folder
    expect_failure 1 "folder: Cannot open file" "*" folder out.txt
    [ ! -e out.txt ] || fail "an output was created"
    ;;
  folder_as_output)
    mkdir folder
    expect_failure 1 "folder: File access denied" "Is a directory" in.txt folder
    ;;
  missing_folder)
    expect_failure 1 "missing/out.txt: Invalid filename" "No such file or directory" in.txt missing/out.txt
    [ ! -e missing ] || fail "the folder was created"
    ;;
  device_full)
    expect_failure 1 "/dev/full: I/O error 112" "No space left on device" in.txt /dev/full
    ;;
  sparse_3gib_input)
    # A sparse file costs no disk; the text at its end is joined after 3 GiB of NUL bytes.
    truncate -s 3G huge.txt
    printf '%s' "$WRAPPED" >>huge.txt
    # One pass: count what arrives and keep its end.
    "$PROGRAM" --fixed huge.txt - | python3 -c '
import sys
count, last = 0, b""
while block := sys.stdin.buffer.read(1 << 20):
    count += len(block)
    last = (last + block)[-4096:]
print(count)
sys.stdout.flush()
open("tail.txt", "wb").write(last)' >count.txt
    [ "${PIPESTATUS[0]}" -eq 0 ] || fail "exit status"
    [ "$(cat count.txt)" -eq $(((3 << 30) + ${#JOINED})) ] || fail "wrote $(cat count.txt) bytes"
    tail -c "${#JOINED}" tail.txt >end.txt
    same_bytes end.txt "$JOINED"
    ;;
  same_file_two_names)
    "$PROGRAM" --fixed in.txt ./in.txt || fail "exit $?"
    same_bytes in.txt "$JOINED"
    printf '%s' "$WRAPPED" >in.txt
    ln -s in.txt link.txt
    "$PROGRAM" --fixed link.txt "$WORK/in.txt" || fail "exit $?"
    same_bytes in.txt "$JOINED"
    [ -L link.txt ] || fail "the link was replaced"
    # A hard link is one more name: the output's name gets the new text, the other keeps the old.
    printf '%s' "$WRAPPED" >in.txt
    ln in.txt hard.txt
    "$PROGRAM" --fixed in.txt hard.txt || fail "exit $?"
    same_bytes hard.txt "$JOINED"
    same_bytes in.txt "$WRAPPED"
    only_names . in.txt hard.txt link.txt
    ;;
  in_place_killed)
    # Killed at any moment, the book is whole: the old text or the new, never a part.
    make_book original.txt 64
    "$PROGRAM" original.txt converted.txt || fail "exit $?"
    cmp -s original.txt converted.txt && fail "the book does not change"
    start=$(date +%s%N)
    cp original.txt book.txt
    "$PROGRAM" book.txt book.txt || fail "exit $?"
    duration_ms=$((($(date +%s%N) - start) / 1000000))
    for round in $(seq 12); do
      cp original.txt book.txt
      "$PROGRAM" book.txt book.txt &
      run=$!
      if [ "$round" -eq 1 ]; then
        wait_for_temporary .
      else
        sleep "$(awk -v r="$RANDOM" -v d="$duration_ms" 'BEGIN {printf "%.3f", r / 32767 * d * 1.2 / 1000}')"
      fi
      kill -KILL "$run" 2>/dev/null
      wait "$run"
      cmp -s book.txt original.txt || cmp -s book.txt converted.txt || fail "round $round: a part of the book is left"
      for left in .book.txt.linejoin-tmp-*; do
        [ -e "$left" ] && rm -f "$left"  # the one trace a kill may leave, named for what it is
      done
      only_names . original.txt converted.txt book.txt in.txt
    done
    ;;
  in_place_terminated)
    # SIGTERM and SIGINT are caught: the temporary file goes, then the run dies of the signal.
    make_book original.txt 256
    for signal in TERM INT HUP; do
      cp original.txt book.txt
      "$PROGRAM" book.txt book.txt &
      run=$!
      wait_for_temporary .
      kill -"$signal" "$run"
      wait "$run"
      status=$?
      [ "$status" -eq $((128 + $(kill -l "$signal"))) ] || [ "$status" -eq 0 ] || fail "SIG$signal: exit $status"
      [ "$status" -eq 0 ] || cmp -s book.txt original.txt || fail "SIG$signal: the book changed"
      only_names . original.txt book.txt in.txt
    done
    ;;
  in_place_disk_full)
    if [ "$(id -u)" -ne 0 ] || ! { mkdir small && mount -t tmpfs -o size=1m tmpfs small 2>/dev/null; }; then
      echo "SKIP: cannot mount a small tmpfs here (needs root and the right to mount)"
      exit 77
    fi
    yes "$LONG"$'\r' | head -c 700000 >small/book.txt
    cp small/book.txt original.txt
    expect_failure 1 "small/book.txt: I/O error 112" "No space left on device" small/book.txt small/book.txt
    cmp -s small/book.txt original.txt || fail "the book changed"
    only_names small book.txt
    expect_failure 1 "small/book.txt: I/O error 112" "No space left on device" -i small/book.txt
    cmp -s small/book.txt original.txt || fail "the book changed (-i)"
    only_names small book.txt
    ;;
  in_place_read_only_folder)
    if [ "$(id -u)" -ne 0 ] || ! command -v setpriv >/dev/null; then
      echo "SKIP: needs root to switch to an unprivileged user"
      exit 77
    fi
    chmod 0755 "$WORK"
    mkdir shelf
    printf '%s' "$WRAPPED" >shelf/book.txt
    chown -R nobody:nogroup shelf
    chmod 0555 shelf
    for form in "shelf/book.txt shelf/book.txt" "-i shelf/book.txt"; do
      # shellcheck disable=SC2086 # the form is split into its arguments
      setpriv --reuid=nobody --regid=nogroup --clear-groups "$PROGRAM" $form 2>stderr.txt
      [ $? -eq 1 ] || fail "$form: exit status"
      [ "$(cat stderr.txt)" = "linejoin-cli: shelf/book.txt: File access denied (Permission denied)." ] ||
        fail "$form: stderr was: $(cat stderr.txt)"
      same_bytes shelf/book.txt "$WRAPPED"
      only_names shelf book.txt
    done
    ;;
  in_place_symlink)
    mkdir books links
    printf '%s' "$WRAPPED" >books/book.txt
    ln -s ../books/book.txt links/book.txt
    "$PROGRAM" --fixed links/book.txt links/book.txt || fail "exit $?"
    [ -L links/book.txt ] || fail "the link was replaced"
    same_bytes books/book.txt "$JOINED"
    only_names books book.txt
    only_names links book.txt
    printf '%s' "$WRAPPED" >books/book.txt
    "$PROGRAM" --fixed -i links/book.txt || fail "-i: exit $?"
    [ -L links/book.txt ] || fail "-i replaced the link"
    same_bytes books/book.txt "$JOINED"
    only_names books book.txt
    ;;
  in_place_keeps_mode)
    chmod 0640 in.txt
    [ "$(id -u)" -ne 0 ] || chown nobody:nogroup in.txt
    before=$(stat -c '%a %U %G' in.txt)
    "$PROGRAM" --fixed -i in.txt || fail "exit $?"
    same_bytes in.txt "$JOINED"
    [ "$(stat -c '%a %U %G' in.txt)" = "$before" ] || fail "was $before, is $(stat -c '%a %U %G' in.txt)"
    ;;
  in_place_signals)
    # Each signal that ends a run removes every temporary file: of one book, and of more books in
    # flight at once than a table of 256 held. The run is stopped mid-run for the signal.
    ulimit -c 0  # SIGQUIT would dump core
    make_book original.txt 32
    "$PROGRAM" original.txt converted.txt || fail "exit $?"
    # Blank lines: the automatic mode analyses as many at once as there are cores, and this
    # analysis takes a while, so the other books wait in flight with their temporary files.
    head -c $((256 << 10)) /dev/zero | tr '\0' '\n' >blank.txt
    "$PROGRAM" --auto blank.txt blank-converted.txt || fail "exit $?"
    for signal in TERM HUP QUIT USR1; do
      want=$((128 + $(kill -l "$signal")))
      # A run that ends before it is caught with its temporary file (3) is tried again.
      for _ in 1 2 3; do
        cp original.txt book.txt
        mid_run 1 "kill -$signal \$RUN" "$PROGRAM" -i book.txt
        status=$?
        [ "$status" -ne 3 ] && break
      done
      [ "$status" -eq "$want" ] || fail "SIG$signal, one book: exit $status"
      cmp -s book.txt original.txt || cmp -s book.txt converted.txt || fail "SIG$signal: a part of the book is left"
      no_temporary_files
      for _ in 1 2 3; do
        make_shelves 400 blank.txt
        mid_run 257 "kill -$signal \$RUN" "$PROGRAM" --auto -j 400 -i shelf*/book.txt
        status=$?
        [ "$status" -ne 3 ] && break
      done
      [ "$status" -ne 3 ] || { echo "SKIP: 257 books were never in flight at once here"; exit 77; }
      [ "$status" -eq "$want" ] || fail "SIG$signal, 400 books: exit $status"
      whole_shelves blank.txt blank-converted.txt
      no_temporary_files
    done
    ;;
  in_place_file_size_limit)
    # Past the limit of `ulimit -f` the write fails with its message; the signal ends nothing.
    make_book original.txt 2
    cp original.txt book.txt
    (
      ulimit -f 1000
      expect_failure 1 "book.txt: I/O error 1027" "File too large" -i book.txt
    ) || exit 1
    cmp -s book.txt original.txt || fail "the book changed"
    head -c $((300 << 10)) original.txt >small.txt
    make_shelves 300 small.txt
    (ulimit -f 100 && exec "$PROGRAM" -j 300 -i shelf*/book.txt) 2>stderr.txt
    [ $? -eq 1 ] || fail "300 books: exit status"
    [ "$(grep -c ': I/O error 1027 (File too large)\.$' stderr.txt)" -eq 300 ] ||
      fail "300 books: stderr was: $(head -3 stderr.txt)"
    grep -q '^linejoin-cli: shelf17/book.txt: I/O error 1027' stderr.txt || fail "the books are not named"
    whole_shelves small.txt small.txt
    no_temporary_files
    ;;
  in_place_changed_meanwhile)
    # Another program changes the book mid-run: its change is kept and the run fails naming it.
    make_book original.txt 64
    for change in append rename truncate; do
      for form in "-i book.txt" "book.txt book.txt"; do
        case "$change" in
          append) action='echo "one more line" >>book.txt' ;;
          rename) action='echo "another text" >new.txt && mv new.txt book.txt' ;;
          truncate) action='truncate -s 1000 book.txt' ;;
        esac
        cp original.txt book.txt
        (eval "$action" && cp book.txt expected.txt) || fail "$change"
        # A run that ends before it is caught with its temporary file (3) is tried again.
        for _ in 1 2 3; do
          cp original.txt book.txt
          # shellcheck disable=SC2086 # the form is split into its arguments
          mid_run 1 "$action" "$PROGRAM" $form
          status=$?
          [ "$status" -ne 3 ] && break
        done
        [ "$status" -eq 1 ] || fail "$change, $form: exit $status"
        case "$(cat run.err)" in
          "linejoin-cli: book.txt: File changed during conversion.") ;;
          "linejoin-cli: book.txt: Stream read error.") [ "$change" = truncate ] || fail "$change: $(cat run.err)" ;;
          *) fail "$change, $form: stderr was: $(cat run.err)" ;;
        esac
        cmp -s book.txt expected.txt || fail "$change, $form: the other program's change was lost"
        no_temporary_files
      done
    done
    ;;
  in_place_write_protected)
    # A book its user may not write is refused however it is named, though the folder would
    # take the new file.
    chmod 0755 "$WORK"
    mkdir shelf
    printf '%s' "$WRAPPED" >shelf/book.txt
    [ "$(id -u)" -ne 0 ] || chown -R nobody:nogroup shelf
    chmod 0444 shelf/book.txt
    for form in "shelf/book.txt shelf/book.txt" "-i shelf/book.txt" "shelf/book.txt ./shelf/book.txt"; do
      # shellcheck disable=SC2086 # the form is split into its arguments
      as_user_without_privileges "$PROGRAM" $form 2>stderr.txt
      [ $? -eq 1 ] || fail "$form: exit status"
      # The output is the name refused.
      [ "$(cat stderr.txt)" = "linejoin-cli: ${form##* }: File access denied (Permission denied)." ] ||
        fail "$form: stderr was: $(cat stderr.txt)"
      same_bytes shelf/book.txt "$WRAPPED"
      only_names shelf book.txt
    done
    ;;
  in_place_fifo)
    # A FIFO has no text to replace, and nobody may be writing it: refused at once, no hang.
    mkfifo fifo
    timeout 10 "$PROGRAM" -i fifo 2>stderr.txt
    status=$?
    [ "$status" -ne 124 ] || fail "-i waited for the FIFO's writer"
    [ "$status" -eq 1 ] || fail "exit $status"
    [ "$(cat stderr.txt)" = "linejoin-cli: fifo: File access denied." ] || fail "stderr was: $(cat stderr.txt)"
    only_names . fifo in.txt stderr.txt
    ;;
  in_place_system_file)
    # A file of the system's own file system cannot be replaced by a new one beside it.
    expect_failure 1 "/proc/self/status: File access denied" "*" -i /proc/self/status
    ;;
  output_onto_input)
    # Standard output sent into the input would grow it as it is read: refused, as cat does.
    cp in.txt book.txt
    # shellcheck disable=SC2094 # reading and writing one file is the point
    "$PROGRAM" book.txt - >>book.txt 2>stderr.txt
    [ $? -eq 1 ] || fail ">>: exit status"
    [ "$(cat stderr.txt)" = "linejoin-cli: book.txt: Input file is output file." ] || fail ">>: stderr was: $(cat stderr.txt)"
    same_bytes book.txt "$WRAPPED"
    # shellcheck disable=SC2094 # the same
    "$PROGRAM" - <book.txt 1<>book.txt 2>stderr.txt
    [ $? -eq 1 ] || fail "1<>: exit status"
    [ "$(cat stderr.txt)" = "linejoin-cli: standard input: Input file is output file." ] || fail "1<>: stderr was: $(cat stderr.txt)"
    same_bytes book.txt "$WRAPPED"
    # Emptied by the shell first, it has nothing left to read: an empty text, as with cat.
    # shellcheck disable=SC2094 # the same
    "$PROGRAM" book.txt >book.txt || fail ">: exit $?"
    [ ! -s book.txt ] || fail ">: the book holds $(wc -c <book.txt) bytes"
    ;;
  batch_process_limit)
    # No thread can be started (a limit of processes already reached) or only a few: the books
    # are converted on the threads there are, down to the main one, and none is left half done.
    chmod 0755 "$WORK"
    mkdir shelf
    for i in $(seq 200); do printf '%s' "$WRAPPED" >"shelf/f$i.txt"; done
    [ "$(id -u)" -ne 0 ] || chown -R nobody:nogroup shelf
    for limit in 1 8; do
      for mode in "--fixed -j 30" "--auto -j 20"; do
        # A sanitizer's leak check needs a thread of its own at the end: none is to be had here.
        # shellcheck disable=SC2016,SC2086 # $0 and $@ belong to the inner shell; the mode is split
        ASAN_OPTIONS=detect_leaks=0 as_user_without_privileges bash -c 'ulimit -u '"$limit"' && exec "$0" "$@"' \
          "$PROGRAM" $mode -i shelf/*.txt 2>stderr.txt
        status=$?
        [ "$status" -eq 0 ] || fail "ulimit -u $limit, $mode: exit $status: $(head -3 stderr.txt)"
        for i in 1 100 200; do same_bytes "shelf/f$i.txt" "$JOINED"; done
        no_temporary_files
      done
    done
    ;;
  batch_open_file_limit)
    # Under any limit of open files that lets one book convert, a batch converts them all.
    mkdir shelf out
    for i in $(seq 1100); do printf '%s' "$WRAPPED" >"shelf/f$i.txt"; done
    for row in "20 16" "64 64" "1024 1024"; do
      read -r limit jobs <<<"$row"
      (ulimit -n "$limit" && exec "$PROGRAM" --fixed -j "$jobs" -o out shelf/*.txt) 2>stderr.txt ||
        fail "ulimit -n $limit, -j $jobs, -o: exit $?: $(head -3 stderr.txt)"
      (ulimit -n "$limit" && exec "$PROGRAM" --fixed -j "$jobs" -i shelf/*.txt) 2>stderr.txt ||
        fail "ulimit -n $limit, -j $jobs, -i: exit $?: $(head -3 stderr.txt)"
      [ "$(find out -type f | wc -l)" -eq 1100 ] || fail "ulimit -n $limit: not every book was written"
      same_bytes out/f1100.txt "$JOINED"
      same_bytes shelf/f1100.txt "$JOINED"
      no_temporary_files
      for i in $(seq 1100); do printf '%s' "$WRAPPED" >"shelf/f$i.txt"; done
    done
    ;;
  standard_output_closed)
    "$PROGRAM" in.txt >&- 2>stderr.txt
    [ $? -eq 1 ] || fail "exit status"
    case "$(cat stderr.txt)" in
      "linejoin-cli: standard output: I/O error 105"?(" (Bad file descriptor)")".") ;;
      *) fail "stderr was: $(cat stderr.txt)" ;;
    esac
    ;;
  output_locked)
    # Another run holds the output (flock(1) takes the same lock the program does).
    echo "being written" >out.txt
    flock -x out.txt "$PROGRAM" in.txt out.txt 2>stderr.txt
    [ $? -eq 1 ] || fail "exit status"
    case "$(cat stderr.txt)" in
      "linejoin-cli: out.txt: I/O error 32"?(" ("*")")".") ;;
      *) fail "stderr was: $(cat stderr.txt)" ;;
    esac
    [ "$(cat out.txt)" = "being written" ] || fail "the locked file was changed"
    ;;
  output_denied)
    echo keep >out.txt
    if [ "$(id -u)" -ne 0 ]; then
      chmod 0444 out.txt
      expect_failure 1 "out.txt: File access denied" "*" in.txt out.txt
    elif chattr +i out.txt 2>/dev/null; then
      # Root writes read-only files; an immutable one stops root too.
      expect_failure 1 "out.txt: File access denied" "*" in.txt out.txt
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
    case "$(cat stderr.txt)" in
      "linejoin-cli: out.txt: File access denied"?(" (Permission denied)")".") ;;
      *) fail "stderr was: $(cat stderr.txt)" ;;
    esac
    [ "$(cat out.txt)" = keep ] || fail "the denied file was changed"
    ;;
  usage)
    expect_usage_error "too many operands (many files take --in-place or --output-dir=DIR)" a b c
    expect_usage_error "unknown option '--frobnicate'" --frobnicate in.txt
    "$PROGRAM" -h >stdout.txt || fail "-h failed"
    grep -q '^Usage: linejoin-cli' stdout.txt || fail "no usage from -h"
    "$PROGRAM" --help >stdout.txt || fail "--help failed"
    grep -q '^Usage: linejoin-cli' stdout.txt || fail "no usage from --help"
    # As GNU tools print it: the program, its package and version, the copyright, the licence.
    "$PROGRAM" --version >stdout.txt || fail "--version failed"
    head -n 1 stdout.txt | grep -qx 'linejoin-cli (linejoin) [0-9][0-9.]*' || fail "--version: $(cat stdout.txt)"
    grep -qx 'License MIT: .*' stdout.txt || fail "--version names no licence: $(cat stdout.txt)"
    "$PROGRAM" --fixed -- in.txt out.txt || fail "-- before operands"
    same_bytes out.txt "$JOINED"
    ;;
  option_errors)
    # Each row: the arguments, then what standard error says is wrong.
    while IFS='|' read -r args expected; do
      read -ra argv <<<"$args"
      expect_usage_error "$expected" "${argv[@]}"
    done <<'ROWS'
--frobnicate in.txt out.txt|unknown option '--frobnicate'
-q in.txt out.txt|unknown option '-q'
--e in.txt out.txt|ambiguous option '--e': --eol, --explain
--auto=yes in.txt out.txt|option --auto takes no value
--auto --width=wide in.txt out.txt|--width takes a whole number from 1 to 100000, not 'wide'
--auto --width=0 in.txt out.txt|--width takes a whole number from 1 to 100000, not '0'
--auto --layout=centre in.txt out.txt|--layout takes indent, blank or flush, not 'centre'
--auto --count=words in.txt out.txt|--count takes chars or bytes, not 'words'
--auto --eol=cr in.txt out.txt|--eol takes keep, lf or crlf, not 'cr'
-j 0 in.txt out.txt|--jobs takes a whole number from 1 to 1024, not '0'
-j -o dir in.txt|--jobs takes a whole number from 1 to 1024, not '-o'
in.txt out.txt -j|option --jobs needs a value: a whole number from 1 to 1024
-i -o . in.txt|--in-place and --output-dir cannot be used together
-i|missing FILE: --in-place converts the FILEs it is given
-o .|missing FILE: --output-dir converts the FILEs it is given
-i in.txt -|'-' (standard input) cannot be converted with --in-place
-o . - in.txt|'-' (standard input) cannot be converted with --output-dir
-o . /|'/' has no base name to write under --output-dir
in.txt out.txt more.txt|too many operands (many files take --in-place or --output-dir=DIR)
-w in.txt out.txt|--width takes a whole number from 1 to 100000, not 'in.txt'
--auto --fixed in.txt out.txt|--auto and --fixed cannot be used together
ROWS
    ;;
  help_lists_options)
    "$PROGRAM" --help >help.txt || fail "--help: exit $?"
    for option in -a, --auto --fixed -w, --width=N --layout=indent\|blank\|flush --count=chars\|bytes \
      --eol=keep\|lf\|crlf --dehyphenate --explain -i, --in-place -o, --output-dir=DIR -j, \
      --jobs=N -h, --help --version; do
      grep -qE -- "^ +(-., )?$option( |$)|^  $option --" help.txt || fail "--help does not list $option"
    done
    ;;
  no_width_notice)
    # A text too short to show how it was wrapped is copied unchanged, and standard error says
    # so in one line; the run succeeds. Given a width, or asked to explain, it says no more.
    printf 'A short line\nand another\n' >short.txt
    "$PROGRAM" short.txt out.txt 2>stderr.txt || fail "exit $?"
    same_bytes out.txt "$(cat short.txt)"$'\n'
    [ "$(cat stderr.txt)" = "linejoin-cli: short.txt: no wrap width found; nothing joined (give --width)" ] ||
      fail "the notice was: $(cat stderr.txt)"
    "$PROGRAM" --width=10 short.txt out.txt 2>stderr.txt || fail "--width: exit $?"
    [ ! -s stderr.txt ] || fail "--width: $(cat stderr.txt)"
    "$PROGRAM" --explain short.txt out.txt 2>stderr.txt || fail "--explain: exit $?"
    grep -q '^linejoin-cli: short.txt: no wrap width, ' stderr.txt && [ "$(wc -l <stderr.txt)" -eq 1 ] ||
      fail "--explain: $(cat stderr.txt)"
    ;;
  explain_parts)
    # A licence put together from two parts wrapped at 60 and at 80 columns: --explain says so,
    # and where the second begins, at the heading between them.
    licence=/usr/share/common-licenses/GPL-3
    [ -r "$licence" ] || exit 77
    sed -n 1,250p "$licence" | fmt -w 60 >first.txt
    { cat first.txt; printf '\n  Part Two\n\n'; sed -n 250,600p "$licence" | fmt -w 80; } >parts.txt
    explain_two_parts
    grep -qx 'linejoin-cli: parts.txt: part 1 from line 1 (byte 0): width 5[89] characters, .*' \
      stderr.txt || fail "part 1: $(cat stderr.txt)"
    ;;
  explain_late_parts)
    # A licence over and over, two MB of it wrapped at 60 columns, then one MB at 80: the second
    # part lies past what the analysis reads first, and --explain names it where it begins, from
    # a file and from a pipe alike.
    licence=/usr/share/common-licenses/GPL-3
    [ -r "$licence" ] || exit 77
    for _ in $(seq 60); do cat "$licence"; done | fmt -w 60 | head -c 2000000 >first.txt
    sed -i '$d' first.txt
    { cat first.txt; printf '\n  Part Two\n\n'; for _ in $(seq 30); do cat "$licence"; done |
      fmt -w 80 | head -c 1000000 | sed '$d'; } >parts.txt
    explain_two_parts
    "$PROGRAM" -j 3 --explain <parts.txt 2>piped.txt | cmp -s - out.txt || fail "a pipe differs"
    grep -qx "linejoin-cli: standard input: part 2 from line $line (byte $byte): width 79 .*" \
      piped.txt || fail "from a pipe: $(cat piped.txt)"
    ;;
  automatic_options_not_with_fixed)
    for option in --width=72 --layout=blank --count=chars --eol=lf --dehyphenate --markup=markdown \
      --markup=none --explain; do
      expect_usage_error "${option%%=*} cannot be used with --fixed" --fixed "$option" in.txt out.txt
      expect_usage_error "${option%%=*} cannot be used with --fixed" "$option" in.txt --fixed out.txt
      "$PROGRAM" "$option" in.txt out.txt 2>/dev/null || fail "$option: exit $?"
      "$PROGRAM" --auto "$option" in.txt out.txt 2>/dev/null || fail "--auto $option: exit $?"
      rm -f out.txt
    done
    ;;
  empty_arguments)
    # An empty name is a slip in a script, not a way to ask for standard output.
    for args in "''" "'' out.txt" "in.txt ''" "-i in.txt ''" "-o . '' in.txt" "-o '' in.txt"; do
      eval "set -- $args"
      "$PROGRAM" "$@" >stdout.txt 2>stderr.txt
      [ $? -eq 2 ] || fail "$args: not exit 2"
      grep -q '^linejoin-cli: .*empty' stderr.txt || fail "$args: stderr was $(cat stderr.txt)"
      [ ! -s stdout.txt ] && [ ! -e out.txt ] || fail "$args: something was written"
    done
    same_bytes in.txt "$WRAPPED"
    ;;
  batch_missing_file)
    mkdir out
    cp in.txt one.txt && cp in.txt three.txt
    "$PROGRAM" --fixed -o out one.txt missing.txt three.txt >stdout.txt 2>stderr.txt
    [ $? -eq 1 ] || fail "exit status"
    [ "$(wc -l <stderr.txt)" -eq 1 ] || fail "stderr was: $(cat stderr.txt)"
    grep -qx "linejoin-cli: missing.txt: Cannot open file\( (No such file or directory)\)\?\." \
      stderr.txt || fail "stderr was: $(cat stderr.txt)"
    same_bytes out/one.txt "$JOINED"
    same_bytes out/three.txt "$JOINED"
    [ ! -e out/missing.txt ] || fail "an output was made for the missing file"
    ;;
  batch_same_base_name)
    mkdir a b out
    cp in.txt a/book.txt && cp in.txt b/book.txt && cp in.txt other.txt
    "$PROGRAM" -o out other.txt a/book.txt b/book.txt 2>stderr.txt
    [ $? -eq 2 ] || fail "exit status"
    grep -qx "linejoin-cli: 'a/book.txt' and 'b/book.txt' would both be written to 'out/book.txt'" \
      stderr.txt || fail "stderr was: $(cat stderr.txt)"
    [ -z "$(ls out)" ] || fail "something was written: $(ls out)"
    ;;
  batch_missing_folder)
    expect_failure 1 "no-such-dir: Invalid filename" "No such file or directory" -o no-such-dir in.txt
    [ ! -e no-such-dir ] || fail "the folder was created"
    expect_failure 1 "in.txt: Invalid filename" "Not a directory" -o in.txt in.txt
    same_bytes in.txt "$WRAPPED"
    ;;
  in_place_many)
    for name in one two three; do cp in.txt "$name.txt"; done
    "$PROGRAM" --fixed -i one.txt two.txt three.txt || fail "exit $?"
    for name in one two three; do same_bytes "$name.txt" "$JOINED"; done
    # One file by two names would be converted twice, and the rule joins more the second time.
    cp in.txt four.txt
    ln four.txt linked.txt
    for twice in "four.txt ./four.txt" "four.txt linked.txt"; do
      read -ra names <<<"$twice"
      "$PROGRAM" -i two.txt "${names[@]}" 2>stderr.txt
      [ $? -eq 2 ] || fail "$twice: not exit 2"
      grep -qx "linejoin-cli: ${names[0]} and ${names[1]} are the same file" stderr.txt ||
        fail "$twice: stderr was $(cat stderr.txt)"
    done
    same_bytes four.txt "$WRAPPED"
    ;;
  jobs_same_outputs)
    # Texts of different lengths, so the workers finish them out of order.
    mkdir texts one many
    for i in $(seq 1 40); do
      for _ in $(seq 1 $((i * 7 % 23 + 1))); do printf '%s' "$WRAPPED"; done >"texts/t$i.txt"
    done
    "$PROGRAM" -j 1 -o one texts/* || fail "-j 1: exit $?"
    "$PROGRAM" -o many texts/* || fail "default jobs: exit $?"
    "$PROGRAM" -j 40 -i texts/* || fail "-j 40 -i: exit $?"
    diff -r one many >/dev/null || fail "-j 1 and the default differ"
    diff -r one texts >/dev/null || fail "-o and -i differ"
    [ "$(ls one | wc -l)" -eq 40 ] || fail "not every file was converted"
    ;;
  quoted_names)
    # Names that hold a newline and an escape sequence stay on one line of the message each.
    mkdir out
    "$PROGRAM" -o out $'new\nline.txt' $'\e[31mred.txt' 'my book.txt' 'книга.txt' 2>stderr.txt
    [ $? -eq 1 ] || fail "exit status"
    [ "$(wc -l <stderr.txt)" -eq 4 ] || fail "not one line each: $(cat -v stderr.txt)"
    ! grep -q $'\e' stderr.txt || fail "an escape reached the terminal: $(cat -v stderr.txt)"
    grep -q "^linejoin-cli: 'new'\$'\\\\n''line.txt': Cannot open file (" \
      stderr.txt || fail "newline: $(cat -v stderr.txt)"
    grep -q "^linejoin-cli: ''\$'\\\\033''\[31mred.txt': Cannot open file (" stderr.txt ||
      fail "escape: $(cat -v stderr.txt)"
    grep -q "^linejoin-cli: 'my book.txt': Cannot open file (" stderr.txt ||
      fail "space: $(cat stderr.txt)"
    grep -q "^linejoin-cli: книга.txt: Cannot open file (" stderr.txt ||
      fail "Cyrillic: $(cat stderr.txt)"
    ;;
  progress_not_terminal)
    # A run that lasts two seconds: the second input is a FIFO written late.
    mkdir out
    mkfifo slow.txt
    { sleep 2; printf '%s' "$WRAPPED" >slow.txt; } &
    "$PROGRAM" --fixed -o out in.txt slow.txt 2>stderr.txt || fail "exit $?"
    wait
    [ ! -s stderr.txt ] || fail "a file got: $(cat -v stderr.txt)"
    { sleep 2; printf '%s' "$WRAPPED" >slow.txt; } &
    "$PROGRAM" --fixed -o out in.txt slow.txt 2>&1 | cat >piped.txt
    wait
    [ ! -s piped.txt ] || fail "a pipe got: $(cat -v piped.txt)"
    same_bytes out/slow.txt "$JOINED"
    ;;
  progress_terminal)
    # Standard error on a pseudo-terminal and runs of about two seconds (an input is a FIFO
    # written late): many files show progress, and a failure while it is up; one file shows none.
    mkdir out
    mkfifo slow.txt
    { sleep 2; printf '%s' "$WRAPPED" >slow.txt; } &
    # The fixed rule: the automatic mode would add a line for each text too short to show a width.
    on_terminal --fixed -o out in.txt slow.txt missing.txt
    status=$?
    wait
    [ "$status" -eq 1 ] || fail "exit status $status"
    python3 - <<'PY' || fail "the terminal showed: $(cat screen.txt)"
import ast, re
screen = ast.literal_eval(open("screen.txt").read())
clear = b"\r\x1b[K"
assert re.search(rb"\r\x1b\[K[0-2] of 3 files, [0-9.]+ [KMG]?i?B, [0-9.]+ [KMG]?i?B/s", screen), "no progress"
failure = clear + b"linejoin-cli: missing.txt: Cannot open file ("
assert failure in screen, "the failure line did not start on a cleared line"
assert screen.endswith(clear), "the progress line was not cleared at the end"
# Pseudo-terminals turn "\n" into "\r\n".
lines = screen.replace(b"\r\n", b"\n").split(b"\n")
assert sum(l.count(b"linejoin-cli:") for l in lines) == 1, "the failure line was garbled"
PY
    { sleep 2; printf '%s' "$WRAPPED" >slow.txt; } &
    on_terminal --fixed slow.txt out.txt || fail "one file: exit $?"
    wait
    [ "$(cat screen.txt)" = "b''" ] || fail "one file's run showed: $(cat screen.txt)"
    same_bytes out.txt "$JOINED"
    ;;
  shared_cases)
    # The rows of tests/cases/, which the Python module's tests run through the library: the
    # same conversions byte for byte, the same failures, the same options refused.
    cp "$CASES"/*.txt .
    while IFS=$'\t' read -r name options input expected; do
      case "$name" in '#'* | '') continue ;; esac
      argv=()
      [ "$options" = - ] || read -ra argv <<<"$options"
      "$PROGRAM" "${argv[@]}" "$input" out.txt 2>/dev/null || fail "$name: exit $?"
      cmp -s out.txt "$expected" || fail "$name: wrote $(od -c out.txt | head -3)"
    done <"$CASES/conversions.tsv"
    mkdir folder
    while IFS=$'\t' read -r name input output named message errno _; do
      case "$name" in '#'* | '') continue ;; esac
      input=${input/@missing/missing} output=${output/@missing/missing}
      input=${input/@folder/folder} output=${output/@folder/folder}
      input=${input/@out/out.txt} output=${output/@out/out.txt}
      rm -f out.txt
      [ "$named" = input ] && file=$input || file=$output
      if [ "$errno" = - ]; then
        expect_failure 1 "$file: $message" - "$input" "$output"
      else
        reason=$(python3 -c 'import errno, os, sys; print(os.strerror(getattr(errno, sys.argv[1])))' "$errno")
        expect_failure 1 "$file: $message" "$reason" "$input" "$output"
      fi
      [ "$named" = output ] || [ ! -e out.txt ] || fail "$name: an output was made"
    done <"$CASES/failures.tsv"
    while IFS=$'\t' read -r option bad takes good; do
      case "$option" in '#'* | '') continue ;; esac
      [ "$bad" = - ] || expect_usage_error "--$option takes $takes, not '$bad'" "--$option=$bad" in.txt out.txt
      given=--$option
      [ "$good" = - ] || given=--$option=$good
      expect_usage_error "--$option cannot be used with --fixed" --fixed "$given" in.txt out.txt
    done <"$CASES/options.tsv"
    ;;
  *)
    fail "unknown case $CASE"
    ;;
esac
echo "ok: $CASE"
