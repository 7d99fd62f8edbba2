#!/usr/bin/env bash
# The sound server going away and coming back, at real speed: zk_sound_check keeps the demo
# bouncing in a real window (Xvfb) into a private PulseAudio daemon; the daemon is killed outright,
# the player must say once that the sound is gone and play on at the same pace, and when a new
# daemon listens on the same socket it must open the device again by itself, after which the
# recorded bounces must sound on time. Every wait is bounded; the test is skipped (status 77) only
# when the tools are missing or no sound server can be started at all.
#
#   server_restart_test.sh ZK_SOUND_CHECK [KEEP_DIR]
set -uo pipefail
check=${1:?usage: server_restart_test.sh ZK_SOUND_CHECK [KEEP_DIR]}
SECONDS_PLAYED=14
keep=${2:-}
name=server_restart_test work_prefix=zk-restart
# shellcheck source=private_sound.sh
. "$(dirname "$0")/private_sound.sh"
fail() { echo "server_restart_test: FAILED: $*"; cat "$work/player.log" 2>/dev/null; exit 1; }

# True once a client plays into the sink, within $1 tenths of a second.
wait_for_player_stream() {
  for _ in $(seq 1 "$1"); do
    [ -n "$(pactl list short sink-inputs 2>/dev/null)" ] && return 0
    sleep 0.1
  done
  return 1
}
lost_lines() { grep -c "the sound device is gone" "$work/player.log" 2>/dev/null; }

if ! start_daemon pulse1.log; then
  echo "server_restart_test: SKIPPED: the PulseAudio daemon did not start within 5 s:"
  tail -n 5 "$work/pulse1.log" 2>/dev/null
  exit $SKIP
fi

start_display || fail "Xvfb did not start within 5 s"

DISPLAY=":$display" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=pulseaudio \
  timeout -k 5 60 "$check" play-long "$work/schedule.txt" $SECONDS_PLAYED "$work/listening" \
  >"$work/player.out" 2>"$work/player.log" &
player=$!
pids+=("$player")

wait_for_player_stream 100 || fail "the player's stream did not reach the first daemon within 10 s"
sleep 1.5
kill -9 "$daemon"
wait "$daemon" 2>/dev/null
echo "server_restart_test: the sound server was killed"
for _ in $(seq 1 50); do
  [ "$(lost_lines)" -ge 1 ] && break
  sleep 0.1
done
[ "$(lost_lines)" -ge 1 ] || fail "the player did not say within 5 s that the sound is gone"
kill -0 "$player" 2>/dev/null || fail "the player ended when the sound server went away"
sleep 1

start_daemon pulse2.log || fail "the second daemon did not start within 5 s"
echo "server_restart_test: a new sound server listens on the same socket"
# The player looks for the device every 3 s: two chances.
wait_for_player_stream 65 || fail "the player did not open the sound device again within 6.5 s"
echo "server_restart_test: the player's stream is back"

start_recording "$work/recording.raw" || fail "parec recorded nothing within 5 s"
touch "$work/listening"  # the tones scheduled from now on are checked

wait "$player"
status=$?
stop_recording
cat "$work/player.out" "$work/player.log"
[ $status -eq 0 ] || fail "the player ended with status $status"
[ "$(lost_lines)" -eq 1 ] || fail "the player said $(lost_lines) times that the sound is gone (once is right)"
grep -q "sound is back" "$work/player.log" || fail "the player did not say the sound is back"
timeout 60 "$check" analyze-tail "$work/recording.raw" "$work/schedule.txt"
