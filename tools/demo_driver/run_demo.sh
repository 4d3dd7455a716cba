#!/usr/bin/env bash
# Runs the demo driver once, end to end, against the listening service
# stand-in, and checks what it printed. Needs a Wine session and the stand-in
# around it (tools/wine-session.sh, tools/standin/with-standin.sh); tools/demo.sh
# and the demo_road ctests run it so.
#   run_demo.sh [--settings JSON] [--expect-failure TEXT] DRIVER_EXE [EDITION_FILE_NAME]
# The driver is copied to the edition file name (default
# vantor9_com.vantor.game_123456_789.exe: edition vantor9, package
# com.vantor.game, open id 123456), since the engine reads its edition from
# its own name. It installs into a fresh folder inside the Wine prefix.
#   --settings JSON        the stand-in's settings for this run's token (faults
#                          of the configuration replies, the package they name)
#   --expect-failure TEXT  the run must fail, saying "FAILED: TEXT..."
# VANTOR_DEMO_TIME_LIMIT_S (default 240) bounds the driver's road.
set -euo pipefail

settings=
expected_failure=
while [ $# -gt 0 ]; do
  case $1 in
    --settings) settings=$2; shift 2 ;;
    --expect-failure) expected_failure=$2; shift 2 ;;
    *) break ;;
  esac
done
if [ $# -lt 1 ]; then
  echo "usage: $0 [--settings JSON] [--expect-failure TEXT] DRIVER_EXE [EDITION_FILE_NAME]" >&2
  exit 2
fi
driver=$1
edition=${2:-vantor9_com.vantor.game_123456_789.exe}
: "${VANTOR_STANDIN_URL:?run inside tools/standin/with-standin.sh}"
: "${WINEPREFIX:?run inside tools/wine-session.sh}"
[ -f "$driver" ] || { echo "run_demo: no driver at $driver" >&2; exit 1; }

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
if [ -n "$settings" ]; then
  curl -sS --fail --max-time 10 -X POST -H "Content-Type: application/json" --data "$settings" \
    "$VANTOR_SERVICE_URL/settings" >/dev/null
fi

echo "== demo: $edition, service $VANTOR_SERVICE_URL, install path $VANTOR_DEMO_INSTALL_PATH${settings:+, settings $settings}"
set +e
# The driver ends itself at its time limit; this outer bound only catches a
# driver that hangs in its shutdown.
timeout --kill-after=10 $((limit + 60)) /usr/lib/wine/wine64 "$work/$edition" </dev/null | tee "$work/output.txt"
status=${PIPESTATUS[0]}
set -e

failed=0
complain() {
  echo "== demo: $*" >&2
  failed=1
}

if [ -n "$expected_failure" ]; then
  # A failing road ends with exit code 1 and says why, rather than hanging
  # or passing.
  [ "$status" -eq 1 ] || complain "the driver exited with $status, expected 1"
  grep -qF "[demo] FAILED: $expected_failure" "$work/output.txt" ||
    complain "no line \"[demo] FAILED: $expected_failure...\""
else
  [ "$status" -eq 0 ] || complain "the driver exited with $status"
  # Every step of the road said its line.
  for step in "configuration received: version " "package downloaded: " "signature verified: " \
              "installer run: progress " "data folder written: " "emulator started: " "done: "; do
    grep -q "^\[demo\] $step" "$work/output.txt" || complain "missing step \"$step\""
  done
  # The fresh install folder holds no package, so it was transferred, and
  # the engine's log named the route.
  grep -Eq "^\[demo\] package downloaded: .* over (WinINet|libcurl), (primary|spare) URL, " "$work/output.txt" ||
    complain "the package line names no download route"
  # Every service the road used was the stand-in's: the configuration and
  # the package came through this run's token.
  journal=$(curl -sS --max-time 10 "$VANTOR_SERVICE_URL/requests" || true)
  for path in "/t/$token/kq/tarvelex" "/t/$token/download/release/"; do
    grep -qF "$path" <<<"$journal" || complain "the stand-in saw no request for $path"
  done
fi

if [ "$failed" -ne 0 ]; then
  echo "== demo: FAILED" >&2
  exit 1
fi
echo "== demo: passed"
