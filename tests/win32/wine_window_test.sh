#!/usr/bin/env bash
# zun-korba.exe under Wine against the Linux window, in one private Xvfb with one private
# PulseAudio, each program in turn: the title (pixel for pixel, and how long each takes to show
# it), a screenshot (Ctrl+F5), a name typed, sound on, game 1 chosen, the demo's bounces recorded
# by parec (frequency, length and spacing), the funnel steered by the captured pointer, the game
# left through its own screens; each session's recording replayed on the other system (--check);
# full screen, a resize, the sound server lost and back (told once, heard again); Alt+F4 and a window manager's close
# ending the program with status 0. Every wait is bounded.
#
#   wine_window_test.sh NATIVE_BUILD EXE WINE_DIR WORK
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
native=${1:?usage: wine_window_test.sh NATIVE_BUILD EXE WINE_DIR WORK}
exe=${2:?} ZK_WINE_DIR=${3:?} work_dir=${4:?}
. "$here/../windows/wine_env.sh"
zk_have_wine || { echo "wine_window: SKIPPED: no Wine (wine64) here"; exit 77; }
[ -f "$exe" ] || { echo "wine_window: SKIPPED: no $exe (make windows builds it)"; exit 77; }
for tool in Xvfb xdotool import compare identify; do
  command -v $tool >/dev/null || { echo "wine_window: SKIPPED: no $tool (scripts/install-deps test)"; exit 77; }
done
wine_home=$HOME
rm -rf "$work_dir"
mkdir -p "$work_dir"
name=wine_window work_prefix=zk-wine-window keep=$work_dir/sound
mkdir -p "$keep"
. "$here/../sound/private_sound.sh"  # a sound server of our own; its cleanup ends what we start
. "$here/../support/xvfb.sh"
export HOME=$wine_home  # Wine's Pictures folder is a link into it
fail() { echo "wine_window: FAILED: $*"; exit 1; }
ms_since() { echo $(( ($(date +%s%N) - $1) / 1000000 )); }

start_daemon pulse.log || { echo "wine_window: SKIPPED: no PulseAudio daemon"; exit 77; }
start_xvfb wine_window 1024x768x24 || exit 1
pids+=("$xvfb_pid")
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=pulseaudio
rm -f "$HOME"/zun-korba-*.png

# ended PID SECONDS: the program's status once it has ended by itself (124 if it has not).
ended() {
  for _ in $(seq $(($2 * 20))); do
    kill -0 "$1" 2>/dev/null || { wait "$1"; return $?; }
    sleep 0.05
  done
  kill -KILL "$1" 2>/dev/null
  return 124
}
shot() { import -window "$1" "$2" 2>/dev/null; }
same() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]; }

# find_window T0: the program's window, looked for every 20 ms (xdotool's --sync looks every
# 0.5 s) for up to 20 s; sets window_at (ms since T0).
find_window() {
  local w
  for _ in $(seq 1000); do
    w=$(xdotool search --name '^ZUN KORBA$' 2>/dev/null | head -n 1)
    if [ -n "$w" ]; then
      window_at=$(ms_since "$1")
      win=$w
      return 0
    fi
    sleep 0.02
  done
  return 1
}

# first_picture WIN T0 PNG: captures the window as fast as it can until it shows something other
# than black (for up to 20 s); sets picture_at (ms since T0).
first_picture() {
  for _ in $(seq 500); do
    shot "$1" "$3"
    if [ "$(identify -format '%k' "$3" 2>/dev/null)" -gt 1 ]; then
      picture_at=$(ms_since "$2")
      return 0
    fi
  done
  return 1
}

# settled WIN PREFIX: captures the window until it shows the same picture twice 0.4 s apart (the
# title is drawn in steps); sets settled_png.
settled() {
  local last="" i
  for i in $(seq 50); do
    shot "$1" "$2.$i.png"
    if [ -n "$last" ] && same "$last" "$2.$i.png"; then
      settled_png=$2.$i.png
      return 0
    fi
    last=$2.$i.png
    sleep 0.4
  done
  return 1
}

