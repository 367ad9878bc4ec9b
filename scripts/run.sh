#!/bin/sh
# Sets up, builds and starts Pellaro under Wine: on your display when there
# is one, else on a virtual one (Xvfb). Extra arguments go to Pellaro, e.g.
# /minimized. Pellaro runs in a Wine prefix of its own, build/run-prefix.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" win Pellaro
exe="$root/build/win/src/Pellaro.exe"
session="$root/scripts/wine-session.sh"
prefix="$root/build/run-prefix"
if [ -n "${DISPLAY:-}" ]; then
  exec "$session" "$prefix" wine "$exe" "$@"
fi
echo "run.sh: no display; Pellaro runs on a virtual screen until it is closed" >&2
export PELLARO_UNMANAGED_WINDOWS=1
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$session" "$prefix" wine "$exe" "$@"
