#!/usr/bin/env bash
# Installs what the build, the run command and the tests need on Debian 12.
# Idempotent: packages already present are skipped quickly.
set -euo pipefail

need=()
have() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

pkgs=(cmake ninja-build g++ clang libclang-rt-14-dev googletest zlib1g-dev
      mingw-w64 g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix
      wine wine64 xvfb xauth xdotool x11-utils imagemagick openbox
      fonts-wine fonts-wqy-microhei python3 python3-pil
      libz-mingw-w64-dev zip unzip libarchive-tools curl binutils-mingw-w64-i686
      openssl osslsigncode iproute2)  # iproute2: each test's own loopback; openssl, osslsigncode: tools/sign-release.sh and the signed-release tests
for p in "${pkgs[@]}"; do have "$p" || need+=("$p"); done
have "wine32:i386" || need+=("wine32:i386")

if [ ${#need[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
  fi
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi

# The game page's click log test runs Wine in a Chinese locale (ANSI code
# page 936); Wine falls back to 1252 when glibc lacks the locale.
if ! locale -a 2>/dev/null | grep -qix 'zh_CN.utf8'; then
  have locales || { apt-get update -qq; DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends locales >/dev/null; }
  localedef -i zh_CN -f UTF-8 zh_CN.UTF-8
fi
