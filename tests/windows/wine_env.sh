# Sourced: Wine for the tests, in a prefix and a home of their own under the folder given
# ($ZK_WINE_DIR), with no display (the programs tested here open no window) and nothing of Wine's
# own said on standard error. A fresh prefix links Pictures and Documents to $HOME: a private home
# keeps the user's own out of reach.
ZK_WINE=${ZK_WINE:-$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)}
ZK_WINESERVER=${ZK_WINESERVER:-$(command -v wineserver64 || command -v wineserver || echo /usr/lib/wine/wineserver64)}
export HOME="$ZK_WINE_DIR/home" WINEPREFIX="$ZK_WINE_DIR/prefix" WINEARCH=win64 WINEDEBUG=-all
export WINESERVER="$ZK_WINESERVER"
export WINEDLLOVERRIDES="mscoree,mshtml=,winemenubuilder.exe=d"  # no Mono, Gecko or menu entries
unset DISPLAY WAYLAND_DISPLAY

zk_have_wine() { [ -x "$ZK_WINE" ] && [ -x "$ZK_WINESERVER" ]; }
