#!/bin/sh
# Runs the Windows tests under Wine and Xvfb; arguments go to ctest
# (e.g. -R Shortcut). Builds nothing: scripts/test.sh does all.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
export PELLARO_UNMANAGED_WINDOWS=1
exec xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$root/scripts/wine-session.sh" "$root/build/win/wineprefix" sh -c '
    set -eu
    root=$1
    shift
    # pellaro_idle starts Wine'\''s desktop process with its output detached and
    # keeps it alive for the whole run; the tests wait until it is up.
    ready="$root/build/win/idle-ready"
    rm -f "$ready"
    wine "$root/build/win/tests/pellaro_idle.exe" "Z:$(echo "$ready" | tr / \\\\)" \
      </dev/null >/dev/null 2>&1 &
    waited=0
    until [ -f "$ready" ]; do
      waited=$((waited + 1))
      if [ "$waited" -gt 600 ]; then echo "wine-tests.sh: pellaro_idle did not start" >&2; exit 1; fi
      sleep 0.1
    done
    ctest --test-dir "$root/build/win" --output-on-failure --no-tests=error --timeout 600 "$@"' \
  sh "$root" "$@"
