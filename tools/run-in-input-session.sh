#!/usr/bin/env bash
# Runs a command (Wine and a Windows program) in the session
# tools/input-session.sh keeps for the tests that drive the mouse and keyboard;
# without one (a developer running a test by hand), in the caller's own display
# and prefix.
# Usage: tools/run-in-input-session.sh /usr/lib/wine/wine64 PROGRAM.exe [ARGS...]
set -euo pipefail
if [ -n "${VANTOR_INPUT_SESSION:-}" ] && [ -s "$VANTOR_INPUT_SESSION" ]; then
  { read -r display; read -r xauthority; read -r prefix; } <"$VANTOR_INPUT_SESSION"
  export DISPLAY="$display" WINEPREFIX="$prefix"
  if [ -n "$xauthority" ]; then
    export XAUTHORITY="$xauthority"
  fi
fi
exec "$@"
