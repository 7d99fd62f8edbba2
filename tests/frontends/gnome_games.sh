#!/usr/bin/env bash
# GNOME Games as a player meets the core: installed (into a staging prefix) with its descriptor, the
# game is listed with its icon and starts with no content at 4:3; in the gamepad mode (the keyboard
# as GNOME Games' RetroPad: Enter Start, W X, the arrows the d-pad) a pad-only session reaches
# game 1; dragging the mouse across the picture with the middle button steers the funnel (GNOME
# Games tells the pointer's place only while a button is held, and the middle one throws nothing),
# and so does the d-pad. Under Xvfb with software GL, a
# private HOME. Skipped (77) without GNOME Games, Xvfb, xdotool or ImageMagick.
# usage: gnome_games.sh BUILD_DIR OUTDIR
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../support/xvfb.sh"
build=${1:?usage: gnome_games.sh BUILD_DIR OUTDIR}
out=${2:?usage: gnome_games.sh BUILD_DIR OUTDIR}
for tool in /usr/games/gnome-games Xvfb xdotool import dbus-run-session python3; do
  command -v "$tool" >/dev/null || { echo "gnome_games: $tool is not installed (scripts/install-deps frontends)"; exit 77; }
done
rm -rf "$out"
mkdir -p "$out/home"
arch=$(gcc -print-multiarch 2>/dev/null || echo x86_64-linux-gnu)
DESTDIR="$out/stage" cmake --install "$build" --prefix /usr >/dev/null
libretro="$out/stage/usr/lib/$arch/libretro"
[ -f "$libretro/zun-korba.libretro" ] || { echo "gnome_games: no descriptor installed"; exit 1; }

group=""
cleanup() {
  [ -n "$group" ] && kill -- "-$group" 2>/dev/null || true
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
start_xvfb gnome_games 1024x768x24 20 || exit 1

failed=0
check() {  # check OK WHAT [DETAIL]
  if [ "$1" = 1 ]; then echo "ok - $2${3:+: $3}"; else echo "FAIL - $2${3:+: $3}"; failed=1; fi
}
shot() { import -window root -depth 8 "$out/$1.ppm"; convert "$out/$1.ppm" "$out/$1.png"; }
picture() { python3 "$here/picture.py" "$@"; }

env HOME="$out/home" XDG_DATA_DIRS="$out/stage/usr/share:/usr/share" LIBRETRO_PLUGIN_PATH="$libretro" \
  LIBGL_ALWAYS_SOFTWARE=1 GDK_BACKEND=x11 NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory \
  setsid dbus-run-session -- /usr/games/gnome-games >"$out/gnome-games.log" 2>&1 &
group=$!
win=$(timeout 20 xdotool search --sync --name '^Games$' | head -n 1 || true)
[ -n "$win" ] || { echo "gnome_games: no window"; tail -5 "$out/gnome-games.log"; exit 1; }
sleep 3
shot library
# The game's tile: the donut of its icon, the only light greys below the header.
read -r tx ty < <(python3 -c "
import sys; sys.path.insert(0, '$here'); import picture
w, h, px = picture.read_ppm('$out/library.ppm')
pts = [(x, y) for y in range(100, min(h, 400), 2) for x in range(0, w, 2)
       if px[(y*w+x)*3] > 0xb0 and abs(px[(y*w+x)*3] - px[(y*w+x)*3+2]) < 16]
print(sum(p[0] for p in pts)//max(1, len(pts)), sum(p[1] for p in pts)//max(1, len(pts))) if pts else print('0 0')
")
check "$([ "$tx" -gt 0 ] && echo 1 || echo 0)" "the installed descriptor lists the game" "icon at $tx,$ty"
xdotool mousemove "$tx" "$ty" click 1
sleep 4
runner=$(ps -o pid=,args= -g "$group" | awk '/retro-runner/ {print $1; exit}')
loaded=0
[ -n "$runner" ] && grep -q zun_korba_libretro "/proc/$runner/maps" 2>/dev/null && loaded=1
check "$loaded" "the game starts with no content in GNOME Games' runner"
shot title
read -r x0 y0 x1 y1 ratio < <(picture box "$out/title.ppm")
check "$(python3 -c "print(int(abs($ratio - 4/3) < 0.01))")" "the picture is 4:3" "$((x1 - x0)) x $((y1 - y0)), $ratio"

# A pad-only session to game 1 (gamepad mode, GNOME Games' default): Start through the title, the
# introduction and the name; X for sound; the d-pad's left for game 1; Start on.
# A key held a few frames: the runner reads the pad once a frame.
pad() { xdotool keydown "$1"; sleep 0.1; xdotool keyup "$1"; sleep "${2:-0.7}"; }
xdotool mousemove "$(( (x0 + x1) / 2 ))" "$(( (y0 + y1) / 2 ))" click 1  # the keyboard's focus: the picture
sleep 0.5
pad Return 1.5; pad Return 1.5; pad Return; pad w; pad Return; pad Left; pad Return 2.5
pad Return 1.5; pad Return 2
shot game1
x_start=$(picture funnel "$out/game1.ppm" || echo 0)
status=$(python3 -c "
import sys; sys.path.insert(0, '$here'); import picture
w, h, px = picture.read_ppm('$out/game1.ppm')
y = $y1 - ($y1 - $y0) // 50
print(sum(1 for x in range($x0, $x1) if px[(y*w+x)*3+1] > 0xa0))")
check "$([ "$x_start" -gt 0 ] && [ "$status" -gt 20 ] && echo 1 || echo 0)" "a pad alone reaches game 1" \
  "the funnel at x $x_start, the status line lit"

# The mouse dragged across the picture steers the funnel to the right, then the d-pad left.
cy=$(( (y0 + y1) / 2 ))
xdotool mousemove $((x0 + 20)) "$cy" mousedown 2
for x in $(seq $((x0 + 20)) 8 $((x1 - 20))); do xdotool mousemove "$x" "$cy"; sleep 0.02; done
xdotool mouseup 2
sleep 0.5
shot dragged
x_dragged=$(picture funnel "$out/dragged.ppm" || echo 0)
check "$([ "$x_dragged" -gt $((x_start + 40)) ] && echo 1 || echo 0)" "mouse motion steers the funnel" \
  "x $x_start to $x_dragged"
xdotool keydown Left; sleep 1; xdotool keyup Left; sleep 0.5
shot dpad
x_dpad=$(picture funnel "$out/dpad.ppm" || echo 0)
check "$([ "$x_dpad" -lt $((x_dragged - 40)) ] && echo 1 || echo 0)" "the d-pad steers the funnel" \
  "x $x_dragged to $x_dpad"
echo "gnome_games: screenshots in $out"
exit "$failed"
