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
# A server left running by an earlier run (killed, or still ending) makes
# `wineserver -p` fail: end it and start afresh.
if ! wineserver -p 2>/dev/null; then
  echo "wine-session.sh: a Wine server for $WINEPREFIX was still running; restarting it" >&2
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  if ! wineserver -p; then
    echo "wine-session.sh: cannot start a Wine server for $WINEPREFIX" >&2
    exit 1
  fi
fi
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
if ! wine wineboot </dev/null >/dev/null 2>&1; then
  echo "wine-session.sh: wineboot failed in $WINEPREFIX" >&2
  exit 1
fi
"$@"
