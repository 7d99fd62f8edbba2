#!/usr/bin/env bash
# A sound server with no device at all (a daemon started with only its protocol module): the
# window's program, with SDL left to choose its audio driver, opens its window, says once that
# there is no sound and plays on silently, and a signal still ends it with status 0. With a sink
# loaded into the same server it plays into it and says nothing. Every wait is bounded; skipped
# (status 77) only when the tools are missing or no sound server can be started at all.
#
#   no_sink_test.sh ZUN_KORBA [KEEP_DIR]
set -uo pipefail
program=${1:?usage: no_sink_test.sh ZUN_KORBA [KEEP_DIR]}
keep=${2:-}
name=no_sink_test work_prefix=zk-nosink
# shellcheck source=private_sound.sh
. "$(dirname "$0")/private_sound.sh"
fail() { echo "no_sink_test: FAILED: $*"; cat "$work/player.log" 2>/dev/null; exit 1; }

if ! start_daemon pulse.log no-sink; then
  echo "no_sink_test: SKIPPED: the PulseAudio daemon did not start within 5 s:"
  tail -n 5 "$work/pulse.log" 2>/dev/null
  exit $SKIP
fi
pactl info | grep -q '^Default Sink: (null)' || fail "the daemon has a sink: $(pactl info | grep Default)"
start_display || fail "Xvfb did not start within 5 s"

# play SECONDS: the program in the window for SECONDS, then SIGTERM; sets $status.
play() {
  # In a sanitized build, what D-Bus (under SDL) leaves allocated at exit would add to standard error.
  env -u SDL_AUDIODRIVER DISPLAY=":$display" SDL_VIDEODRIVER=x11 \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    timeout -k 5 30 "$program" >"$work/player.out" 2>"$work/player.log" &
  local player=$!
  pids+=("$player")
  sleep "$1"
  kill -0 "$player" 2>/dev/null || { wait "$player"; fail "the program ended by itself (status $?)"; }
  [ -n "$2" ] && { eval "$2" || fail "$3"; }
  kill -TERM "$player"
  wait "$player"
  status=$?
}

play 2.5 'DISPLAY=":$display" xdotool search --name "^ZUN KORBA\$" >/dev/null' "no window opened"
[ $status -eq 0 ] || fail "status $status at SIGTERM (139 is the crash in SDL's PulseAudio driver)"
said=$(cat "$work/player.log")
[ "$said" = "zun-korba: no sound (the sound server has no output device); playing silently" ] ||
  fail "it said: '$said' (one line about the sound is right)"
echo "no_sink_test: no sink: '$said', status 0"

pactl load-module module-null-sink sink_name=zk rate=48000 format=float32le channels=1 >/dev/null ||
  fail "the null sink could not be loaded"
play 2.5 '[ -n "$(pactl list short sink-inputs)" ]' "with a sink, the program's stream did not reach it"
[ $status -eq 0 ] || fail "with a sink: status $status at SIGTERM"
[ ! -s "$work/player.log" ] || fail "with a sink it said: $(cat "$work/player.log")"
echo "no_sink_test: with a sink: it played into it and said nothing, status 0"
