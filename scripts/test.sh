#!/usr/bin/env bash
# Installs the dependencies, builds, and runs every test: unit and integration tests,
# printing through a private CUPS scheduler, end-to-end tests of the built program, the
# agent page in a browser, the Windows build (Tagwright.exe, cross-built) under Wine, then
# the unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer, and under
# ThreadSanitizer, and each fuzz target for 20 s.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/check-layers.sh
scripts/build.sh --windows
scripts/build.sh

echo "== unit and integration tests"
ctest --test-dir build -L unit -j2 --output-on-failure --timeout 300
echo "== printing through a private CUPS scheduler"
ctest --test-dir build -L cups --output-on-failure --timeout 600
echo "== end-to-end tests and the window, on a virtual display"
scripts/with-display.sh ctest --test-dir build -L "e2e|window" --output-on-failure --timeout 300
echo "== the agent page in a browser"
npm ci --no-audit --no-fund --loglevel=error
node --test --test-concurrency=1 tests/browser/

echo "== the Windows build under Wine"
export WINEPREFIX="$(mktemp -d /tmp/tagwright-wine-XXXXXX)" WINEDEBUG=-all
wineserver -p >/dev/null 2>&1
wine build-win/tests/tagwright_windows_tests.exe
scripts/with-display.sh ctest --test-dir build -L wine --output-on-failure --timeout 900
wineserver -k || true
rm -rf "$WINEPREFIX"
unset WINEPREFIX

echo "== unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
scripts/build.sh --sanitize
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan -L unit -j2 --output-on-failure --timeout 600

echo "== unit and integration tests under ThreadSanitizer"
scripts/build.sh --tsan
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  ctest --test-dir build-tsan -L unit -j2 --output-on-failure --timeout 600

echo "== each fuzz target briefly"
scripts/fuzz.sh 20
