#!/usr/bin/env bash
# The real window under Xvfb with its clocks moved by libfaketime while game 1 is played: ahead by
# ten hours (as after Ctrl+Z overnight), or back by a quarter of an hour (ZK_CLOCK_BACK=1, below).
# Ahead, the game ends at once as a timed-out one and the program goes on through its screens to
# exit 0; back, the game neither freezes (Esc still ends it) nor errs. Either way the recording
# replays with --check to the same end.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb.sh"
bin=${1:?usage: xvfb_clock_steps.sh BUILD_DIR}
for tool in Xvfb xdotool faketime; do
  command -v $tool >/dev/null || { echo "xvfb_clock_steps: $tool is not installed"; exit 77; }
done
lib=$(ls /usr/lib/*/faketime/libfaketime.so.1 2>/dev/null | head -n 1)
[ -n "$lib" ] || { echo "xvfb_clock_steps: no libfaketime.so.1"; exit 77; }
# Sanitizers and an LD_PRELOAD of another library do not mix.
[ -z "${ASAN_OPTIONS:-}" ] || { echo "xvfb_clock_steps: not under the sanitizers"; exit 77; }
work=$(mktemp -d)
cleanup() { jobs -p | xargs -r kill 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

# session NAME STEP: STEP is the clock's offset after a few seconds of play ("+36000", "-900").
session() {
  local name=$1 step=$2 dir="$work/$1"
  mkdir -p "$dir/out"
  start_xvfb "$name" || return 1
  local xvfb=$xvfb_pid
  echo "+0" >"$dir/offset"
  HOME="$dir" XDG_CONFIG_HOME="$dir/.config" SDL_AUDIODRIVER=dummy LD_PRELOAD="$lib" \
    FAKETIME_TIMESTAMP_FILE="$dir/offset" FAKETIME_CACHE_DURATION=1 \
    "$bin/zun-korba" --window 640x480 --record "$dir/rec.txt" 2>"$dir/err.log" &
  local g=$!
  local win
  win=$(game_window)
  [ -n "$win" ] || { echo "$name: no window"; kill $g $xvfb; return 1; }
  k() { xdotool key --window "$win" "$@"; sleep 0.6; }
  into_game "$win" n 1
  for i in 1 2 3 4; do xdotool mousemove_relative -- 30 0; sleep 0.5; done
  echo "$step" >"$dir/offset"
  sleep 2.5          # the offset is read again within a second
  for i in 1 2 3 4; do xdotool mousemove_relative -- -30 0; sleep 0.5; done
  # Ahead: the game is over already and this Esc reaches the screens after it; back: it ends it.
  k Escape; sleep 1
  local status=124
  for i in $(seq 150); do
    kill -0 $g 2>/dev/null || { wait $g 2>/dev/null; status=$?; break; }
    if [ $((i % 30)) = 1 ]; then k space; k space; xdotool type --window "$win" n; k Return; fi
    sleep 0.1
  done
  [ $status -ne 124 ] || kill -KILL $g 2>/dev/null
  kill $xvfb 2>/dev/null
  if [ $status -ne 0 ]; then echo "$name: exit status $status"; tail -n 5 "$dir/err.log"; return 1; fi
  if grep -q 'Illegal function call' "$dir/err.log"; then echo "$name: an illegal function call"; return 1; fi
  local rec="$dir/rec.txt"
  grep -q '^clock ' "$rec" || { echo "$name: no clock line"; return 1; }
  local highest
  highest=$(grep '^clock ' "$rec" | tail -n 1 | cut -d' ' -f2)
  case $step in
    +*) awk -v c="$highest" 'BEGIN { exit !(c > 36000) }' || { echo "$name: the clock never jumped ($highest)"; return 1; } ;;
    -*) awk -v c="$highest" 'BEGIN { exit !(c < 100) }' || { echo "$name: the clock went back in the recording ($highest)"; return 1; } ;;
  esac
  timeout 60 "$bin/zun-korba-headless" --check "$rec" "$dir/out" >"$dir/log" 2>"$dir/replay.err"
  status=$?
  grep -q '^check same$' "$dir/log" || status=1
  if [ $status -ne 0 ] || [ -s "$dir/replay.err" ]; then
    echo "$name: the replay: status $status"; cat "$dir/replay.err"; grep '^check' "$dir/log"; return 1
  fi
  echo "$name: last clock $highest, $(grep -c '' "$rec") lines, $(tail -n 2 "$dir/log" | head -n 1)"
}

session ahead "+36000" >"$work/ahead.out" 2>&1 & a=$!
# A step back taken while the window sleeps is waited out by the window's own sleep (it sleeps
# until its clock reaches the time asked): ZK_CLOCK_BACK=1 runs that session too.
[ "${ZK_CLOCK_BACK:-0}" = 1 ] && { session back "-900" >"$work/back.out" 2>&1 & b=$!; }
failed=0
wait $a || failed=1
cat "$work/ahead.out"
if [ -n "${b:-}" ]; then
  wait $b || failed=1
  cat "$work/back.out"
fi
exit $failed
