#!/usr/bin/env bash
# Installs the Debian packages the build needs (only those missing), then
# configures and builds the given preset; further arguments go to the configure.
# SETUP_TARGET names one target to build instead of all (run.sh: "game").
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
shift || true

packages=(build-essential clang libclang-rt-14-dev cmake ninja-build pkg-config googletest libgtest-dev libgmock-dev
          libbenchmark-dev libinih-dev zlib1g-dev python3 python3-numpy python3-pil python3-shapely
          libsdl2-dev xvfb xauth x11-utils libavformat-dev libavcodec-dev libswscale-dev libavutil-dev ffmpeg
          libgl-dev libgl1-mesa-dri
          libfreetype-dev libfontconfig-dev fonts-liberation2 fonts-droid-fallback imagemagick sox espeak-ng libxkbcommon-dev
          libglm-dev libenet-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi

cmake --preset "$preset" -G Ninja "$@" >/dev/null
cmake --build --preset "$preset" ${SETUP_TARGET:+--target "$SETUP_TARGET"}
