#!/usr/bin/env bash
# RetroArch itself, as a player starts it: under Xvfb with a null audio driver, `retroarch -L` the
# core for some hundred frames, its screenshot at the end; it must exit 0 with the title screen
# shown exactly as the headless runner draws it. Skipped (77) without RetroArch or Xvfb.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb.sh"
core=${1:?usage: retroarch_smoke.sh CORE HEADLESS OUTDIR}
headless=${2:?usage: retroarch_smoke.sh CORE HEADLESS OUTDIR}
out=${3:?usage: retroarch_smoke.sh CORE HEADLESS OUTDIR}
for tool in retroarch Xvfb python3; do
  command -v $tool >/dev/null || { echo "retroarch_smoke: $tool is not installed (scripts/install-deps test)"; exit 77; }
done
rm -rf "$out"
mkdir -p "$out/home" "$out/config" "$out/runtime"
chmod 700 "$out/runtime"
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT

printf 'wait\nsnap title.png\n' > "$out/title.txt"
"$headless" "$out/title.txt" "$out" >/dev/null

start_xvfb retroarch_smoke 1024x768x24 20 || exit 1
pids+=("$xvfb_pid")

# Its own home: even --help writes a configuration tree. No session bus: RetroArch's GameMode
# support would otherwise abort in libdbus at start-up.
cat > "$out/retroarch.cfg" <<'CFG'
audio_driver = "null"
core_info_cache_enable = "false"
history_list_enable = "false"
config_save_on_exit = "false"
video_gpu_screenshot = "false"
CFG
status=0
env HOME="$out/home" XDG_CONFIG_HOME="$out/config" XDG_RUNTIME_DIR="$out/runtime" DISPLAY="$DISPLAY" \
  DBUS_FATAL_WARNINGS=0 DBUS_SESSION_BUS_ADDRESS=disabled: \
  timeout 60 retroarch -c "$out/retroarch.cfg" -L "$core" --max-frames=300 --max-frames-ss \
  --max-frames-ss-path="$out/retroarch.png" >"$out/retroarch.log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  echo "retroarch_smoke: retroarch exited $status"; tail -20 "$out/retroarch.log"; exit 1
fi
[ -s "$out/retroarch.png" ] || { echo "retroarch_smoke: no screenshot"; exit 1; }
python3 "$(dirname "$0")/png_same.py" "$out/retroarch.png" "$out/title.png"
echo "retroarch_smoke: the title screen, as the runner draws it"
