#!/bin/sh
# Runs a command with a persistent Wine server for the build tree's prefix,
# inside the current X display. Usage: wine-session.sh PREFIX_DIR COMMAND...
#
# A persistent server started first, and wineboot run with its output
# detached, keep Wine's background services from inheriting the output
# pipes of the test runner (which would otherwise wait for them forever).
set -eu
mkdir -p "$(dirname "$1")"
WINEPREFIX=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
export WINEPREFIX
shift
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wine wineboot </dev/null >/dev/null 2>&1
  if [ -n "${PELLARO_UNMANAGED_WINDOWS:-}" ]; then
    # Without a window manager (bare Xvfb), hiding or closing a window waits
    # for one; unmanaged windows make that instant.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1
  fi
  wineserver -w
fi
wineserver -p
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
wine wineboot </dev/null >/dev/null 2>&1
"$@"
