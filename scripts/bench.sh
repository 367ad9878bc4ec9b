#!/bin/sh
# Builds and runs the benchmarks: the policy pass, the list edits and the
# text cleaners natively; under Wine (in the tests' prefix) the scan against
# the bare enumeration, the list editor's "Remove", and the notification
# latency and idle cost of the real exe, and what a program that fights
# its removal costs it; then the first scan, the warnings and the start
# again on one core.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" native pellaro_policy_bench pellaro_list_bench pellaro_text_bench
"$root/build/native/bench/pellaro_policy_bench"
"$root/build/native/bench/pellaro_list_bench"
"$root/build/native/bench/pellaro_text_bench"
"$root/scripts/build.sh" win pellaro_scan_bench pellaro_editor_bench pellaro_notify_bench pellaro_idle \
  pellaro_fight_bench pellaro_versioned
export PELLARO_UNMANAGED_WINDOWS=1
# The notification benchmark needs about five minutes: latency trials with
# the poll alone wait up to 2 s each, and three idle measures take 60 s.
xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$root/scripts/wine-session.sh" "$root/build/win/wineprefix" sh -c '
    # 1,000 signed programs of 1 MB for the scan benchmark: links to one.
    signed="$1/build/win/wineprefix/drive_c/pellaro-bench/signed"
    sh "$1/tests/support/make-signed-files.sh" "$signed" \
      "$1/build/win/tests/pellaro_versioned.exe" "$1/build/win/tests/pellaro_idle.exe"
    mkdir -p "$signed/many"
    i=0
    while [ "$i" -lt 1000 ]; do ln -f "$signed/big.exe" "$signed/many/p$i.exe"; i=$((i + 1)); done
    wine "$1/build/win/bench/pellaro_scan_bench.exe"
    wine "$1/build/win/bench/pellaro_editor_bench.exe"
    wine "$1/build/win/bench/pellaro_notify_bench.exe"
    wine "$1/build/win/bench/pellaro_fight_bench.exe"' sh "$root"
# The same start and warnings with Wine's server and every program on one
# core: on two cores each question to the server may wake the other core,
# which makes a busy thread's figures depend on the scheduler.
echo "one core:"
exec taskset -c 0 xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$root/scripts/wine-session.sh" "$root/build/win/wineprefix" sh -c '
    wine "$1/build/win/bench/pellaro_scan_bench.exe" first
    wine "$1/build/win/bench/pellaro_scan_bench.exe" cold
    wine "$1/build/win/bench/pellaro_scan_bench.exe" refresh
    wine "$1/build/win/bench/pellaro_notify_bench.exe" latency
    wine "$1/build/win/bench/pellaro_notify_bench.exe" logon' sh "$root"
