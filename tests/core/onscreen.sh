#!/bin/sh
# Runs a test on the screen of a virtual X server with a plain window manager, which maps
# windows in its own time as a desktop does. ONSCREEN_SCREEN sets another screen size.
exec xvfb-run -a -s "-screen 0 ${ONSCREEN_SCREEN:-1600x1000}x24" sh -c '
  if command -v openbox >/dev/null 2>&1; then
    openbox >/dev/null 2>&1 &
    sleep 1
  fi
  exec "$0" "$@"' "$@"