# session WHO COMMAND...: a recorded session, WHO being "native" or "wine": the title watched, a
# screenshot (Wine's), the opening screens typed with sound on, the demo heard, game 1 steered,
# and the game left through its own screens.
session() {
  local who=$1
  shift
  start_recording "$work/$who.raw" || fail "parec recorded nothing"
  local t0
  t0=$(date +%s%N)
  (cd "$work" && exec "$@" >"$work/$who.out" 2>"$work/$who.err") &
  local game=$!
  pids+=("$game")
  find_window "$t0" || fail "$who: no window ($(tail -n 2 "$work/$who.err"))"
  window_ms[$who]=$window_at
  first_picture "$win" "$t0" "$work/$who.first.png" || fail "$who: the window stayed black"
  first_picture_ms[$who]=$picture_at
  settled "$win" "$work/$who.title" || fail "$who: the title never settled"
  cp "$settled_png" "$work/$who.title.png"
  k() { xdotool key --window "$win" "$@" 2>/dev/null; sleep 0.6; }
  if [ "$who" = wine ]; then
    k ctrl+F5
    sleep 1
  fi
  k space; k space
  # The name through the X server's own keyboard (XTest: events sent to a window carry no Shift
  # that Wine believes), a character outside ASCII in it.
  xdotool windowfocus "$win" 2>/dev/null
  xdotool type --delay 80 'Adé'; sleep 0.3; k Return
  xdotool type --window "$win" y 2>/dev/null; k Return
  xdotool type --window "$win" 1 2>/dev/null; k Return
  sleep 5  # the instructions' demo: six bounces or so
  k space; k space
  sleep 1.5
  # In play the pointer is captured: it stays in the window however far it is moved, and the
  # funnel follows its motion.
  eval "$(xwininfo -id "$win" | awk '/Absolute upper-left X/ {print "wx=" $4} /Absolute upper-left Y/ {print "wy=" $4}
                                    /Width/ {print "ww=" $2} /Height/ {print "wh=" $2}')"
  xdotool mousemove_relative -- -2000 0; sleep 0.8
  shot "$win" "$work/$who.left.png"
  xdotool mousemove_relative -- 2000 2000; sleep 0.8
  shot "$win" "$work/$who.right.png"
  eval "$(xdotool getmouselocation --shell)"
  if [ "$X" -lt "$wx" ] || [ "$X" -ge $((wx + ww)) ] || [ "$Y" -lt "$wy" ] || [ "$Y" -ge $((wy + wh)) ]; then
    fail "$who: the pointer left the window in play ($X,$Y; the window $ww x $wh at $wx,$wy)"
  fi
  # The funnel's rows (its mouth at picture row 155 or so, near the bottom of the play field).
  convert "$work/$who.left.png" -crop "${ww}x$((wh / 6))+0+$((wh * 3 / 4))" "$work/$who.left.funnel.png"
  convert "$work/$who.right.png" -crop "${ww}x$((wh / 6))+0+$((wh * 3 / 4))" "$work/$who.right.funnel.png"
  same "$work/$who.left.funnel.png" "$work/$who.right.funnel.png" && fail "$who: the funnel did not move"
  # Ctrl+F10 lets it go: it leaves the window; a click in the window takes it back.
  k ctrl+F10
  xdotool mousemove_relative -- 3000 3000; sleep 0.5
  eval "$(xdotool getmouselocation --shell)"
  [ "$X" -ge $((wx + ww)) ] || [ "$Y" -ge $((wy + wh)) ] || fail "$who: Ctrl+F10 did not free the pointer ($X,$Y)"
  xdotool mousemove $((wx + ww / 2)) $((wy + wh / 2)) click 1; sleep 0.5
  xdotool mousemove_relative -- 3000 3000; sleep 0.5
  eval "$(xdotool getmouselocation --shell)"
  [ "$X" -lt $((wx + ww)) ] && [ "$Y" -lt $((wy + wh)) ] || fail "$who: a click did not take the pointer back ($X,$Y)"
  k Escape
  sleep 1
  leave() { k space; k space; xdotool type --window "$win" n 2>/dev/null; k Return; }
  leave
  local status=0
  ended $game 20 || { leave; ended $game 20 || status=$?; }
  stop_recording
  [ $status -eq 0 ] || fail "$who: the session ended with status $status: $(tail -n 3 "$work/$who.err")"
  grep -q '^expect ' "$work/$who.rec" || fail "$who: the recording has no expect line"
}

declare -A window_ms first_picture_ms
session native "$native/zun-korba" --record native.rec
session wine "$ZK_WINE" "$exe" --record wine.rec

