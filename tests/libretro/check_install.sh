#!/usr/bin/env bash
# `make install` with the /usr prefix puts the core and its .info file where Debian's RetroArch
# looks for them (libretro_directory and libretro_info_path of /etc/retroarch.cfg), and the
# installed core exports the libretro calls and nothing of SDL or X11.
set -euo pipefail
build=${1:?usage: check_install.sh BUILD_DIR}
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
DESTDIR="$dest" cmake --install "$build" --prefix /usr >/dev/null
arch=$(gcc -print-multiarch 2>/dev/null || echo x86_64-linux-gnu)
core="$dest/usr/lib/$arch/libretro/zun_korba_libretro.so"
info="$dest/usr/share/libretro/info/zun_korba_libretro.info"
[ -f "$core" ] || { echo "no core at ${core#$dest}"; exit 1; }
[ -f "$info" ] || { echo "no info file at ${info#$dest}"; exit 1; }
if [ -f /etc/retroarch.cfg ]; then
  grep -q "^libretro_directory = \"/usr/lib/$arch/libretro/\"" /etc/retroarch.cfg
  grep -q '^libretro_info_path = "/usr/share/libretro/info/"' /etc/retroarch.cfg
fi
grep -q '^supports_no_game = "true"' "$info"
grep -q '^display_name = "ZUN KORBA"' "$info"
nm -D --defined-only "$core" | grep -q ' T retro_run$'
if nm -D --defined-only "$core" | awk '{print $3}' | grep -v '^retro_' | grep -q .; then
  echo "the core exports more than the libretro calls"; exit 1
fi
if readelf -d "$core" | grep NEEDED | grep -Ei 'sdl|libx11|xcb'; then
  echo "the core links SDL or X11"; exit 1
fi
echo "installed: ${core#$dest} and ${info#$dest}"
