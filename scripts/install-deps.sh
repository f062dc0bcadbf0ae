#!/usr/bin/env bash
# Installs every Debian package Dazod needs to build, run and test. Safe to run again.
set -euo pipefail

BUILD_PACKAGES=(
    build-essential cmake ninja-build pkg-config ccache git lld
    juce-modules-source
    libavformat-dev libavcodec-dev libavutil-dev libswresample-dev libswscale-dev
    libebur128-dev librubberband-dev
    libasound2-dev libjack-jackd2-dev
    libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev libxcomposite-dev
    libfreetype-dev libfontconfig1-dev libcurl4-openssl-dev
    libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev
    fonts-dejavu-core
)
TEST_PACKAGES=(
    googletest libgtest-dev libgmock-dev
    ffmpeg jackd2 xvfb x11-utils x11-apps xdotool xauth clang imagemagick python3
)

want=("${BUILD_PACKAGES[@]}")
if [[ "${1:-}" == "--with-tests" ]]; then
    want+=("${TEST_PACKAGES[@]}")
fi
command -v npm >/dev/null 2>&1 || want+=(npm)

missing=()
for p in "${want[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if ((${#missing[@]})); then
    SUDO=""
    [[ $(id -u) -ne 0 ]] && SUDO="sudo"
    echo "Installing: ${missing[*]}"
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
