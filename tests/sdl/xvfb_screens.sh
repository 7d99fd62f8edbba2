#!/usr/bin/env bash
# The real window on small and changing screens under Xvfb with a window manager (openbox):
# on a 320 x 200 screen it opens with its frame inside the screen, and Alt+Enter gives it the
# whole screen (the picture letterboxed in it, the status line not cut off); after the window
# manager dies and another starts, the first Alt+Enter still changes fullscreen; when a panel
# takes 300 rows of a 1024 x 768 screen, the window moves and shrinks into what is left, still at
# 4:3; and when the screen itself shrinks to 800 x 600 (a resizable Xephyr inside Xvfb), so does
# the window. Every wait is bounded.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb.sh"
bin=${1:?usage: xvfb_screens.sh BUILD_DIR}
for tool in Xvfb xdotool xprop xwininfo xev openbox; do
  command -v $tool >/dev/null || { echo "xvfb_screens: $tool is not installed (scripts/install-deps test)"; exit 77; }
done
work=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; rm -rf "$work"; }
trap cleanup EXIT
fail() { echo "xvfb_screens: FAILED: $*"; cat "$work/err.log" 2>/dev/null; exit 1; }

wm=""
start_wm() {
  HOME="$work/home" openbox --config-file /dev/null >/dev/null 2>&1 &
  wm=$!
  pids+=("$wm")
  for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0; sleep 0.1; done
  fail "the window manager did not start"
}
stop_wm() { kill "$wm"; wait "$wm" 2>/dev/null; xprop -root -remove _NET_SUPPORTING_WM_CHECK; }
start_game() {
  # In a sanitized build, what D-Bus (under SDL) leaves allocated at exit would change the status.
  HOME="$work/home" SDL_AUDIODRIVER=dummy ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    "$bin/zun-korba" "$@" 2>"$work/err.log" &
  pids+=("$!")
  win=$(game_window)
  [ -n "$win" ] || fail "no window"
}
# The window with its frame, as "x y w h" (the frame's extents from the window manager).
framed() {
  local x y w h l=0 r=0 t=0 b=0
  x=$(xwininfo -id "$win" | awk '/Absolute upper-left X/ {print $4}')
  y=$(xwininfo -id "$win" | awk '/Absolute upper-left Y/ {print $4}')
  w=$(xwininfo -id "$win" | awk '/Width:/ {print $2}')
  h=$(xwininfo -id "$win" | awk '/Height:/ {print $2}')
  read -r l r t b < <(xprop -id "$win" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ',')
  echo "$((x - ${l:-0})) $((y - ${t:-0})) $((w + ${l:-0} + ${r:-0})) $((h + ${t:-0} + ${b:-0}))"
}
inside() {  # X Y W H: the framed window lies within that rectangle
  local fx fy fw fh
  read -r fx fy fw fh < <(framed)
  [ "$fx" -ge "$1" ] && [ "$fy" -ge "$2" ] && [ $((fx + fw)) -le $(($1 + $3)) ] && [ $((fy + fh)) -le $(($2 + $4)) ]
}
full() { xprop -id "$win" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN; }
wait_for() {  # SECONDS COMMAND...: until the command holds
  local limit=$1; shift
  for _ in $(seq $((limit * 10))); do "$@" && return 0; sleep 0.1; done
  return 1
}
mkdir -p "$work/home"

# A 320 x 200 screen.
start_xvfb xvfb_screens 320x200x24 || exit 1
pids+=("$xvfb_pid")
start_wm
start_game
wait_for 4 inside 0 0 320 200 || fail "on a 320 x 200 screen the window stays at $(framed) (with its frame)"
echo "320 x 200 screen: the window with its frame at $(framed)"
xdotool key --window "$win" alt+Return
wait_for 3 full || fail "Alt+Enter gave no fullscreen"
sleep 0.5
geometry=$(xwininfo -id "$win" | awk '/Absolute upper-left X|Absolute upper-left Y|Width:|Height:/ {print $NF}' | tr '\n' ' ')
[ "$geometry" = "0 0 320 200 " ] || fail "in fullscreen the window is at $geometry (x y w h), not the whole screen"
echo "320 x 200 screen, fullscreen: $geometry"
xdotool key --window "$win" alt+Return
wait_for 3 bash -c "! xprop -id $win _NET_WM_STATE | grep -q FULLSCREEN" || fail "Alt+Enter did not leave fullscreen"

