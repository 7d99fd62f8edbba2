#!/usr/bin/env bash
# A session recorded in the real window under Xvfb (xdotool plays the opening screens and some
# seconds of game 1, then leaves through the program's own screens), with dump and snap lines put
# into the recording every few lines, replayed twice: headless (zun-korba-headless --check) and in
# the window (zun-korba --replay --replay-out) while xdotool types, clicks, moves the mouse and
# pauses at it. Both must give the same log (every tone, mode change and the check of the end)
# and the same files byte for byte.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb.sh"
bin=${1:?usage: xvfb_replay.sh BUILD_DIR [PLAY_SECONDS]}
play=${2:-8}
for tool in Xvfb xdotool; do
  command -v $tool >/dev/null || { echo "xvfb_replay: $tool is not installed (scripts/install-deps test)"; exit 77; }
done
work=$(mktemp -d)
cleanup() { jobs -p | xargs -r kill 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
fail() { echo "xvfb_replay: $*"; exit 1; }

start_xvfb xvfb_replay || exit 1
export HOME="$work" XDG_CONFIG_HOME="$work/.config" SDL_AUDIODRIVER=dummy
# waits for the program to end by itself; its status. With an ANSWER command, that is run every
# 5 s meanwhile (a loaded machine may still have been sliding the end screen at the first answer).
ended() {
  local pid=$1 limit=$2 answer=${3:-}
  for i in $(seq $((limit * 10))); do
    kill -0 "$pid" 2>/dev/null || { wait "$pid"; return $?; }
    if [ -n "$answer" ] && [ $((i % 50)) = 0 ]; then $answer; fi
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null
  return 124
}

# --- the session, recorded
"$bin/zun-korba" --window 640x480 --record "$work/rec.txt" 2>"$work/rec.err" &
game=$!
win=$(game_window)
[ -n "$win" ] || fail "no window to record"
k() { xdotool key --window "$win" "$@"; sleep 0.6; }
into_game "$win" y 1
end=$((SECONDS + play))
while [ $SECONDS -lt $end ]; do
  xdotool mousemove_relative -- 40 0; sleep 0.15
  xdotool mousemove_relative -- -25 0; sleep 0.15
  xdotool click 1; sleep 0.2
  xdotool mousedown 1; xdotool mousemove_relative -- 15 0; sleep 0.4; xdotool mouseup 1
done
leave() { k space; k space; xdotool type --window "$win" n; k Return; }
k Escape; sleep 1; leave
status=0
ended $game 20 leave || status=$?
[ $status -eq 0 ] || fail "the recorded session ended with status $status: $(tail -n 3 "$work/rec.err")"
grep -q '^expect ' "$work/rec.txt" || fail "the recording has no expect line"
grep -q '^moves ' "$work/rec.txt" || fail "the recording has no motion"

# --- files asked for along the way: a dump every 25 lines and a snapshot every 100, from line 30
awk 'NR >= 30 && NR % 25 == 0 { printf "dump d%05d.bin\n", NR }
     NR >= 30 && NR % 100 == 0 { printf "snap s%05d.png\n", NR }
     { print }' "$work/rec.txt" >"$work/replay.txt"
files=$(grep -cE '^(dump|snap) ' "$work/replay.txt")
[ "$files" -ge 4 ] || fail "only $files files asked for in $(grep -c '' "$work/rec.txt") lines"

# --- headless
mkdir -p "$work/headless" "$work/window"
timeout 60 "$bin/zun-korba-headless" --check "$work/replay.txt" "$work/headless" >"$work/headless.log" \
  2>"$work/headless.err" || fail "the headless replay: status $? $(cat "$work/headless.err")"

# --- in the window, with the devices busy: none of it may reach the game
"$bin/zun-korba" --window 640x480 --replay "$work/replay.txt" --replay-out "$work/window" \
  >"$work/window.log" 2>"$work/window.err" &
game=$!
win=$(game_window)
[ -n "$win" ] || fail "no window to replay in"
sleep 3
for _ in 1 2 3; do
  xdotool key --window "$win" space a Return n; sleep 0.3
  xdotool mousemove_relative -- 60 0 click 1 click 3; sleep 0.3
  xdotool type --window "$win" 9y; sleep 0.3
done
xdotool key --window "$win" Pause; sleep 1.5; xdotool key --window "$win" Pause
status=0
ended $game 90 || status=$?
[ $status -eq 0 ] || fail "the replay in the window: status $status $(tail -n 3 "$work/window.err")"

grep -qx 'check same' "$work/window.log" || fail "the window's replay: $(grep '^check' "$work/window.log")"
if ! diff -q "$work/headless.log" "$work/window.log" >/dev/null; then
  diff "$work/headless.log" "$work/window.log" | head -n 10
  fail "the logs differ"
fi
for f in "$work"/headless/*; do
  name=$(basename "$f")
  cmp -s "$f" "$work/window/$name" || fail "$name differs between the headless and the window replay"
done
# A file asked for on a line the session never reached (after its end) is written by neither.
written=$(ls "$work/headless" | wc -l)
[ "$written" -ge 4 ] || fail "the headless replay wrote $written files of $files asked for"
[ "$(ls "$work/window" | wc -l)" -eq "$written" ] || fail "the window wrote $(ls "$work/window" | wc -l) files, headless $written"
echo "xvfb_replay: $(grep -c '' "$work/rec.txt") lines, $(grep -c '^tone ' "$work/window.log") tones, $written files: the same"
