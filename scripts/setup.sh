#!/usr/bin/env bash
# Installs everything the project needs on a fresh Debian 12 machine. Idempotent: a second run only
# checks. Also builds the third-party pieces that the Windows build links statically (BearSSL's AES
# sources, libjpeg-turbo) from Debian's source packages into a cache under third_party/.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
CACHE=${EAPACK_CACHE:-$ROOT/third_party}
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo
export DEBIAN_FRONTEND=noninteractive

PKGS=(
  build-essential cmake ninja-build git pkg-config
  clang-14 libclang-rt-14-dev clang-format clang-tidy
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libbearssl-dev libssl-dev libjpeg-dev libtomlplusplus-dev libxxhash-dev
  g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686 mingw-w64-i686-dev
  wine wine64 wine32:i386 libgnutls30:i386 fonts-wine fonts-liberation
  fonts-wqy-microhei fonts-dejavu-core # Chinese and Arabic letters under Wine, for the wizard in those languages
  libxrender1:i386 libxcursor1:i386 libxi6:i386 libxrandr2:i386 libxinerama1:i386
  libxcomposite1:i386 libxfixes3:i386 libxext6:i386
  xvfb imagemagick nasm dpkg-dev python3
  osslsigncode openssl # the signed installers of the end-to-end tests
  nsis hyperfine # the installer benchmarks: the reference installers and the timer
)

updated=0
apt_update() { [ "$updated" = 1 ] || { $SUDO apt-get update -qq; updated=1; }; }

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
  updated=0; apt_update
fi

missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  apt_update
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Source entries, so that Debian's source packages can be fetched.
if ! grep -rqs -e '^Types:.*deb-src' -e '^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
      $SUDO tee /etc/apt/sources.list.d/debian-src.sources >/dev/null
  else
    grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' | $SUDO tee /etc/apt/sources.list.d/debian-src.list >/dev/null
  fi
  updated=0; apt_update
fi

mkdir -p "$CACHE"
fetch_source() { # package name -> unpacked folder under $CACHE/src
  local pkg=$1 dir
  dir=$(find "$CACHE/src" -maxdepth 1 -type d -name "$pkg-*" 2>/dev/null | head -1)
  if [ -z "$dir" ]; then
    mkdir -p "$CACHE/src"
    (cd "$CACHE/src" && apt-get source -qq "$pkg" >/dev/null 2>&1) || {
      apt_update; (cd "$CACHE/src" && apt-get source -qq "$pkg" >/dev/null); }
    dir=$(find "$CACHE/src" -maxdepth 1 -type d -name "$pkg-*" | head -1)
  fi
  echo "$dir"
}

# BearSSL sources: the Windows build compiles its AES code itself.
if [ ! -f "$CACHE/bearssl/inc/bearssl.h" ]; then
  echo "setup: fetching BearSSL sources"
  src=$(fetch_source bearssl)
  rm -rf "$CACHE/bearssl"; mkdir -p "$CACHE/bearssl"
  cp -r "$src/inc" "$src/src" "$CACHE/bearssl/"
fi

# libjpeg-turbo for i686-w64-mingw32, static, no SIMD, built for size: every installer stub carries it.
# Left out (in jmorecfg.h) is what decoding the banner never asks for: colour quantisation, scaled
# output, the less accurate IDCTs and merged upsampling (fancy upsampling is the default). The C
# library's printf rather than mingw's own, and no unwind tables: no C++ exception passes through it.
# The options are recorded with the library, which is rebuilt when they change.
JPEG_UNUSED="QUANT_1PASS_SUPPORTED QUANT_2PASS_SUPPORTED IDCT_SCALING_SUPPORTED UPSAMPLE_MERGING_SUPPORTED"
JPEG_UNUSED="$JPEG_UNUSED DCT_IFAST_SUPPORTED DCT_FLOAT_SUPPORTED"
JPEG_CFLAGS="-ffunction-sections -fdata-sections -fno-asynchronous-unwind-tables -D__USE_MINGW_ANSI_STDIO=0"
JPEG_OPTIONS="MinSizeRel $JPEG_CFLAGS without $JPEG_UNUSED"
if [ "$(cat "$CACHE/jpeg-mingw/options" 2>/dev/null)" != "$JPEG_OPTIONS" ]; then
  echo "setup: building libjpeg-turbo for Windows"
  src=$(fetch_source libjpeg-turbo)
  rm -rf "$CACHE/jpeg-src" "$CACHE/jpeg-build" "$CACHE/jpeg-mingw.new"
  cp -r "$src" "$CACHE/jpeg-src" # the unpacked package stays as Debian ships it
  for m in $JPEG_UNUSED; do sed -i "s/^#define $m\b/#undef $m/" "$CACHE/jpeg-src/jmorecfg.h"; done
  cmake -S "$CACHE/jpeg-src" -B "$CACHE/jpeg-build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-i686-posix.cmake" \
    -DCMAKE_BUILD_TYPE=MinSizeRel -DCMAKE_C_FLAGS="$JPEG_CFLAGS" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
    -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF -DCMAKE_INSTALL_PREFIX="$CACHE/jpeg-mingw" >"$CACHE/jpeg-build.log" 2>&1
  cmake --build "$CACHE/jpeg-build" >>"$CACHE/jpeg-build.log" 2>&1
  cmake --install "$CACHE/jpeg-build" --prefix "$CACHE/jpeg-mingw.new" >>"$CACHE/jpeg-build.log" 2>&1
  echo "$JPEG_OPTIONS" >"$CACHE/jpeg-mingw.new/options"
  # Swapped in whole: a build that links meanwhile sees the old library or the new one.
  rm -rf "$CACHE/jpeg-mingw.old"
  [ ! -d "$CACHE/jpeg-mingw" ] || mv "$CACHE/jpeg-mingw" "$CACHE/jpeg-mingw.old"
  mv "$CACHE/jpeg-mingw.new" "$CACHE/jpeg-mingw"
  rm -rf "$CACHE/jpeg-mingw.old" "$CACHE/jpeg-src" "$CACHE/jpeg-build"
fi
echo "setup: ready"
