#!/usr/bin/env bash
# Sound at real speed: zk_sound_check plays the demo's bounces, a reward and a penalty in a real
# window (Xvfb) into a private PulseAudio daemon's null sink, parec records the sink, and the
# recording is checked against what the speaker model scheduled. Every wait is bounded; the test
# is skipped (status 77) only when no sound server can be started at all.
#
#   sound_test.sh ZK_SOUND_CHECK [KEEP_DIR]
set -uo pipefail
check=${1:?usage: sound_test.sh ZK_SOUND_CHECK [KEEP_DIR]}
keep=${2:-}
name=sound_test work_prefix=zk-sound
# shellcheck source=private_sound.sh
. "$(dirname "$0")/private_sound.sh"

if ! start_daemon pulse.log; then
  echo "sound_test: SKIPPED: the PulseAudio daemon did not start within 5 s:"
  tail -n 5 "$work/pulse.log" 2>/dev/null
  exit $SKIP
fi
if ! start_display; then
  echo "sound_test: FAILED: Xvfb did not start within 5 s"; cat "$work/xvfb.log"; exit 1
fi
# The recording runs before the first tone: the monitor's samples have started to arrive.
if ! start_recording "$work/recording.raw"; then
  echo "sound_test: FAILED: parec recorded nothing within 5 s"; exit 1
fi

DISPLAY=":$display" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=pulseaudio \
  timeout -k 5 60 "$check" play "$work/schedule.txt" 2>"$work/player.log"
status=$?
stop_recording
cat "$work/player.log" 2>/dev/null
if [ $status -ne 0 ]; then
  echo "sound_test: FAILED: the player ended with status $status"; exit 1
fi
timeout 60 "$check" analyze "$work/recording.raw" "$work/schedule.txt"