# --- the name typed, as the game took it: "A", "d", and "é" as code page 437's 130
for who in native wine; do
  typed=$(awk '/^key Enter/ { exit } /^key / && $2 != "Space" { printf "%s ", $2 }' "$work/$who.rec")
  [ "$typed" = "A d chr:130 " ] || fail "$who: the name was typed as '$typed'"
done

# --- the title, pixel for pixel
same "$work/native.title.png" "$work/wine.title.png" ||
  fail "the title differs from the Linux window's in $(compare -metric AE "$work/native.title.png" "$work/wine.title.png" null: 2>&1) pixels"

# --- the screenshot: a PNG that decodes, the picture as shown
shots=("$HOME"/zun-korba-*.png)
[ -f "${shots[0]}" ] || fail "Ctrl+F5 wrote no screenshot in the Pictures folder ($(grep screenshot "$work/wine.err"))"
identify "${shots[0]}" >/dev/null 2>&1 || fail "the screenshot does not decode: $(file "${shots[0]}")"
same "${shots[0]}" "$work/wine.title.png" || fail "the screenshot is not the title as shown"

# --- the demo's bounces, as heard
# The demo's bounces: tones near 400 Hz of some 58 ms, one after another less than a second apart.
bounces() {
  "$native/zk_tone_bursts" "$work/$1.raw" |
    awk '$4 > 390 && $4 < 410 && $3 > 50 && $3 < 66 { if (n && $2 - last > 1.0) exit; print; last = $2; n++ }'
}
bounces native >"$work/native.bounces"
bounces wine >"$work/wine.bounces"
awk -v who=native 'NR == FNR { n[FNR] = $0; nn = FNR; next }
  { w[FNR] = $0; nw = FNR }
  END {
    if (nn < 4 || nw < 4) { printf "too few bounces: Linux %d, Wine %d\n", nn, nw; exit 1 }
    # A tone starts when the game reaches it: one bounce late by a stall of a loaded machine is
    # forgiven, but no more than one, and none by more than 30 ms.
    off = 0
    for (i = 2; i <= (nn < nw ? nn : nw); i++) {
      split(n[i], c); split(n[i-1], d); split(w[i], e); split(w[i-1], f)
      ds = (c[2] - d[2]) - (e[2] - f[2])
      if (ds < -0.002 || ds > 0.002) {
        printf "bounce %d: spacing %.4f s on Linux, %.4f s on Wine\n", i, c[2]-d[2], e[2]-f[2]
        if (++off > 1 || ds < -0.03 || ds > 0.03) exit 1
      }
    }
    for (i = 1; i <= (nn < nw ? nn : nw); i++) {
      split(n[i], c); split(w[i], e)
      if (c[3] - e[3] > 0.5 || e[3] - c[3] > 0.5) { printf "bounce %d: %s ms on Linux, %s ms on Wine\n", i, c[3], e[3]; exit 1 }
      if (c[4] - e[4] > 0.2 || e[4] - c[4] > 0.2) { printf "bounce %d: %s Hz on Linux, %s Hz on Wine\n", i, c[4], e[4]; exit 1 }
    }
  }' "$work/native.bounces" "$work/wine.bounces" >"$work/bounces.diff" || fail "the demo's bounces: $(cat "$work/bounces.diff")"

# --- each recording replayed on the other system
"$native/zun-korba-headless" --check "$work/wine.rec" >"$work/wine.rec.check" 2>&1 ||
  fail "the Wine session's recording on Linux: $(grep -m1 '^check\|^zun' "$work/wine.rec.check")"
grep -qx 'check same' "$work/wine.rec.check" || fail "the Wine session's recording on Linux: no check line"
mkdir -p "$work/replay-out"
(cd "$work" && timeout 120 "$ZK_WINE" "$exe" --replay native.rec --replay-out replay-out >"$work/native.rec.check" \
  2>"$work/native.rec.err") || fail "the Linux session's recording in zun-korba.exe: status $? $(tail -n 2 "$work/native.rec.err")"
grep -qx 'check same' "$work/native.rec.check" ||
  fail "the Linux session's recording in zun-korba.exe: $(grep '^check' "$work/native.rec.check")"

