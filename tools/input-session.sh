#!/usr/bin/env bash
# Runs a command while a second Wine session (tools/wine-session.sh: a prefix
# of its own on an X display of its own) stands by for the tests that drive the
# mouse and keyboard or need the keyboard focus. In the first session any
# window another test shows takes the focus, so those tests would have to run
# alone; in their own display they run one at a time beside the rest.
#   VANTOR_INPUT_SESSION  exported to the command: the file that names the
#                         second session's display, X authority and prefix
#                         (tools/run-in-input-session.sh reads it)
# Usage: tools/input-session.sh COMMAND [ARGS...]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/background.sh"

state=$(mktemp -d "${TMPDIR:-/tmp}/vantor-input.XXXXXX")
session_pid=
stop_session() {
  touch "$state/stop"
  if [ -n "$session_pid" ]; then
    # Bounded: wine-session.sh cleans its prefix and display up within seconds.
    await_exit "$session_pid" 300 || stop_within "$session_pid" 50
    wait "$session_pid" 2>/dev/null || true
  fi
  rm -rf "$state"
}
trap stop_session EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# The session writes where it lives, then waits for the stop file.
env -u DISPLAY -u XAUTHORITY bash "$here/wine-session.sh" bash -c '
  printf "%s\n%s\n%s\n" "$DISPLAY" "${XAUTHORITY:-}" "$WINEPREFIX" >"$1/session.partial"
  mv "$1/session.partial" "$1/session"
  while [ ! -e "$1/stop" ]; do sleep 0.5; done' input-session "$state" </dev/null &
session_pid=$!

if ! await_file "$state/session" "$session_pid" 1200; then
  echo "input-session: the second Wine session was not ready within 120 s, or ended" >&2
  exit 1
fi

export VANTOR_INPUT_SESSION="$state/session"
set +e
"$@"
status=$?
set -e
exit "$status"
