#!/bin/sh
# Sets up, checks the format, builds and runs every test: the native ones,
# then the Windows ones under Wine and Xvfb. Fails when a test fails or when
# none ran.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"

# Every source in the one format of .clang-format.
find "$root/src" "$root/tests" "$root/bench" -name '*.cpp' -o -name '*.h' |
  xargs clang-format --dry-run -Werror || {
    echo "test.sh: sources not formatted; run clang-format -i on the files above" >&2
    exit 1
  }

"$root/scripts/build.sh" native
ctest --test-dir "$root/build/native" --output-on-failure --no-tests=error

"$root/scripts/build.sh" win
"$root/scripts/wine-tests.sh"
