# Sourced by the sound tests: a private PulseAudio daemon with a null sink, a display of our own,
# and parec recording the sink. Set `name` (for messages) and `work_prefix` before sourcing, with
# the optional KEEP_DIR as $keep. Every wait is bounded; the processes started are ended on exit.
SKIP=77

for tool in pulseaudio pactl parec Xvfb; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$name: SKIPPED: $tool is not installed (scripts/install-deps installs it)"
    exit $SKIP
  fi
done

work=${keep:-$(mktemp -d "/tmp/$work_prefix.XXXXXX")}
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

# A daemon of our own: private runtime and state folders, no system service, no autospawn.
export XDG_RUNTIME_DIR="$work/run" HOME="$work/home" PULSE_RUNTIME_PATH="$work/run/pulse"
export PULSE_STATE_PATH="$work/home/state" PULSE_SERVER="unix:$work/run/pulse/native"
unset PULSE_COOKIE DBUS_SESSION_BUS_ADDRESS
# Under the sanitizers, the sound server's client libraries keep a few blocks to the end.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(dirname "${BASH_SOURCE[0]}")/lsan.supp"

daemon=""
# Starts a daemon logging to $work/$1; true once it answers (within 5 s). With "no-sink" as $2, the
# daemon has no device at all (pactl load-module can add the sink later).
start_daemon() {
  local sink=(-L "module-null-sink sink_name=zk rate=48000 format=float32le channels=1")
  [ "${2:-}" = no-sink ] && sink=()
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --disallow-exit=no \
    --log-target=file:"$work/$1" "${sink[@]}" \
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

display=""
# Starts Xvfb and sets $display; true once it is up (within 5 s).
start_display() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  pids+=("$!")
  for _ in $(seq 1 50); do
    display=$(head -n1 "$work/display" 2>/dev/null)
    [ -n "$display" ] && return 0
    sleep 0.1
  done
  return 1
}

parec_pid=""
# Records the sink into $1; true once the monitor's samples have started to arrive (within 5 s).
start_recording() {
  parec --raw -d zk.monitor --format=float32le --rate=48000 --channels=1 --latency-msec=10 >"$1" &
  parec_pid=$!
  pids+=("$parec_pid")
  for _ in $(seq 1 50); do
    [ -s "$1" ] && return 0
    sleep 0.1
  done
  return 1
}

# Ends the recording, leaving the last tones 0.3 s to arrive.
stop_recording() {
  sleep 0.3
  kill "$parec_pid" 2>/dev/null
  for _ in $(seq 1 20); do kill -0 "$parec_pid" 2>/dev/null || break; sleep 0.1; done
}
