#!/usr/bin/env bash
# Starts the window on a virtual X server (Xvfb) and saves a PNG picture of
# it, to check the layout and the Japanese texts on a real X server: as it
# opens, or after a file has been opened and keys pressed and buttons clicked.
#
#   scripts/screenshot.sh [--screen WxH] [--open FILE]
#                         [--key KEYS | --click X,Y | --rdrag X,Y,X2,Y2]...
#                         [OUTPUT.png] [PROGRAM]
#
#   --screen WxH  the virtual screen's size (default 1920x1080); on a smaller
#                 screen than the window, the window opens at the screen's
#                 size, as it does on a laptop
#   --open FILE   start the program with FILE (unveil FILE) and wait for it
#   --key KEYS    press keys, in xdotool's names (ctrl+0, Tab, space)
#   --click X,Y   click the left mouse button at X,Y of the window's client
#                 area, in the control table's pixels (Button9 is 117,587)
#   --rdrag X,Y,X2,Y2
#                 drag with the right mouse button from X,Y to X2,Y2 (the
#                 area picker); the menu it opens stays open and is in the
#                 picture, which is then taken from the screen
#
# Keys and clicks run in the order given, each followed by a wait for the
# window to finish. OUTPUT defaults to docs/window.png, PROGRAM to
# build/app/unveil (build it first with `make build`).
set -euo pipefail

open_file=""
from_screen=""
screen=1920x1080
steps=()
positional=()
while [ $# -gt 0 ]; do
  case "$1" in
    --screen) screen=$2; shift 2 ;;
    --open) open_file=$2; shift 2 ;;
    --key) steps+=("key $2"); shift 2 ;;
    --click) steps+=("click $2"); shift 2 ;;
    --rdrag) steps+=("rdrag $2"); from_screen=1; shift 2 ;;
    -*) echo "Unknown option $1; see the top of $0." >&2; exit 2 ;;
    *) positional+=("$1"); shift ;;
  esac
done
output=${positional[0]:-docs/window.png}
program=${positional[1]:-build/app/unveil}

if [ ! -x "$program" ]; then
  echo "No program at $program: build it first (make build)." >&2
  exit 1
fi

# Xvfb, xwd (x11-apps), xwininfo (x11-utils), xdotool for keys and clicks and
# netpbm to make the PNG; only this script needs them, so the test setup stays
# lean.
bash "$(dirname "$0")/install-deps.sh" xvfb xauth x11-apps x11-utils xdotool netpbm \
  fonts-noto-cjk fonts-horai-umefont qt6-translations-l10n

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

if ! [[ "$screen" =~ ^([0-9]+)x([0-9]+)$ ]]; then
  echo "--screen takes WIDTHxHEIGHT, such as 1366x768; got '$screen'." >&2
  exit 2
fi
screen_width=${BASH_REMATCH[1]}
screen_height=${BASH_REMATCH[2]}
Xvfb "$DISPLAY" -screen 0 "${screen}x24" -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
  if xwininfo -root >/dev/null 2>&1; then break; fi
  sleep 0.1
done
xwininfo -root >/dev/null 2>&1 || { echo "Xvfb did not start on $DISPLAY." >&2; exit 1; }

program_arguments=()
[ -n "$open_file" ] && program_arguments+=("$open_file")
QT_QPA_PLATFORM=xcb "$program" "${program_arguments[@]}" &
program_pid=$!

# The window is mapped once a top-level window of its size is viewable. With
# no window manager there is no frame, so the client is the whole 1667 × 953,
# or the screen where that is smaller.
window_size="$((screen_width < 1667 ? screen_width : 1667))x$((screen_height < 953 ? screen_height : 953))"
window_id=""
for _ in $(seq 200); do
  window_id=$(xwininfo -root -children | awk -v size="${window_size}+" 'index($0, size) {print $1; exit}')
  if [ -n "$window_id" ] && xwininfo -id "$window_id" | grep -q 'IsViewable'; then break; fi
  window_id=""
  if ! kill -0 "$program_pid" 2>/dev/null; then echo "$program ended before its window appeared." >&2; exit 1; fi
  sleep 0.1
done
[ -n "$window_id" ] || { echo "The window did not appear." >&2; exit 1; }
# Let the first paint finish (and the opened file load).
sleep 1
[ -n "$open_file" ] && sleep 2

# A camera photograph takes a moment to load or invert; the window is busy
# until it answers again, which a round trip through its event loop shows.
settle() {
  sleep 0.5
  xdotool getwindowname "$window_id" >/dev/null
  sleep 1
}
for step in "${steps[@]}"; do
  read -r kind argument <<<"$step"
  case "$kind" in
    key)
      xdotool windowfocus --sync "$window_id" 2>/dev/null || xdotool windowfocus "$window_id"
      xdotool key --clearmodifiers "$argument"
      ;;
    click)
      xdotool mousemove --window "$window_id" "${argument%,*}" "${argument#*,}" click 1
      ;;
    rdrag)
      IFS=, read -r x1 y1 x2 y2 <<<"$argument"
      xdotool mousemove --window "$window_id" "$x1" "$y1" mousedown 3
      xdotool mousemove --window "$window_id" "$x2" "$y2" mouseup 3
      ;;
  esac
  settle
done

mkdir -p "$(dirname "$output")"
# 256 colours keep the file small; the texts and controls stay exact. A menu
# is a window of its own (with an alpha channel, which the screen without a
# compositor shows black), so each open one is taken by itself and pasted
# over the window where it lies.
geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
    /^ *Width/ {w=$NF} /^ *Height/ {h=$NF} END {print x, y, w, h}'
}
work=$(mktemp -d)
xwd -silent -id "$window_id" | xwdtopnm 2>/dev/null >"$work/window.ppm"
if [ -n "$from_screen" ]; then
  read -r window_x window_y _ _ < <(geometry "$window_id")
  for popup in $(xwininfo -root -children | awk '/^ +0x/ {print $1}'); do
    [ "$popup" = "$window_id" ] && continue
    xwininfo -id "$popup" | grep -q IsViewable || continue
    read -r x y width height < <(geometry "$popup")
    [ "$width" -gt 1 ] && [ "$height" -gt 1 ] || continue
    xwd -silent -id "$popup" | xwdtopnm 2>/dev/null | ppmtoppm >"$work/popup.ppm"
    pnmpaste "$work/popup.ppm" $((x - window_x)) $((y - window_y)) "$work/window.ppm" \
      >"$work/pasted.ppm" && mv "$work/pasted.ppm" "$work/window.ppm"
  done
fi
pnmquant 256 <"$work/window.ppm" 2>/dev/null | pnmtopng -compression 9 >"$output"
rm -rf "$work"
echo "Saved $output"
