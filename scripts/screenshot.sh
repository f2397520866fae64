#!/usr/bin/env bash
# Starts the window on a virtual X server (Xvfb) and saves a PNG picture of it
# as it opens, to check the layout and the Japanese texts on a real X server.
#
#   scripts/screenshot.sh [OUTPUT.png] [PROGRAM]
#
# OUTPUT defaults to docs/window.png, PROGRAM to build/app/unveil (build it
# first with `make build`).
set -euo pipefail

output=${1:-docs/window.png}
program=${2:-build/app/unveil}

if [ ! -x "$program" ]; then
  echo "No program at $program: build it first (make build)." >&2
  exit 1
fi

# Xvfb, xwd (x11-apps), xwininfo (x11-utils) and netpbm to make the PNG; only
# this script needs them, so the test setup stays lean.
bash "$(dirname "$0")/install-deps.sh" xvfb xauth x11-apps x11-utils netpbm fonts-noto-cjk

# The first display number that no X server holds.
display=99
while [ -e "/tmp/.X${display}-lock" ] || [ -e "/tmp/.X11-unix/X${display}" ]; do
  display=$((display + 1))
done
export DISPLAY=":${display}"

xvfb_pid=""
program_pid=""
cleanup() {
  if [ -n "$program_pid" ]; then kill "$program_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  wait 2>/dev/null || true
}
trap cleanup EXIT

Xvfb "$DISPLAY" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  if xwininfo -root >/dev/null 2>&1; then break; fi
  sleep 0.1
done
xwininfo -root >/dev/null 2>&1 || { echo "Xvfb did not start on $DISPLAY." >&2; exit 1; }

QT_QPA_PLATFORM=xcb "$program" &
program_pid=$!

# The window is mapped once a top-level window of its size is viewable. With
# no window manager there is no frame, so the client is the whole 1667 × 953.
window_id=""
for _ in $(seq 200); do
  window_id=$(xwininfo -root -children | awk '/1667x953\+/ {print $1; exit}')
  if [ -n "$window_id" ] && xwininfo -id "$window_id" | grep -q 'IsViewable'; then break; fi
  window_id=""
  if ! kill -0 "$program_pid" 2>/dev/null; then echo "$program ended before its window appeared." >&2; exit 1; fi
  sleep 0.1
done
[ -n "$window_id" ] || { echo "The window did not appear." >&2; exit 1; }
# Let the first paint finish.
sleep 1

mkdir -p "$(dirname "$output")"
# 256 colours keep the file small; the texts and controls stay exact.
xwd -silent -id "$window_id" | xwdtopnm 2>/dev/null | pnmquant 256 2>/dev/null | pnmtopng -compression 9 >"$output"
echo "Saved $output"
