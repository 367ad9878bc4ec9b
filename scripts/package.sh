#!/bin/sh
# Sets up and builds what a Windows user downloads: the installer and the
# portable zip, both named with the version, in build/win/dist.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" win dist
ls -l "$root/build/win/dist"
