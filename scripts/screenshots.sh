#!/bin/sh
# Takes the user guide's screenshots from the real Pellaro.exe on a virtual
# screen (Xvfb, Wine's desktop window), into docs/screenshots. Run it again
# after changing the windows; the pictures are committed.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
command -v import >/dev/null 2>&1 && import -version >/dev/null 2>&1 || {
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends imagemagick
}
"$root/scripts/build.sh" win Pellaro pellaro_drive
mkdir -p "$root/docs/screenshots"
prefix="$root/build/screenshot-prefix"
rm -rf "$prefix"
exec xvfb-run -a -s "-screen 0 1024x768x24" \
  "$root/scripts/wine-session.sh" "$prefix" sh ${PELLARO_TRACE:+-x} "$root/scripts/screenshots-session.sh" "$root"
