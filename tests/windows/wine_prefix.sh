#!/usr/bin/env bash
# wine_prefix.sh up|down DIR: makes the Wine tests' prefix (once a run: wineboot of a fresh prefix
# takes seconds) with a wineserver kept running between the tests' programs, or ends the server
# and removes it all. Without Wine there is nothing to make: the tests themselves skip.
set -euo pipefail
what=$1 ZK_WINE_DIR=$2
. "$(dirname "$0")/wine_env.sh"
case $what in
  up)
    zk_have_wine || { echo "no Wine here: the Windows tests will skip"; exit 0; }
    "$ZK_WINESERVER" -k 2>/dev/null || true
    rm -rf "$ZK_WINE_DIR"
    mkdir -p "$HOME" "$WINEPREFIX"
    start=$(date +%s%N)
    # The server stays up between the tests' programs, until `down`; it and the prefix's own
    # processes hold none of this test's streams (ctest waits for those to close).
    "$ZK_WINESERVER" -p </dev/null >/dev/null 2>&1
    "$ZK_WINE" wineboot -i </dev/null >/dev/null 2>&1
    echo "wineboot of a fresh prefix: $(( ($(date +%s%N) - start) / 1000000 )) ms"
    ;;
  down)
    if zk_have_wine && [ -d "$WINEPREFIX" ]; then "$ZK_WINESERVER" -k 2>/dev/null || true; fi
    rm -rf "$ZK_WINE_DIR"
    ;;
  *) echo "usage: wine_prefix.sh up|down DIR" >&2; exit 2 ;;
esac
