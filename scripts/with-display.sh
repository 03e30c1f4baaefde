#!/usr/bin/env bash
# Runs a command on a virtual display (Xvfb, 1920 x 1080) with openbox as the window manager.
# Openbox keeps its own settings but for one: minimising is not animated, since Wine takes
# the animation's steps for moves of the window and remembers the last as its place.
set -euo pipefail
exec xvfb-run -a -s "-screen 0 1920x1080x24" bash -c '
  rc_xml=$(mktemp)
  sed "s|<animateIconify>yes</animateIconify>|<animateIconify>no</animateIconify>|" \
    /etc/xdg/openbox/rc.xml > "$rc_xml"
  openbox --config-file "$rc_xml" >/dev/null 2>&1 & wm=$!
  sleep 0.5
  set +e
  "$@"
  rc=$?
  kill $wm 2>/dev/null
  rm -f "$rc_xml"
  exit $rc' _ "$@"
