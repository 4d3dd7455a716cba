#!/usr/bin/env bash
# Runs a command (Wine and a Windows program) in a free one of the sessions
# tools/input-session.sh keeps for the tests that drive the mouse and keyboard;
# without them (a developer running a test by hand), in the caller's own display
# and prefix.
# A session is taken by locking its lock file; the lock is held by the open
# file, which the program inherits, so the session stays taken until the
# program and anything it leaves running have ended. ctest hands out one
# session per test (CTEST_RESOURCE_GROUP_0_INPUT_SESSION, from the resource
# spec); without that, the first free session is taken.
# Usage: tools/run-in-input-session.sh tools/wine-run.sh PROGRAM.exe [ARGS...]
set -euo pipefail
sessions=${VANTOR_INPUT_SESSIONS:-}
if [ -z "$sessions" ] || [ ! -d "$sessions" ]; then
  exec "$@"
fi

# take_session ID: locks session ID without waiting; fails when it is taken.
take_session() {
  [ -s "$sessions/$1/session" ] || return 1
  exec {session_lock}>>"$sessions/$1/lock"
  if flock -n "$session_lock"; then
    session=$1
    return 0
  fi
  exec {session_lock}>&-
  return 1
}

session=
# ctest's grant reads "id:<id>,slots:1".
granted=${CTEST_RESOURCE_GROUP_0_INPUT_SESSION:-}
granted=${granted#id:}
granted=${granted%%,*}
if [ -n "$granted" ]; then
  take_session "$granted" || true
fi
# Without a grant (or when the granted session is still held by what an earlier
# test left running), the first that comes free. Bounded by the test's own
# time-out, which ends this script.
while [ -z "$session" ]; do
  for candidate in "$sessions"/*/; do
    candidate=$(basename "$candidate")
    take_session "$candidate" && break
  done
  [ -n "$session" ] || sleep 0.2
done

{ read -r display; read -r xauthority; read -r prefix; read -r unix_tmp; } <"$sessions/$session/session"
export DISPLAY="$display" WINEPREFIX="$prefix" VANTOR_SESSION_TMP="$unix_tmp"
if [ -n "$xauthority" ]; then
  export XAUTHORITY="$xauthority"
else
  unset XAUTHORITY
fi
exec "$@"
