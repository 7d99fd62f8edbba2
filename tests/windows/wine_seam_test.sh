#!/usr/bin/env bash
# wine_seam_test.sh WINEDIR SEAM_CHECK SEAM_CHECK.exe WORK: the system seam's cases (new files,
# binary writes, cutting back, locks, reading, a held folder's entries and renames, the local time)
# natively and under Wine, each in an empty folder: the same lines from both.
set -uo pipefail
wine_dir=$1 native=$2 exe=$3 work=$4
rm -rf "$work" && mkdir -p "$work/native" "$work/windows"
# A zone away from UTC in the form both C libraries read (msvcrt takes TZ as "NAMEhours" only).
export TZ=CET-1
"$native" "$work/native" >"$work/native.txt" || { echo "the native check failed"; exit 1; }
"$(dirname "$0")/wine_run.sh" "$wine_dir" "$exe" "$work/windows" >"$work/windows.txt" 2>"$work/windows.err"
status=$?
[ $status -eq 77 ] && { cat "$work/windows.err"; exit 77; }
[ $status -eq 0 ] || { echo "the check failed under Wine:"; cat "$work/windows.err"; exit 1; }
if ! diff -u "$work/native.txt" "$work/windows.txt"; then
  echo "the seam answers otherwise on Windows (- native, + Windows)"
  exit 1
fi
cat "$work/native.txt"