# The window manager dies; Alt+Enter meanwhile reaches none; another starts.
stop_wm
xdotool key --window "$win" alt+Return
sleep 1.5
start_wm
sleep 1.5
if full; then before=full; else before=windowed; fi
xdotool key --window "$win" alt+Return
if [ $before = full ]; then
  wait_for 3 bash -c "! xprop -id $win _NET_WM_STATE | grep -q FULLSCREEN" || fail "after the window manager came back, the first Alt+Enter left the window in fullscreen"
else
  wait_for 3 full || fail "after the window manager came back, the first Alt+Enter did nothing"
fi
echo "window manager back: the first Alt+Enter changed the window from $before"
kill "$xvfb_pid"

# A panel takes the top 300 rows of a 1024 x 768 screen.
start_xvfb xvfb_screens 1024x768x24 || exit 1
pids+=("$xvfb_pid")
start_wm
start_game
wait_for 4 inside 0 0 1024 768 || fail "the window is at $(framed) on a 1024 x 768 screen"
xev -geometry 50x50+0+0 -name zk-panel >/dev/null 2>&1 &
pids+=("$!")
panel=$(timeout 10 xdotool search --sync --name '^zk-panel$' | head -n 1)
xprop -id "$panel" -f _NET_WM_STRUT 32c -set _NET_WM_STRUT 0,0,300,0
wait_for 4 inside 0 300 1024 468 || fail "with a panel over 300 rows the window stays at $(framed)"
w=$(xwininfo -id "$win" | awk '/Width:/ {print $2}')
h=$(xwininfo -id "$win" | awk '/Height:/ {print $2}')
[ $((w * 3 - h * 4)) -le 4 ] && [ $((h * 4 - w * 3)) -le 4 ] || fail "the window is ${w} x ${h}, not 4:3"
echo "a panel over 300 rows: the window with its frame at $(framed), ${w} x ${h}"
kill "$xvfb_pid"

# The screen itself shrinks: Xephyr's screen follows the size of its window on an outer Xvfb.
if ! command -v Xephyr >/dev/null; then
  echo "xvfb_screens: the shrinking screen not tried: Xephyr is not installed (scripts/install-deps test)"
  exit 0
fi
start_xvfb xvfb_screens 1280x1024x24 || exit 1
pids+=("$xvfb_pid")
outer=$DISPLAY
exec 4<> <(:)
Xephyr -displayfd 4 -screen 1024x768 -resizeable -nolisten tcp >/dev/null 2>&1 &
pids+=("$!")
read -r -t 10 inner <&4 || fail "Xephyr did not start"
exec 4<&-
nested=$(DISPLAY=$outer timeout 10 xdotool search --sync --class Xephyr | head -n 1)
export DISPLAY=":$inner"
start_wm
start_game
wait_for 4 inside 0 0 1024 768 || fail "the window is at $(framed) on a 1024 x 768 screen"
DISPLAY=$outer xdotool windowsize "$nested" 800 600
wait_for 3 bash -c "xdpyinfo | grep -q 'dimensions: *800x600'" || fail "Xephyr's screen did not shrink"
wait_for 4 inside 0 0 800 600 || fail "the screen shrank to 800 x 600 and the window stays at $(framed)"
w=$(xwininfo -id "$win" | awk '/Width:/ {print $2}')
h=$(xwininfo -id "$win" | awk '/Height:/ {print $2}')
[ $((w * 3 - h * 4)) -le 4 ] && [ $((h * 4 - w * 3)) -le 4 ] || fail "the window is ${w} x ${h}, not 4:3"
echo "the screen shrank to 800 x 600: the window with its frame at $(framed), ${w} x ${h}"
