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
# Kodi's game add-on in Debian's layout and GNOME Games' descriptor, beside the core.
kodi_share="$dest/usr/share/kodi/addons/game.libretro.zun-korba"
kodi_lib="$dest/usr/lib/$arch/kodi/addons/game.libretro.zun-korba"
grep -q '<supports_standalone>true</supports_standalone>' "$kodi_share/addon.xml"
grep -q '<supports_vfs>true</supports_vfs>' "$kodi_share/addon.xml"
for c in game.controller.default game.controller.mouse game.controller.keyboard; do
  grep -q "<controller id=\"$c\"" "$kodi_share/resources/buttonmap.xml" || { echo "no button map for $c"; exit 1; }
done
grep -q 'id="zun_korba_picture"[^>]*default="960x720"' "$kodi_share/resources/settings.xml"
[ -f "$kodi_share/resources/language/resource.language.en_gb/strings.po" ]
[ "$(readlink -e "$kodi_lib/zun_korba_libretro.so")" = "$(readlink -e "$core")" ] || { echo "the add-on's library is not the core"; exit 1; }
[ "$(readlink -e "$kodi_share/resources/icon.png")" = "$(readlink -e "$dest/usr/share/icons/hicolor/256x256/apps/zun-korba.png")" ]
grep -q '<extensions>zkb</extensions>' "$kodi_share/addon.xml"
[ -f "$dest/usr/share/games/zun-korba/zun-korba.zkb" ] || { echo "no game file for Kodi's save states"; exit 1; }
descriptor="$dest/usr/lib/$arch/libretro/zun-korba.libretro"
grep -qx 'Type=Game' "$descriptor"
grep -qx 'Module=zun_korba_libretro.so' "$descriptor"
grep -qx 'Icon=zun-korba' "$descriptor"
echo "installed: ${core#$dest} and ${info#$dest}, Kodi's add-on and GNOME Games' descriptor"
