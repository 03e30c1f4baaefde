#!/usr/bin/env bash
# Installs the dependencies, builds, and runs Tagwright. Extra arguments go to the program;
# without a display it runs the Print Agent alone (-background).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh --program
args=("$@")
if [ ${#args[@]} -eq 0 ] && [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then args=(-background); fi
echo "Agent page: http://127.0.0.1:41951/"
exec build/tagwright -portable "${args[@]}"
