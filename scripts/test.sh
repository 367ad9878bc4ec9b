#!/bin/sh
# Sets up, builds and runs every test: the native ones, then the Windows
# ones under Wine and Xvfb. Fails when a test fails or when none ran.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"

"$root/scripts/build.sh" native
ctest --test-dir "$root/build/native" --output-on-failure --no-tests=error

"$root/scripts/build.sh" win
# pellaro_idle keeps Wine's desktop process alive for the whole run.
PELLARO_UNMANAGED_WINDOWS=1 xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$root/scripts/wine-session.sh" "$root/build/win/wineprefix" sh -c '
    wine "$1/build/win/tests/pellaro_idle.exe" </dev/null >/dev/null 2>&1 &
    ctest --test-dir "$1/build/win" --output-on-failure --no-tests=error --timeout 600' \
  sh "$root"
