#!/bin/sh
# Saves pictures of the real window and its open dialog, under a virtual X server, in docs/.
# Usage: scripts/screenshot.sh [BUILD_DIR]   (default: build; needs xvfb-run, ImageMagick, xdotool)
# docs/window.png is the window; docs/window-dialog.png its open dialog on a Russian desktop.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
program="$build/ui/linejoin"

if [ ! -x "$program" ]; then
  echo "screenshot.sh: $program is missing; build the project first" >&2
  exit 1
fi
for tool in xvfb-run import xdotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "screenshot.sh: $tool is missing (Debian packages xvfb, imagemagick, xdotool)" >&2
    exit 1
  fi
done
mkdir -p "$root/docs"

# The dialog lists the folder the program starts in and remembers its history in the user's
# settings: give it a folder and settings of its own, with the sample text to show.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/reader/Книги" "$scratch/reader/.config"
cp "$root/examples/sample.txt" "$scratch/reader/Книги/sample.txt"

cd "$scratch/reader/Книги"
HOME="$scratch/reader" XDG_CONFIG_HOME="$scratch/reader/.config" \
  xvfb-run -a -s "-screen 0 1024x768x24" sh -eu -c '
  program=$1 window=$2 dialog=$3
  # A Russian desktop: Qt takes the language from LANG (LC_ALL, LC_MESSAGES and LANGUAGE would
  # win over it), so the locale need not be generated on this machine.
  env -u LC_ALL -u LC_MESSAGES LANG=ru_RU.UTF-8 LANGUAGE= "$program" &
  pid=$!
  fail() {
    echo "screenshot.sh: $1" >&2
    kill "$pid" 2>/dev/null || true
    exit 1
  }
  # The screen is black until the window is mapped and painted in its light face colour.
  tries=0
  until [ "$(import -window root -crop 1x1+250+177 -depth 8 txt:- | grep -c "#000000")" = 0 ]; do
    tries=$((tries + 1))
    if [ "$tries" -gt 100 ] || ! kill -0 "$pid" 2>/dev/null; then
      fail "the window did not come up"
    fi
    sleep 0.1
  done
  sleep 0.5
  # No window manager runs under Xvfb, so the window has no frame: its outer size, 435 x 300 at
  # 246, 173, is its client area, which is what is cut out of the screen.
  import -window root -crop 435x300+246+173 +repage "$window"

  # A double-click in the input box (24, 32 in the window, 121 x 21) opens the open dialog, the
  # one window of the program that was not there before.
  before=$(xdotool search --onlyvisible --class linejoin)
  xdotool mousemove 330 215 click --repeat 2 --delay 80 1
  id=
  tries=0
  while [ -z "$id" ]; do
    for window_id in $(xdotool search --onlyvisible --class linejoin); do
      echo "$before" | grep -qx "$window_id" || id=$window_id
    done
    tries=$((tries + 1))
    [ "$tries" -le 100 ] || fail "the open dialog did not come up"
    sleep 0.1
  done
  sleep 0.5
  import -window "$id" +repage "$dialog"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
' sh "$program" "$root/docs/window.png" "$root/docs/window-dialog.png"
echo "wrote $root/docs/window.png and $root/docs/window-dialog.png"
