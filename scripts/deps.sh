#!/usr/bin/env bash
# Installs the Debian packages that building (with "test" also testing, with "web" the web page) needs.
# As root it runs apt-get itself; otherwise it prints the exact apt-get line and stops.
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config libsdl2-dev libx11-dev libxi-dev libpng-dev zlib1g-dev console-setup-linux
          libncurses-dev libavformat-dev libavcodec-dev libavutil-dev)
if [[ "${1:-}" == "web" ]]; then
  packages+=(emscripten)
fi
if [[ "${1:-}" == "test" ]]; then
  packages+=(libgtest-dev libgmock-dev libbenchmark-dev libgif-dev xvfb xauth xdotool x11-utils imagemagick
             tmux screen ncurses-term python3 python3-pil python3-mpmath python3-gmpy2 clang emscripten chromium
             clang-tidy gifsicle ffmpeg lintian desktop-file-utils man-db groff-base dpkg-dev file xscreensaver
             python3-xlib appstream rpm rpm2cpio rpmlint cpio binutils)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

line="apt-get install -y ${missing[*]}"
if [[ $(id -u) -ne 0 ]]; then
  echo "Missing Debian packages. Run as root:" >&2
  echo "  apt-get update && $line" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -q >/dev/null || true
apt-get install -y -q "${missing[@]}" >/dev/null
