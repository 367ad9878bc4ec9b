#!/bin/sh
# Installs what building and testing Pellaro needs on a Debian machine, as root.
# Skips the install when every tool is already present.
set -eu

need=""
command -v i686-w64-mingw32-g++-posix >/dev/null 2>&1 || need=1
command -v wine >/dev/null 2>&1 || need=1
[ -x /usr/lib/wine/wine ] || need=1    # wine32: Wine's 32-bit side
[ -x /usr/lib/wine/wine64 ] || need=1  # wine64: a 64-bit prefix, WOW64 as on Windows
command -v xvfb-run >/dev/null 2>&1 || need=1
command -v xauth >/dev/null 2>&1 || need=1
command -v cmake >/dev/null 2>&1 || need=1
command -v g++ >/dev/null 2>&1 || need=1
[ -f /usr/include/gtest/gtest.h ] || need=1
[ -d /usr/src/googletest ] || need=1
command -v makensis >/dev/null 2>&1 || need=1
command -v zip >/dev/null 2>&1 || need=1
command -v unzip >/dev/null 2>&1 || need=1
command -v clang-format >/dev/null 2>&1 || need=1
command -v openssl >/dev/null 2>&1 || need=1      # test certificates
command -v osslsigncode >/dev/null 2>&1 || need=1 # signed test programs
[ -f /usr/include/expat.h ] || need=1              # the policy templates' check

if [ -z "$need" ]; then
  exit 0
fi

if [ "$(id -u)" != 0 ]; then
  echo "setup: missing tools; run as root (or with sudo) to install them" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
dpkg --add-architecture i386
apt-get update -q
packages="g++-mingw-w64-i686-posix binutils-mingw-w64-i686 wine wine32:i386 wine64 xvfb xauth cmake make g++ googletest libgtest-dev nsis zip unzip clang-format openssl osslsigncode libexpat1-dev"
# shellcheck disable=SC2086
apt-get install -y -q --no-install-recommends $packages
