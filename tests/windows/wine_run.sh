#!/usr/bin/env bash
# wine_run.sh DIR PROGRAM.exe ARGS...: runs a Windows program in the tests' Wine prefix (see
# wine_prefix.sh), its status, standard output and error its own; 77 without Wine or the program.
ZK_WINE_DIR=$1
shift
. "$(dirname "$0")/wine_env.sh"
zk_have_wine || { echo "no Wine (wine64) here" >&2; exit 77; }
[ -f "$1" ] || { echo "no $1: make windows builds it" >&2; exit 77; }
[ -d "$WINEPREFIX/drive_c" ] || { echo "no Wine prefix in $ZK_WINE_DIR (wine_prefix.sh up makes it)" >&2; exit 1; }
exec "$ZK_WINE" "$@"
