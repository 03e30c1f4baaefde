#!/usr/bin/env bash
# Installs everything Tagwright needs to build, run and test on Debian 12.
set -euo pipefail

packages=(
  # toolchain
  g++ cmake ninja-build ccache pkg-config
  # libraries
  libboost1.81-dev libboost-json1.81-dev libssl-dev libcups2-dev libspng-dev libcurl4-openssl-dev
  zlib1g-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev
  # the window's tests run on a virtual display
  xvfb xauth dbus openbox xdotool wmctrl x11-utils imagemagick
  # fuzzing: clang with libFuzzer's runtime
  clang-14 libclang-rt-14-dev
  # tests and benchmarks (cups: a private scheduler for the printing tests; chromium for
  # the browser tests of the agent page)
  libgtest-dev curl wrk cups chromium
  # the Windows build: the MinGW-w64 cross compiler, and Wine to run it (Wine sees printers
  # through libcups, which is only a recommendation of its packages)
  g++-mingw-w64-x86-64-posix wine wine64 libcups2 googletest
)

sudo_if_needed() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

# Node.js runs the browser tests; the machine's own is used when there is one.
command -v node >/dev/null 2>&1 || packages+=(nodejs npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_if_needed apt-get update -q
  sudo_if_needed env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
