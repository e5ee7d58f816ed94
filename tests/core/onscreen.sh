#!/bin/sh
# Runs a test on the screen of a virtual X server with a plain window manager, which maps
# windows in its own time as a desktop does. ONSCREEN_SCREEN sets another screen size.
# The test starts once the window manager manages windows: openbox runs its start-up command only
# then, and on a busy machine that can take seconds. Without openbox the test runs unmanaged.
exec xvfb-run -a -s "-screen 0 ${ONSCREEN_SCREEN:-1600x1000}x24" sh -c '
  if command -v openbox >/dev/null 2>&1; then
    ready=$(mktemp -u "${TMPDIR:-/tmp}/onscreen-wm.XXXXXX")
    openbox --sm-disable --startup "touch $ready" >/dev/null 2>&1 &
    wm=$!
    waited=0
    while [ ! -e "$ready" ]; do
      if ! kill -0 "$wm" 2>/dev/null || [ "$waited" -ge 300 ]; then
        echo "onscreen.sh: the window manager did not start" >&2
        exit 1
      fi
      sleep 0.1
      waited=$((waited + 1))
    done
    rm -f "$ready"
  fi
  exec "$0" "$@"' "$@"
