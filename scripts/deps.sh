#!/usr/bin/env bash
# Installs with apt-get the Debian packages that building, testing and running need, but only
# those that are missing, so a second run is quick. Sourced by the other scripts; run as root.
set -euo pipefail

FS_PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev libgl-dev qt6-svg-dev libemf2svg-dev libuemf-dev libwmf-dev fonts-urw-base35 qt6-translations-l10n
  libsqlite3-dev mdbtools-dev mdbtools libzip-dev libcurl4-openssl-dev libseccomp-dev
  libpugixml-dev nlohmann-json3-dev libssl-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core zip unzip python3 python3-docx unrtf pandoc curl valgrind
  clang libclang-rt-14-dev
  xvfb xauth poppler-utils
  qt6-xdgdesktopportal-platformtheme dbus
)

fs_install_missing() {
  local missing=()
  local p
  for p in "${FS_PACKAGES[@]}" "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}
