#!/usr/bin/env bash
# Configures and builds into build/ (and build-asan/ with --sanitize).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = "--sanitize" ]; then
  cmake -S . -B build-asan -G Ninja -DTAGWRIGHT_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
  cmake --build build-asan --target tagwright_tests
else
  cmake -S . -B build -G Ninja >/dev/null
  cmake --build build
fi
