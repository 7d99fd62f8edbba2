#!/usr/bin/env bash
# Kodi as a player meets the core: its game add-on installed (into a staging prefix, laid over
# Kodi's own add-on folders) and enabled, started standalone; the picture is 4:3, and Kodi's
# periodic save of the game's state succeeds (its log shows no Serialize error). Kodi gives games
# its controllers only (its own keymap takes Enter, Esc, Space and more), and none can be made
# here without /dev/uinput: the pad-only session is the core's test frontend's. Under Xvfb with software GL, a private HOME; Kodi's JSON-RPC on 127.0.0.1:9090 starts the
# game, so one run at a time. Skipped (77) without Kodi, its libretro wrapper, Xvfb, xdotool,
# ImageMagick or sqlite3.
# usage: kodi.sh BUILD_DIR OUTDIR
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../support/xvfb.sh"
build=${1:?usage: kodi.sh BUILD_DIR OUTDIR}
out=${2:?usage: kodi.sh BUILD_DIR OUTDIR}
arch=$(gcc -print-multiarch 2>/dev/null || echo x86_64-linux-gnu)
kodi_lib=/usr/lib/$arch/kodi
for tool in "$kodi_lib/kodi.bin" Xvfb xdotool import sqlite3 python3 pulseaudio pactl; do
  command -v "$tool" >/dev/null || { echo "kodi: $tool is not installed (scripts/install-deps frontends)"; exit 77; }
done
[ -d "$kodi_lib/addons/game.libretro" ] || { echo "kodi: kodi-game-libretro is not installed"; exit 77; }
id=game.libretro.zun-korba
rm -rf "$out"
mkdir -p "$out/home/.kodi/userdata" "$out/share/addons" "$out/lib/addons"
DESTDIR="$out/stage" cmake --install "$build" --prefix /usr >/dev/null

