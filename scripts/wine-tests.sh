#!/bin/sh
# Runs the Windows tests under Wine and Xvfb; arguments go to ctest
# (e.g. -R Shortcut). Builds nothing: scripts/test.sh does all.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
export PELLARO_UNMANAGED_WINDOWS=1
# pellaro_idle keeps Wine's desktop process alive for the whole run.
exec xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$root/scripts/wine-session.sh" "$root/build/win/wineprefix" sh -c '
    root=$1
    shift
    wine "$root/build/win/tests/pellaro_idle.exe" </dev/null >/dev/null 2>&1 &
    ctest --test-dir "$root/build/win" --output-on-failure --no-tests=error --timeout 600 "$@"' \
  sh "$root" "$@"
