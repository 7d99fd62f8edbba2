# Sourced by the tests that drive the real window under Xvfb: a display of their own, the
# program's window, and the way into a game through the opening screens. Every wait is bounded.

# start_xvfb NAME [SCREEN] [SECONDS]: a private Xvfb (a shell job of the caller's); exports DISPLAY
# and sets xvfb_pid. False, with a line naming NAME, when it has not started within SECONDS.
start_xvfb() {
  local name=$1 screen=${2:-1024x768x24} limit=${3:-10} display
  exec 3<> <(:)
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  if ! read -r -t "$limit" display <&3; then
    exec 3<&-
    echo "$name: Xvfb did not start"
    return 1
  fi
  exec 3<&-
  export DISPLAY=":$display"
}

# game_window: the id of the program's window, waited for up to 10 s; empty when there is none.
game_window() {
  timeout 10 xdotool search --sync --name '^ZUN KORBA$' | head -n 1
}

# into_game WIN SOUND GAME: from the title through the introduction, the panel (the name "Ada",
# SOUND to the sound's question, GAME's number) and the instructions and points screens, into play.
into_game() {
  local win=$1 sound=$2 game=$3
  key_in() { xdotool key --window "$win" "$@"; sleep 0.6; }
  sleep 2
  key_in space; key_in space
  xdotool type --window "$win" --delay 50 Ada; key_in Return
  xdotool type --window "$win" "$sound"; key_in Return
  xdotool type --window "$win" "$game"; key_in Return
  sleep 1
  key_in space; key_in space
}
