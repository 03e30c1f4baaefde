#!/usr/bin/env bash
# Runs a command on a virtual display (Xvfb, 1920 x 1080) with openbox as the window manager.
set -euo pipefail
exec xvfb-run -a -s "-screen 0 1920x1080x24" bash -c '
  openbox >/dev/null 2>&1 & wm=$!
  sleep 0.5
  set +e
  "$@"
  rc=$?
  kill $wm 2>/dev/null
  exit $rc' _ "$@"
