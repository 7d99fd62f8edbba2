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
SKIP=77
SECONDS_PLAYED=14

for tool in pulseaudio pactl parec Xvfb; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "server_restart_test: SKIPPED: $tool is not installed (scripts/install-deps installs it)"
    exit $SKIP
  fi
done

keep=${2:-}
work=${keep:-$(mktemp -d /tmp/zk-restart.XXXXXX)}
mkdir -p "$work/run" "$work/home"
chmod 700 "$work/run"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  # Each gets 2 s to go, then is killed outright: the test never waits on a stuck process.
  for p in "${pids[@]}"; do
    for _ in $(seq 1 20); do kill -0 "$p" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$p" 2>/dev/null
    wait "$p" 2>/dev/null
  done
  [ -n "$keep" ] || rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "server_restart_test: FAILED: $*"; cat "$work/player.log" 2>/dev/null; exit 1; }

# A daemon of our own: private runtime and state folders, no system service, no autospawn.
export XDG_RUNTIME_DIR="$work/run" HOME="$work/home" PULSE_RUNTIME_PATH="$work/run/pulse"
export PULSE_STATE_PATH="$work/home/state" PULSE_SERVER="unix:$work/run/pulse/native"
unset PULSE_COOKIE DBUS_SESSION_BUS_ADDRESS
daemon=""
start_daemon() {  # $1: the log's name; true once the daemon answers (within 5 s)
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --disallow-exit=no \
    --log-target=file:"$work/$1" \
    -L "module-null-sink sink_name=zk rate=48000 format=float32le channels=1" \
    -L "module-native-protocol-unix auth-anonymous=1 socket=$work/run/pulse/native" &
  daemon=$!
  pids+=("$daemon")
  for _ in $(seq 1 50); do
    if pactl info >/dev/null 2>&1; then
      pactl set-default-sink zk >/dev/null 2>&1
      return 0
    fi
    sleep 0.1
  done
  return 1
}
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

# A display of our own.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=("$!")
display=""
for _ in $(seq 1 50); do
  display=$(head -n1 "$work/display" 2>/dev/null)
  [ -n "$display" ] && break
  sleep 0.1
done
[ -n "$display" ] || fail "Xvfb did not start within 5 s"

export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(dirname "$0")/lsan.supp"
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

parec --raw -d zk.monitor --format=float32le --rate=48000 --channels=1 --latency-msec=10 >"$work/recording.raw" &
parec_pid=$!
pids+=("$parec_pid")
for _ in $(seq 1 50); do
  [ -s "$work/recording.raw" ] && break
  sleep 0.1
done
[ -s "$work/recording.raw" ] || fail "parec recorded nothing within 5 s"
touch "$work/listening"  # the tones scheduled from now on are checked

wait "$player"
status=$?
sleep 0.3
kill "$parec_pid" 2>/dev/null
for _ in $(seq 1 20); do kill -0 "$parec_pid" 2>/dev/null || break; sleep 0.1; done
cat "$work/player.out" "$work/player.log"
[ $status -eq 0 ] || fail "the player ended with status $status"
[ "$(lost_lines)" -eq 1 ] || fail "the player said $(lost_lines) times that the sound is gone (once is right)"
grep -q "sound is back" "$work/player.log" || fail "the player did not say the sound is back"
timeout 60 "$check" analyze-tail "$work/recording.raw" "$work/schedule.txt"
