#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR as `make install` would, lists the tree, validates
# the desktop entry and the AppStream file, checks the icons and runs the installed program.
set -euo pipefail
build=${1:?usage: check_install.sh BUILD_DIR}
dest=$(mktemp -d)
trap 'rm -rf "$dest"' EXIT
DESTDIR="$dest" cmake --install "$build" --prefix /usr >/dev/null
(cd "$dest" && find . -mindepth 1 | sort)

desktop-file-validate "$dest/usr/share/applications/zun-korba.desktop"
metainfo=$(ls "$dest"/usr/share/metainfo/*.metainfo.xml)
appstreamcli validate --no-net "$metainfo"

for size in 16 22 24 32 48 64 128 256; do
  icon="$dest/usr/share/icons/hicolor/${size}x${size}/apps/zun-korba.png"
  file "$icon" | grep -q "PNG image data, $size x $size, 8-bit/color RGBA" || { file "$icon"; exit 1; }
done
gzip -t "$dest/usr/share/man/man6/zun-korba.6.gz"
zcat "$dest/usr/share/man/man6/zun-korba.6.gz" | grep -q '^\.TH ZUN-KORBA 6'
gzip -t "$dest/usr/share/man/man6/zun-korba-headless.6.gz"
zcat "$dest/usr/share/man/man6/zun-korba-headless.6.gz" | grep -q '^\.TH ZUN-KORBA-HEADLESS 6'

# The runner the manual page sends players to, replaying a script.
script=$(mktemp)
printf 'run 1\nquit\n' >"$script"
"$dest/usr/bin/zun-korba-headless" "$script" | tail -n 1 | grep -qx 'end 0'
rm -f "$script"

version=$("$dest/usr/bin/zun-korba" --version)
echo "$version"
[[ "$version" == "zun-korba "* ]]
