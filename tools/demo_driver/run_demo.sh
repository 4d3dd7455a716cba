#!/usr/bin/env bash
# Runs the demo driver once, end to end, against the listening service
# stand-in, and checks what it printed. Needs a Wine session and the stand-in
# around it (tools/wine-session.sh, tools/standin/with-standin.sh); tools/demo.sh
# and the ctest demo_road run it so.
#   run_demo.sh DRIVER_EXE [EDITION_FILE_NAME]
# The driver is copied to the edition file name (default
# vantor9_com.vantor.game_123456_789.exe: edition vantor9, package
# com.vantor.game, open id 123456), since the engine reads its edition from
# its own name. It installs into a fresh folder inside the Wine prefix.
# VANTOR_DEMO_TIME_LIMIT_S (default 240) bounds the driver's road.
set -euo pipefail

if [ $# -lt 1 ]; then
  echo "usage: $0 DRIVER_EXE [EDITION_FILE_NAME]" >&2
  exit 2
fi
driver=$1
edition=${2:-vantor9_com.vantor.game_123456_789.exe}
: "${VANTOR_STANDIN_URL:?run inside tools/standin/with-standin.sh}"
: "${WINEPREFIX:?run inside tools/wine-session.sh}"
[ -f "$driver" ] || { echo "run_demo: no driver at $driver (it is built once the engine's install road is in the tree)" >&2; exit 1; }

limit=${VANTOR_DEMO_TIME_LIMIT_S:-240}
token="demo-$$-$RANDOM"
work=$(mktemp -d "${TMPDIR:-/tmp}/vantor-demo.XXXXXX")
install_name="vantor-$token"
cleanup() {
  rm -rf "$work" "$WINEPREFIX/drive_c/$install_name"
}
trap cleanup EXIT

cp "$driver" "$work/$edition"
export VANTOR_SERVICE_URL="$VANTOR_STANDIN_URL/t/$token"
export VANTOR_DEMO_INSTALL_PATH="C:\\$install_name\\"
export VANTOR_DEMO_TIME_LIMIT_S=$limit

echo "== demo: $edition, service $VANTOR_SERVICE_URL, install path $VANTOR_DEMO_INSTALL_PATH"
set +e
# The driver ends itself at its time limit; this outer bound only catches a
# driver that hangs in its shutdown.
timeout --kill-after=10 $((limit + 60)) /usr/lib/wine/wine64 "$work/$edition" </dev/null | tee "$work/output.txt"
status=${PIPESTATUS[0]}
set -e

failed=0
if [ "$status" -ne 0 ]; then
  echo "== demo: the driver exited with $status" >&2
  failed=1
fi
# Every step of the road said its line.
for step in "configuration received: version " "package downloaded: " "signature verified: " \
            "installer run: progress " "data folder written: " "emulator started: " "done: "; do
  if ! grep -q "^\[demo\] $step" "$work/output.txt"; then
    echo "== demo: missing step \"$step\"" >&2
    failed=1
  fi
done
# The fresh install folder holds no package, so it was transferred, and the
# engine's log named the route.
if ! grep -Eq "^\[demo\] package downloaded: .* over (WinINet|libcurl), (primary|spare) URL, " "$work/output.txt"; then
  echo "== demo: the package line names no download route" >&2
  failed=1
fi
# Every service the road used was the stand-in's: the configuration and the
# package came through this run's token.
journal=$(curl -sS --max-time 10 "$VANTOR_SERVICE_URL/requests" || true)
for path in "/t/$token/kq/tarvelex" "/t/$token/download/release/"; do
  if ! grep -qF "$path" <<<"$journal"; then
    echo "== demo: the stand-in saw no request for $path" >&2
    failed=1
  fi
done

if [ "$failed" -ne 0 ]; then
  echo "== demo: FAILED" >&2
  exit 1
fi
echo "== demo: passed"
