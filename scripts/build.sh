#!/bin/sh
# Configures and builds one tree: "native" (host compiler, portable core and
# its tests) or "win" (MinGW-w64, everything, Pellaro.exe included).
# Usage: build.sh native|win [TARGET...]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
tree=$1
shift
case "$tree" in
  native) toolchain="" ;;
  win) toolchain="-DCMAKE_TOOLCHAIN_FILE=$root/cmake/mingw-i686.cmake" ;;
  *) echo "build.sh: unknown tree $tree" >&2; exit 2 ;;
esac
# shellcheck disable=SC2086
cmake -S "$root" -B "$root/build/$tree" -DCMAKE_BUILD_TYPE=Release $toolchain >/dev/null
targets=""
for target in "$@"; do targets="$targets --target $target"; done
# shellcheck disable=SC2086
cmake --build "$root/build/$tree" -j"$(nproc)" $targets
