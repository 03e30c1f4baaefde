#!/usr/bin/env bash
# Configures and builds: build/ (Linux; with --program only the program and its window
# module), build-asan/ with --sanitize, build-tsan/ with --tsan, build-win/ (Tagwright.exe and its unit tests,
# cross-built with MinGW-w64) with --windows.
set -euo pipefail
cd "$(dirname "$0")/.."
case "${1:-}" in
  --sanitize)
    cmake -S . -B build-asan -G Ninja -DTAGWRIGHT_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
    cmake --build build-asan --target tagwright_tests
    ;;
  --windows)
    cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
      -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build build-win --target tagwright tagwright_windows_tests
    ;;
  --tsan)
    cmake -S . -B build-tsan -G Ninja -DTAGWRIGHT_TSAN=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
    cmake --build build-tsan --target tagwright_tests
    ;;
  --program)
    cmake -S . -B build -G Ninja >/dev/null
    cmake --build build --target tagwright
    ;;
  *)
    exe=()
    if [ -f build-win/Tagwright.exe ]; then exe=(-DTAGWRIGHT_EXE="$PWD/build-win/Tagwright.exe"); fi
    cmake -S . -B build -G Ninja "${exe[@]}" >/dev/null
    cmake --build build
    ;;
esac