# --- Alt+F4 (after the sound server has gone and come back), and a window manager's close (its
# WM_DELETE_WINDOW): status 0
declare -A end_ms
for how in alt+F4 close; do
  t0=$(date +%s%N)
  (cd "$work" && exec "$ZK_WINE" "$exe" >/dev/null 2>"$work/$how.err") &
  game=$!
  pids+=("$game")
  find_window "$t0" || fail "$how: no window"
  window_ms[$how]=$window_at
  first_picture "$win" "$t0" "$work/$how.first.png" || fail "$how: the window stayed black"
  first_picture_ms[$how]=$picture_at
  if [ $how = alt+F4 ]; then
    # Full screen and back, a resize, and then the sound server goes away in the demo and comes
    # back: told once, then heard again.
    k() { xdotool key --window "$win" "$@" 2>/dev/null; sleep 0.6; }
    size() { xwininfo -id "$win" | awk '/Width/ {w = $2} /Height/ {h = $2} END {print w "x" h}'; }
    # Alt+Enter covers the screen (Wine grants it with no window manager); F11 comes back.
    sleep 1; k alt+Return
    [ "$(size)" = 1024x768 ] || fail "Alt+Enter: the window is $(size), not the screen"
    k F11
    [ "$(size)" = 960x720 ] || fail "F11: the window is $(size), not as it was"
    # Resized, the title stays at 4:3, black at the sides.
    xdotool windowsize "$win" 700 300; sleep 1
    shot "$win" "$work/resized.png"
    [ "$(convert "$work/resized.png" -crop 140x300+0+0 -format %k info:)" = 1 ] &&
      [ "$(convert "$work/resized.png" -crop 400x300+150+0 -format %k info:)" -gt 10 ] ||
      fail "resized to $(size), the picture is not at 4:3 between black bars"
    k space; k space
    xdotool type --window "$win" Ada 2>/dev/null; k Return
    xdotool type --window "$win" y 2>/dev/null; k Return
    xdotool type --window "$win" 1 2>/dev/null; k Return
    sleep 1
    kill "$daemon"
    wait "$daemon" 2>/dev/null
    sleep 2
    start_daemon pulse-again.log || fail "the sound server did not start again"
    start_recording "$work/again.raw" || fail "parec recorded nothing"
    sleep 5
    stop_recording
    gone=$(grep -c 'the sound device is gone' "$work/$how.err")
    [ "$gone" = 1 ] || fail "the sound device's loss was told $gone times: $(cat "$work/$how.err")"
    heard=$(bounces again | grep -c '')
    [ "$heard" -ge 3 ] || fail "after the sound server came back, $heard bounces were heard"
  fi
  sleep 0.5
  t0=$(date +%s%N)
  if [ $how = close ]; then "$native/zk_x_close" "$win"; else xdotool key --window "$win" alt+F4 2>/dev/null; fi
  status=0
  ended $game 15 || status=$?
  [ $status -eq 0 ] || fail "$how ended the program with status $status"
  end_ms[$how]=$(ms_since "$t0")
done

echo "wine_window: the title as the Linux window's (0 pixels differ); the screenshot $(identify -format '%wx%h' "${shots[0]}") as shown"
echo "wine_window: launch to window / first picture: Linux ${window_ms[native]} / ${first_picture_ms[native]} ms;" \
  "Wine, its first window in the prefix ${window_ms[wine]} / ${first_picture_ms[wine]} ms, then" \
  "${window_ms[alt+F4]} / ${first_picture_ms[alt+F4]} ms and ${window_ms[close]} / ${first_picture_ms[close]} ms"
echo "wine_window: bounces (start s, length ms, Hz): Linux $(awk '{printf "%s/%s/%s ", $2, $3, $4}' "$work/native.bounces")"
echo "wine_window:                                   Wine  $(awk '{printf "%s/%s/%s ", $2, $3, $4}' "$work/wine.bounces")"
[ -s "$work/bounces.diff" ] && echo "wine_window: forgiven, one bounce late: $(cat "$work/bounces.diff")"
echo "wine_window: the sound server lost in the demo: told once; $heard bounces heard once it was back"
echo "wine_window: Alt+F4 ended it in ${end_ms[alt+F4]} ms, the close in ${end_ms[close]} ms (Wine's own end included), status 0"
echo "wine_window: recordings: $(grep -c '' "$work/wine.rec") lines from Wine checked on Linux, $(grep -c '' "$work/native.rec") from Linux in zun-korba.exe: check same"
