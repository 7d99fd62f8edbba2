#!/usr/bin/env bash
# wine_core_test.sh WINEDIR SESSION CORE.so SESSION.exe CORE.dll WORK: the same short session (keys
# into game 1, the funnel steered, buttons, Esc) played by the test frontend on the native core and,
# under Wine, on the core's DLL: every frame's picture and samples the same.
set -uo pipefail
wine_dir=$1 session=$2 core=$3 session_exe=$4 dll=$5 work=$6
here=$(dirname "$0")
rm -rf "$work" && mkdir -p "$work"
"$session" "$core" >"$work/native.txt" || { echo "the native session failed"; exit 1; }
start=$(date +%s%N)
"$here/wine_run.sh" "$wine_dir" "$session_exe" "$dll" >"$work/windows.txt" 2>"$work/windows.err"
status=$?
echo "the session on the DLL under Wine: $(( ($(date +%s%N) - start) / 1000000 )) ms, status $status"
[ $status -eq 77 ] && { cat "$work/windows.err"; exit 77; }
[ $status -eq 0 ] || { echo "the session on the DLL failed:"; cat "$work/windows.err"; exit 1; }
frames=$(grep -c '^frame ' "$work/native.txt")
if ! cmp -s "$work/native.txt" "$work/windows.txt"; then
  echo "the DLL's frames differ from the native core's (native, then Windows):"
  diff "$work/native.txt" "$work/windows.txt" | head -10
  exit 1
fi
# Frames that moved and sounded: the session is not a still picture.
pictures=$(awk '$1 == "frame" {print $4}' "$work/native.txt" | sort -u | wc -l)
sounds=$(awk '$1 == "frame" {print $6}' "$work/native.txt" | sort -u | wc -l)
echo "$frames frames, $pictures different pictures, $sounds different sounds: the same on the DLL"
[ "$pictures" -gt 20 ] && [ "$sounds" -gt 2 ] || { echo "too still a session to show anything"; exit 1; }
