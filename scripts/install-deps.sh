#!/usr/bin/env bash
# Installs everything the build, the client and the tests need on Debian 12 (run as root).
set -euo pipefail
packages=(
  build-essential cmake pkg-config git
  zlib1g-dev libglib2.0-dev libgtk-3-dev libx11-dev libxrandr-dev
  libcurl4-openssl-dev libopenal-dev libfreetype-dev libpng-dev fonts-dejavu-core
  libxtst-dev libwebkit2gtk-4.1-dev libgtest-dev libgmock-dev libbenchmark-dev libpixman-1-dev
  xvfb xauth
  libepoxy-dev libegl-dev libgl-dev libgl1-mesa-dri libegl-mesa0
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
