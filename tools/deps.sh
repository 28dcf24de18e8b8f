#!/usr/bin/env bash
# Installs the Debian 12 packages Velmo needs to build, run and test.
# Quick when everything is there already.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-serialport-dev libgl-dev
    libasound2-dev libx11-dev libxrandr-dev
    fonts-dejavu-core fonts-dejavu-extra
    xvfb xauth x11-utils imagemagick dbus dbus-x11
    geographiclib-tools libbenchmark-dev
    libqt6sql6-sqlite
    libespeak-ng-dev espeak-ng-data qt6-image-formats-plugins
    libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-alsa gstreamer1.0-tools
    gstreamer1.0-plugins-bad gstreamer1.0-plugins-ugly gstreamer1.0-libav dvdauthor
    glib-networking
    libtag1-dev
    can-utils iproute2
    qt6-webengine-dev
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    SUDO=""
    [ "$(id -u)" -eq 0 ] || SUDO="sudo"
    $SUDO apt-get update -qq
    $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
