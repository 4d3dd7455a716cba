#!/usr/bin/env bash
# Runs a Windows program under wine64 for ctest (the build's
# CMAKE_CROSSCOMPILING_EMULATOR) and says on standard error how the program
# ended when it did not exit with 0 or 1, so that a test's log shows why a run
# printed nothing or less than it should.
#
# The wineserver kills (SIGKILL) a program's Unix process that is still there
# a second after the program's last thread ended. Under heavy load a test
# program that has printed its results and exited can take longer than that
# to go, and ctest would count the signal as a failure of its tests. So that
# end comes back as the plain exit status 137: ctest then judges the tests by
# what GoogleTest printed (their pass expression), as it already does for any
# exit code, since a crash can end a Windows program under Wine with 0.
#
# A loaded Wine now and then ends a program before it runs a line of its own:
# it prints nothing and ends at once. Every program ctest runs here prints as
# soon as it starts (GoogleTest does), so a run that printed nothing at all is
# started again, up to twice, and each such start is said on standard error.
# Usage: tools/wine-run.sh PROGRAM.exe [ARGS...]
set -uo pipefail
printed=$(mktemp)
trap 'rm -f "$printed"' EXIT
for start in 1 2 3; do
  started=$(date +%s%N)
  /usr/lib/wine/wine64 "$@" | tee "$printed"
  status=${PIPESTATUS[0]}
  [ -s "$printed" ] && break
  elapsed_ms=$(( ($(date +%s%N) - started) / 1000000 ))
  echo "wine-run: ${1:-} printed nothing and ended after ${elapsed_ms} ms with exit status $status (start $start of 3)" >&2
done
if [ "$status" -gt 1 ]; then
  elapsed_ms=$(( ($(date +%s%N) - started) / 1000000 ))
  how="exit status $status"
  if [ "$status" -gt 128 ]; then
    how="$how (killed by SIG$(kill -l "$status" 2>/dev/null || echo "$((status - 128))"), or that exit code)"
  fi
  echo "wine-run: ${1:-} ended after ${elapsed_ms} ms with $how" >&2
fi
exit "$status"
