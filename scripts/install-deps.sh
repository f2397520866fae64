#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing unveil need,
# or, given package names, just those. Checks each package with dpkg first and
# calls apt-get only for what is absent, so a machine that has everything is
# left alone and needs no network.
#
#   scripts/install-deps.sh [PACKAGE...]
#   scripts/install-deps.sh --quality-bench   (what make bench-quality needs)
set -euo pipefail

if [ "${1:-}" = --quality-bench ]; then
  # The quality benchmark's photographs (scikit-image's sample photos and
  # KDE's photographic wallpapers), its peer (ImageMagick) and its metric
  # (scikit-image's CIEDE2000), for Debian's own Python.
  packages=(python3-skimage python3-numpy plasma-workspace-wallpapers imagemagick)
elif [ $# -gt 0 ]; then
  packages=("$@")
else
  packages=(
    g++ make cmake ninja-build lld clang-format pkg-config
    qt6-base-dev qt6-qpa-plugins
    libjpeg62-turbo-dev libjpeg-turbo-progs time parallel
    libpng-dev zlib1g-dev libtiff-dev libexif-dev liblcms2-dev
    libgtest-dev libgmock-dev libbenchmark-dev libimage-exiftool-perl
    libcli11-dev nlohmann-json3-dev
    fonts-noto-cjk fonts-horai-umefont qt6-translations-l10n
    dpkg-dev file man-db desktop-file-utils appstream
    clang libclang-rt-14-dev
  )
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
