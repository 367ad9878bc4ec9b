#!/bin/sh
# Sets up, builds and runs every test: the native ones, then the Windows
# ones under Wine and Xvfb. Fails when a test fails or when none ran.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"

"$root/scripts/build.sh" native
ctest --test-dir "$root/build/native" --output-on-failure --no-tests=error

"$root/scripts/build.sh" win
PELLARO_UNMANAGED_WINDOWS=1 xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$root/scripts/wine-session.sh" "$root/build/win/wineprefix" \
  ctest --test-dir "$root/build/win" --output-on-failure --no-tests=error --timeout 600
