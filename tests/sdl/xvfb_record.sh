#!/usr/bin/env bash
# The real window under Xvfb, played by xdotool with --record: through the opening screens, then
# PLAY seconds (default 30) of a game with motion, clicks, held buttons and keys. Each recording
# replays in the headless runner with --check to the same end: game time, tone log and last
# picture. Three runs of each game end the program through its own screens; one is cut short by
# SIGTERM in play (the window's quit: still checked), one by SIGKILL (no `expect` line: it must
# replay to its last line with no error). All sessions run at once, each on its own display.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb.sh"
bin=${1:?usage: xvfb_record.sh BUILD_DIR [PLAY_SECONDS]}
play=${2:-30}
for tool in Xvfb xdotool; do
  command -v $tool >/dev/null || { echo "xvfb_record: $tool is not installed (scripts/install-deps test)"; exit 77; }
done
work=$(mktemp -d)
cleanup() { jobs -p | xargs -r kill 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
asan_options="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# session NAME GAME ENDING: ENDING is "end" (Esc, the screens, "n"), "term" or "kill" in play.
session() {
  local name=$1 game=$2 ending=$3 dir="$work/$1"
  mkdir -p "$dir/out"
  start_xvfb "$name" || return 1
  local xvfb=$xvfb_pid
  HOME="$dir" XDG_CONFIG_HOME="$dir/.config" SDL_AUDIODRIVER=dummy ASAN_OPTIONS="$asan_options" \
    "$bin/zun-korba" --window 640x480 --record "$dir/rec.txt" 2>"$dir/err.log" &
  local g=$!
  local win
  win=$(game_window)
  [ -n "$win" ] || { echo "$name: no window"; kill $g $xvfb; return 1; }
  k() { xdotool key --window "$win" "$@"; sleep 0.6; }
  into_game "$win" y "$game"
  local end=$((SECONDS + play))
  while [ $SECONDS -lt $end ]; do
    xdotool mousemove_relative -- 40 0; sleep 0.15
    xdotool mousemove_relative -- -25 0; sleep 0.15
    xdotool click 1; sleep 0.2
    xdotool mousedown 1; xdotool mousemove_relative -- 15 0; sleep 0.5; xdotool mouseup 1
    xdotool click 3; sleep 0.1
    [ "$game" = 2 ] || xdotool key --window "$win" a   # any key ends game 2
    sleep 0.2
  done
  case $ending in
    end) k Escape; sleep 1; k space; k space; xdotool type --window "$win" n; k Return ;;
    term) kill -TERM $g ;;
    kill) kill -KILL $g ;;
  esac
  local status=124
  for i in $(seq 150); do
    kill -0 $g 2>/dev/null || { wait $g 2>/dev/null; status=$?; break; }
    # A loaded machine may have been still sliding the end screen: answer again.
    if [ "$ending" = end ] && { [ "$i" = 50 ] || [ "$i" = 100 ]; }; then k space; k space; k n; k Return; fi
    sleep 0.1
  done
  [ $status -ne 124 ] || kill -KILL $g 2>/dev/null
  kill $xvfb 2>/dev/null
  local want=0
  [ "$ending" = kill ] && want=137
  if [ $status -ne $want ]; then echo "$name: exit status $status"; tail -n 5 "$dir/err.log"; return 1; fi
  local rec="$dir/rec.txt"
  for what in '^press left' '^release left' '^press right' '^clock '; do
    grep -q "$what" "$rec" || { echo "$name: no '$what' line in the recording"; return 1; }
  done
  # Game 2 never reads the motion (its arrows turn on the buttons): nothing of it to record.
  [ "$game" = 2 ] || grep -q '^moves ' "$rec" || { echo "$name: no motion in the recording"; return 1; }
  [ "$game" = 2 ] || grep -q '^key a' "$rec" || { echo "$name: no key in the recording"; return 1; }
  case $ending in
    end) grep -q '^run 3600$' "$rec" || { echo "$name: the program did not end by itself"; return 1; } ;;
    term) grep -q '^quit$' "$rec" || { echo "$name: no quit line"; return 1; } ;;
  esac
  if [ "$ending" = kill ]; then
    ! grep -q '^expect ' "$rec" || { echo "$name: a killed recording has an expect line"; return 1; }
    [ "$(tail -c 1 "$rec" | od -An -c | tr -d ' ')" = '\n' ] || { echo "$name: a line cut short"; return 1; }
    timeout 60 "$bin/zun-korba-headless" "$rec" "$dir/out" >"$dir/log" 2>"$dir/replay.err"
    status=$?
  else
    timeout 60 "$bin/zun-korba-headless" --check "$rec" "$dir/out" >"$dir/log" 2>"$dir/replay.err"
    status=$?
    grep -q '^check same$' "$dir/log" || status=1
  fi
  if [ $status -ne 0 ] || [ -s "$dir/replay.err" ]; then
    echo "$name: the replay: status $status"; cat "$dir/replay.err"; grep '^check' "$dir/log"; return 1
  fi
  echo "$name: $(grep -c '' "$rec") lines, $(grep -c '^tone ' "$dir/log") tones, $(tail -n 2 "$dir/log" | head -n 1)"
}

pids=()
names=()
for run in 1 2 3; do
  for game in 1 2 3; do
    session "game$game-run$run" $game end >"$work/game$game-run$run.out" 2>&1 &
    pids+=($!) names+=("game$game-run$run")
  done
done
session term-game1 1 term >"$work/term-game1.out" 2>&1 & pids+=($!) names+=(term-game1)
session kill-game3 3 kill >"$work/kill-game3.out" 2>&1 & pids+=($!) names+=(kill-game3)
failed=0
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || failed=1
  cat "$work/${names[$i]}.out"
done
exit $failed
