#!/usr/bin/env bash
# The real window under Xvfb, driven by xdotool as a player would: Ctrl+F5 on the title screen
# saves a screenshot in ~/Pictures that matches the runner's snapshot at every logical pixel's
# centre; in game 2 (which any key ends) Ctrl+F5, Ctrl+F8, Ctrl+F11 and PrintScreen leave the
# game going, and so do they while it is paused, and the key that resumes it; a plain key then
# ends it. The window carries the icon.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb.sh"
bin=${1:?usage: xvfb_host_keys.sh BUILD_DIR}
for tool in Xvfb xdotool; do
  command -v $tool >/dev/null || { echo "xvfb_host_keys: $tool is not installed (scripts/install-deps test)"; exit 77; }
done
work=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"; }
trap cleanup EXIT

# The reference pictures from the runner.
cat > "$work/ref.txt" <<'SCRIPT'
wait
snap title.png
key Space
wait
key Space
wait
type Ada
key Enter
type y
key Enter
type 2
key Enter
run 1
key Space
wait
key Space
run 1
snap game2.png
SCRIPT
"$bin/zun-korba-headless" "$work/ref.txt" "$work" >/dev/null

start_xvfb xvfb_host_keys 1280x1024x24 || exit 1
pids+=("$xvfb_pid")
mkdir -p "$work/home/Pictures"
# In a sanitized build, what D-Bus (under SDL) leaves allocated at exit would change the status.
asan_options="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" SDL_AUDIODRIVER=dummy ASAN_OPTIONS="$asan_options" \
  "$bin/zun-korba" --window 640x480 2>"$work/err.log" &
game=$!
pids+=($game)
win=$(game_window)
# The window's icon, the metal donut at 64 pixels.
if command -v xprop >/dev/null; then
  xprop -id "$win" _NET_WM_ICON | grep -q "Icon (64 x 64)" ||
    { echo "xvfb_host_keys: the window has no icon"; exit 1; }
  echo "window icon: 64x64"
fi
shots() { ls "$work/home/Pictures" | wc -l; }
wait_for_shot() {  # N: until N screenshots exist
  for _ in $(seq 50); do [ "$(shots)" -ge "$1" ] && return 0; sleep 0.1; done
  echo "xvfb_host_keys: no screenshot"; cat "$work/err.log"; exit 1
}
newest() { ls -t "$work/home/Pictures"/* | head -n 1; }
press() { xdotool key --window "$win" "$@"; sleep 0.6; }

# The title screen is complete and waits for a key within a few seconds; on a loaded machine the
# shot is taken again until it is.
sleep 2
n=0
until n=$((n + 1)); press ctrl+F5; wait_for_shot "$n"; "$bin/shot_probe" "$(newest)" "$work/title.png"; do
  [ "$n" -lt 10 ] || { echo "xvfb_host_keys: the shot never matched the title screen"; exit 1; }
done

press space
press space
xdotool type --window "$win" --delay 50 Ada; press Return
xdotool type --window "$win" y; press Return
xdotool type --window "$win" 2; press Return
sleep 1
press space   # the instructions
press space   # the points screen: game 2 begins
sleep 1
press ctrl+F5 ctrl+F8 ctrl+F11 Print
wait_for_shot $((n + 2))
sleep 1
press ctrl+F5
wait_for_shot $((n + 3))
# Still game 2: the ball and its arrows, and the status line's name.
echo "game 2 going on: $("$bin/shot_probe" "$(newest)" "$work/game2.png" 140 80 180 104)"
"$bin/shot_probe" "$(newest)" "$work/game2.png" 30 192 100 199 >/dev/null
grep -q "volume 100, muted" "$work/err.log" || { cat "$work/err.log"; exit 1; }
grep -q "volume 90, muted" "$work/err.log"
kill -0 "$game"
# Paused, the window's keys (each after its modifier's own press) leave it paused, and the key
# that resumes is not the game's: game 2, which any key ends, goes on.
press Pause
press ctrl+F12 ctrl+F8 ctrl+F11 ctrl+F10
press a
sleep 1
press ctrl+F5
wait_for_shot $((n + 4))
"$bin/shot_probe" "$(newest)" "$work/game2.png" 140 80 180 104 >/dev/null ||
  { echo "xvfb_host_keys: a key while paused ended game 2"; exit 1; }
echo "paused, the window's keys kept the pause; the key that resumed reached no game"
n=$((n + 1))
press space   # any other key ends it
sleep 1
press ctrl+F5
wait_for_shot $((n + 4))
if "$bin/shot_probe" "$(newest)" "$work/game2.png" 140 80 180 104 >/dev/null; then
  echo "xvfb_host_keys: game 2 did not end on a plain key"; exit 1
fi
kill -TERM "$game"  # as a closed window or a logout ends it: status 0
status=0
wait "$game" || status=$?
if [ "$status" -ne 0 ]; then echo "xvfb_host_keys: exit status $status"; tail -n 20 "$work/err.log"; exit 1; fi
echo "screenshots: $(ls "$work/home/Pictures" | tr '\n' ' ')"
grep -c "screenshot saved as $work/home/Pictures/zun-korba-" "$work/err.log"
