#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need (run as root).
set -euo pipefail
pacotes=(
  build-essential cmake ninja-build pkg-config ccache git clang libclang-rt-14-dev clang-format lld
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev
  libcups2-dev libzip-dev libpugixml-dev libzint-dev libsane-dev libgstreamer1.0-dev
  libgstreamer-plugins-base1.0-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  python3 zip unzip
  fonts-liberation gstreamer1.0-plugins-base gstreamer1.0-plugins-good
)
testes=(
  cups cups-client cups-bsd cups-filters printer-driver-cups-pdf poppler-utils
  sane-utils libsane1 gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-tools
  xvfb xauth trayer xdotool chromium chromium-driver imagemagick procps psmisc time locales
  debootstrap
  glabels zbar-tools
  libjpeg-turbo-progs
)
lista=("${pacotes[@]}")
if [ "${1:-}" = "--tests" ]; then
  lista+=("${testes[@]}")
fi
faltam=()
for p in "${lista[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || faltam+=("$p")
done
if [ ${#faltam[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${faltam[@]}"
fi
