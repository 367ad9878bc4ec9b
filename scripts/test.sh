#!/bin/sh
# Sets up, builds and runs every test: the native ones, then the Windows
# ones under Wine and Xvfb. Fails when a test fails or when none ran.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"

"$root/scripts/build.sh" native
ctest --test-dir "$root/build/native" --output-on-failure --no-tests=error

"$root/scripts/build.sh" win
"$root/scripts/wine-tests.sh"