# Kodi's folders as links to the system's, with the staged add-on beside its own (its links
# followed: they point into the staging prefix's /usr).
for d in /usr/share/kodi/*; do [ "${d##*/}" = addons ] || ln -s "$d" "$out/share/"; done
for d in /usr/share/kodi/addons/*; do ln -s "$d" "$out/share/addons/"; done
for d in "$kodi_lib"/*; do [ "${d##*/}" = addons ] || ln -s "$d" "$out/lib/"; done
for d in "$kodi_lib"/addons/*; do ln -s "$d" "$out/lib/addons/"; done
cp -r "$out/stage/usr/share/kodi/addons/$id" "$out/share/addons/"
cp --remove-destination "$out/stage/usr/share/icons/hicolor/256x256/apps/zun-korba.png" "$out/share/addons/$id/resources/icon.png"
mkdir "$out/lib/addons/$id"
cp -L "$out/stage/usr/lib/$arch/kodi/addons/$id/zun_korba_libretro.so" "$out/lib/addons/$id/"
echo '<advancedsettings><loglevel>1</loglevel></advancedsettings>' > "$out/home/.kodi/userdata/advancedsettings.xml"
cat > "$out/home/.kodi/userdata/guisettings.xml" <<'XML'
<settings version="2">
    <setting id="gamesgeneral.showosdhelp">false</setting>
</settings>
XML

group="" xvfb="" pulse=""
stop_kodi() {
  if [ -n "$group" ]; then kill -- "-$group" 2>/dev/null || true; wait "$group" 2>/dev/null || true; fi
  group=""
}
cleanup() {
  stop_kodi
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  [ -n "$pulse" ] && kill "$pulse" 2>/dev/null || true
}
trap cleanup EXIT
start_xvfb kodi 960x540x24 20 || exit 1
xvfb=$xvfb_pid
# A sound server of its own with a null sink: without a device Kodi's game loop stops 10 s at a
# time to look for one.
mkdir -p "$out/run" && chmod 700 "$out/run"
export XDG_RUNTIME_DIR="$out/run" PULSE_RUNTIME_PATH="$out/run/pulse" PULSE_STATE_PATH="$out/run/state"
export PULSE_SERVER="unix:$out/run/pulse/native"
unset PULSE_COOKIE
pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --log-target=file:"$out/pulse.log" \
  -L "module-null-sink sink_name=zk rate=48000" \
  -L "module-native-protocol-unix auth-anonymous=1 socket=$out/run/pulse/native" &
pulse=$!
log="$out/home/.kodi/temp/kodi.log"
start_kodi() {
  env HOME="$out/home" KODI_HOME="$out/share" KODI_BIN_HOME="$out/lib" LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=2 KODI_AE_SINK=PULSE \
    setsid "$kodi_lib/kodi.bin" --windowing=x11 >>"$out/kodi.out" 2>&1 &
  group=$!
}
failed=0
check() {  # check OK WHAT [DETAIL]
  if [ "$1" = 1 ]; then echo "ok - $2${3:+: $3}"; else echo "FAIL - $2${3:+: $3}"; failed=1; fi
}
shot() { import -window root -depth 8 "$out/$1.ppm"; convert "$out/$1.ppm" "$out/$1.png"; }
within() {  # within SECONDS COMMAND...: true once COMMAND is, polled every 0.3 s
  local end=$((SECONDS + $1)); shift
  until "$@"; do [ "$SECONDS" -lt "$end" ] || return 1; sleep 0.3; done
}

within 5 pactl info >/dev/null 2>&1 || { echo "kodi: no sound server"; exit 1; }
# Debian's Kodi asks before it enables a binary add-on it has just found: the first start finds
# them, and the player's yes is written into its add-on database.
db="$out/home/.kodi/userdata/Database/Addons33.db"
start_kodi
found() { [ -f "$db" ] && [ "$(sqlite3 "$db" "select count(*) from installed where addonID='$id'" 2>/dev/null)" = 1 ]; }
within 30 found || { echo "kodi: the add-on was not found"; tail -5 "$log"; exit 1; }
stop_kodi
sqlite3 "$db" "update installed set enabled=1 where addonID in ('game.libretro', '$id')"

start_kodi
rpc() {  # rpc METHOD PARAMS: true when Kodi's JSON-RPC answers OK
  python3 - "$1" "$2" <<'PY'
import json, socket, sys
s = socket.create_connection(("127.0.0.1", 9090), timeout=3)
s.sendall(json.dumps({"jsonrpc": "2.0", "id": 1, "method": sys.argv[1], "params": json.loads(sys.argv[2])}).encode())
sys.exit(0 if b'"OK"' in s.recv(4096) else 1)
PY
}
within 30 rpc Addons.ExecuteAddon "{\"addonid\": \"$id\"}" 2>/dev/null || { echo "kodi: its JSON-RPC did not start the add-on"; tail -5 "$log"; exit 1; }
within 20 grep -q 'RetroPlayer\[RENDER\]: Configuring format' "$log" || { echo "kodi: no game"; tail -20 "$log"; exit 1; }
grep -q "GAME: Supports standalone: true" "$log"
check "$(grep -q "GAME: Loaded DLL for $id" "$log" && echo 1 || echo 0)" "the add-on starts the game standalone"
shown() { shot title && python3 "$here/picture.py" box "$out/title.ppm" >/dev/null 2>&1; }
within 25 shown || { echo "kodi: no picture"; exit 1; }
sleep 3
shot title
read -r x0 y0 x1 y1 ratio < <(python3 "$here/picture.py" box "$out/title.ppm")
check "$(python3 -c "print(int(abs($ratio - 4/3) < 0.01))")" "the picture is 4:3" "$((x1 - x0)) x $((y1 - y0)), $ratio"
# Kodi saves the game's state every 10 s (and keeps its own rewind buffer from the states).
sleep 12
errors=$(grep -c 'Serialize() - addon' "$log" || true)
check "$([ "$errors" = 0 ] && echo 1 || echo 0)" "Kodi's saves of the state succeed" "$errors Serialize errors in its log"
# Kodi keeps states only for a game started from a file: the installed one, which the core
# ignores. The player's save (the game menu: Esc, Save / Load, Save) and its load.
rpc Player.Stop '{"playerid": 1}' 2>/dev/null || true
sleep 2
content="$out/stage/usr/share/games/zun-korba/zun-korba.zkb"
rpc Player.Open "{\"item\": {\"file\": \"$content\"}}" || { echo "kodi: the game file did not open"; exit 1; }
within 20 shown || { echo "kodi: no picture from the game file"; exit 1; }
sleep 3
xdotool key Escape; sleep 1.5; xdotool key Down; sleep 0.5; xdotool key Return; sleep 2; shot saveload
xdotool key Return; sleep 3; shot saved
saves=$(find "$out/home/.kodi/saves" -type f -name '*.sav' 2>/dev/null | wc -l)
check "$([ "$saves" -ge 1 ] && grep -q 'Wrote savestate of' "$log" && echo 1 || echo 0)" \
  "the player's save is written" "$saves save files"
lines=$(wc -l < "$log")
xdotool key Right; sleep 0.5; xdotool key Return; sleep 3; shot loaded
after=$(tail -n +"$((lines + 1))" "$log")
check "$(grep -q 'Loading savestate from' <<<"$after" && ! grep -q -E 'Deserialize\(\) - addon|cannot load the state' <<<"$after" && echo 1 || echo 0)" \
  "the save loads back" "$(grep -c 'Loading savestate from' <<<"$after") loads"
echo "kodi: screenshots and log in $out"
exit "$failed"
