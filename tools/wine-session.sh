#!/usr/bin/env bash
# Runs a command with a throwaway Wine prefix, inside a virtual X display when
# there is none, and cleans both up afterwards. Windows programs started by the
# command find a ready wineserver, so each start costs milliseconds.
# Usage: tools/wine-session.sh COMMAND [ARGS...]
set -euo pipefail

if [ -z "${DISPLAY:-}" ]; then
  # Wine needs the display from the wineserver's first start on.
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

prefix=$(mktemp -d "${TMPDIR:-/tmp}/vantor-wine.XXXXXX")
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  rm -rf "$prefix"
}
trap cleanup EXIT

/usr/lib/wine/wine64 wineboot -i </dev/null >/dev/null 2>&1
# A persistent wineserver started detached: otherwise the first test's server
# inherits ctest's output pipe and every test waits for it.
# (-p fails harmlessly when wineboot's server is still up; -p then applies
# to nothing, so ask again once it has gone.)
wineserver -w >/dev/null 2>&1 || true
(wineserver -p; /usr/lib/wine/wine64 cmd /c exit) </dev/null >/dev/null 2>&1 || true

"$@"
