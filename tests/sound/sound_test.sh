#!/usr/bin/env bash
# Sound at real speed: zk_sound_check plays the demo's bounces, a reward and a penalty in a real
# window (Xvfb) into a private PulseAudio daemon's null sink, parec records the sink, and the
# recording is checked against what the speaker model scheduled. Every wait is bounded; the test
# is skipped (status 77) only when no sound server can be started at all.
#
#   sound_test.sh ZK_SOUND_CHECK [KEEP_DIR]
set -uo pipefail
check=${1:?usage: sound_test.sh ZK_SOUND_CHECK [KEEP_DIR]}
SKIP=77

for tool in pulseaudio pactl parec Xvfb; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "sound_test: SKIPPED: $tool is not installed (scripts/install-deps installs it)"
    exit $SKIP
  fi
done

keep=${2:-}
work=${keep:-$(mktemp -d /tmp/zk-sound.XXXXXX)}
mkdir -p "$work/run" "$work/home"
chmod 700 "$work/run"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  # Each gets 2 s to go, then is killed outright: the test never waits on a stuck server.
  for p in "${pids[@]}"; do
    for _ in $(seq 1 20); do kill -0 "$p" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$p" 2>/dev/null
    wait "$p" 2>/dev/null
  done
  [ -n "$keep" ] || rm -rf "$work"
}
trap cleanup EXIT

# A daemon of our own: private runtime and state folders, no system service, no autospawn.
export XDG_RUNTIME_DIR="$work/run" HOME="$work/home" PULSE_RUNTIME_PATH="$work/run/pulse"
export PULSE_STATE_PATH="$work/home/state" PULSE_SERVER="unix:$work/run/pulse/native"
unset PULSE_COOKIE DBUS_SESSION_BUS_ADDRESS
pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --disallow-exit=no \
  --log-target=file:"$work/pulse.log" \
  -L "module-null-sink sink_name=zk rate=48000 format=float32le channels=1" \
  -L "module-native-protocol-unix auth-anonymous=1 socket=$work/run/pulse/native" &
pids+=($!)
up=0
for _ in $(seq 1 50); do
  if pactl info >/dev/null 2>&1; then up=1; break; fi
  sleep 0.1
done
if [ $up -ne 1 ]; then
  echo "sound_test: SKIPPED: the PulseAudio daemon did not start within 5 s:"
  tail -n 5 "$work/pulse.log" 2>/dev/null
  exit $SKIP
fi
pactl set-default-sink zk >/dev/null 2>&1

# A display of our own.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
display=""
for _ in $(seq 1 50); do
  display=$(head -n1 "$work/display" 2>/dev/null)
  [ -n "$display" ] && break
  sleep 0.1
done
if [ -z "$display" ]; then
  echo "sound_test: FAILED: Xvfb did not start within 5 s"; cat "$work/xvfb.log"; exit 1
fi

parec --raw -d zk.monitor --format=float32le --rate=48000 --channels=1 --latency-msec=10 >"$work/recording.raw" &
parec_pid=$!
pids+=($parec_pid)
# The recording runs before the first tone: the monitor's samples have started to arrive.
for _ in $(seq 1 50); do
  [ -s "$work/recording.raw" ] && break
  sleep 0.1
done
if [ ! -s "$work/recording.raw" ]; then
  echo "sound_test: FAILED: parec recorded nothing within 5 s"; exit 1
fi

# Under the sanitizers, the sound server's client libraries keep a few blocks to the end.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(dirname "$0")/lsan.supp"
DISPLAY=":$display" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=pulseaudio \
  timeout -k 5 60 "$check" play "$work/schedule.txt" 2>"$work/player.log"
status=$?
sleep 0.3
kill "$parec_pid" 2>/dev/null
for _ in $(seq 1 20); do kill -0 "$parec_pid" 2>/dev/null || break; sleep 0.1; done
cat "$work/player.log" 2>/dev/null
if [ $status -ne 0 ]; then
  echo "sound_test: FAILED: the player ended with status $status"; exit 1
fi
timeout 60 "$check" analyze "$work/recording.raw" "$work/schedule.txt"
