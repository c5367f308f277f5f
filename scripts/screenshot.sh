#!/bin/sh
# Saves a picture of the real window, started under a virtual X server, as docs/window.png.
# Usage: scripts/screenshot.sh [BUILD_DIR]   (default: build; needs xvfb-run and ImageMagick)
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
program="$build/ui/linejoin"
out="$root/docs/window.png"

if [ ! -x "$program" ]; then
  echo "screenshot.sh: $program is missing; build the project first" >&2
  exit 1
fi
mkdir -p "$root/docs"

# No window manager runs under Xvfb, so the window has no frame: its outer size, 435 x 300 at
# 246, 173, is its client area, which is what is cut out of the screen.
xvfb-run -a -s "-screen 0 1024x768x24" sh -eu -c '
  program=$1 out=$2
  "$program" &
  pid=$!
  # The screen is black until the window is mapped and painted in its light face colour.
  tries=0
  until [ "$(import -window root -crop 1x1+250+177 -depth 8 txt:- | grep -c "#000000")" = 0 ]; do
    tries=$((tries + 1))
    if [ "$tries" -gt 100 ] || ! kill -0 "$pid" 2>/dev/null; then
      echo "screenshot.sh: the window did not come up" >&2
      kill "$pid" 2>/dev/null || true
      exit 1
    fi
    sleep 0.1
  done
  sleep 0.5
  import -window root -crop 435x300+246+173 +repage "$out"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
' sh "$program" "$out"
echo "wrote $out"
