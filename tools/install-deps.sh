#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing the game need.
set -euo pipefail
packages=(
    cmake ninja-build g++ pkg-config clang-format
    clang libclang-rt-14-dev
    libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev libmpg123-dev libx11-dev
    libjsoncpp-dev libcurl4-openssl-dev libtinyxml2-dev libpng-dev libdeflate-dev
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    openjdk-17-jdk-headless
    python3 python3-pil librsvg2-bin sox libsox-fmt-mp3 lame
    fonts-wqy-microhei fonts-dejavu-core xvfb xauth
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "installing: ${missing[*]}"
    sudo_cmd=()
    [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
