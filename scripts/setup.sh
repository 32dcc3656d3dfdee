#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need (only those missing). Qt's GTK 3 theme,
# which a default desktop install brings along as Qt's recommended package, is among them, so that
# the tests run against what such a desktop has.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config git python3 clang-format
  qt6-base-dev qt6-base-dev-tools qt6-scxml-dev
  qt6-gtk-platformtheme
  libtiff-dev libjpeg62-turbo-dev libexiv2-dev liblcms2-dev libminizip-dev zlib1g-dev libxcb1-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libtiff-tools exiv2 xvfb xauth poppler-utils xdotool imagemagick
  shared-mime-info desktop-file-utils xdg-utils libglib2.0-bin
  checkit-tiff libjxl-testdata libnss-wrapper
)

# One query for all packages: the status of each that dpkg knows; one it does not know has no line.
declare -A status=()
while read -r name state; do
  status[$name]=$state
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
  [ "${status[$p]:-}" = "install ok installed" ] || missing+=("$p")
done

if ((${#missing[@]})); then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
