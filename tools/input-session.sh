#!/usr/bin/env bash
# Runs a command while further Wine sessions (tools/wine-session.sh: each a
# prefix of its own on an X display of its own) stand by for the tests that
# drive the mouse and keyboard or need the keyboard focus. In the first session
# any window another test shows takes the focus, so those tests would have to
# run alone; each of these sessions runs one of them at a time, beside the rest.
#   VANTOR_INPUT_SESSION_COUNT  how many sessions (default: half the cores,
#                               at least 2)
#   VANTOR_INPUT_SESSIONS       exported to the command: the folder with one
#                               subfolder per session, whose "session" file
#                               names its display, X authority, prefix and
#                               Unix temporary folder, and whose "lock" file a
#                               test holds while it runs there
#                               (tools/run-in-input-session.sh)
#                               The folder's ctest-resources.json is a ctest
#                               resource spec with one "input_session" per
#                               session and the "e2e_scenario" slots
#                               (tools/ctest-retry.sh hands it to ctest)
#   VANTOR_E2E_JOBS             how many end-to-end scenarios, each a Wine
#                               session of its own, run at once (default: a
#                               quarter of the cores, at least 2: a scenario
#                               mostly waits on the installer and its stand-ins)
# Usage: tools/input-session.sh COMMAND [ARGS...]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/background.sh"

cores=$(nproc)
count=${VANTOR_INPUT_SESSION_COUNT:-$((cores / 2))}
count=$((count < 2 ? 2 : count))
e2e_jobs=${VANTOR_E2E_JOBS:-$((cores / 4))}
e2e_jobs=$((e2e_jobs < 2 ? 2 : e2e_jobs))

state=$(mktemp -d "${TMPDIR:-/tmp}/vantor-input.XXXXXX")
session_pids=()
stop_sessions() {
  touch "$state/stop"
  local pid
  for pid in "${session_pids[@]}"; do
    # Bounded: wine-session.sh cleans its prefix and display up within seconds.
    await_exit "$pid" 300 || stop_within "$pid" 50
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$state"
}
trap stop_sessions EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Each session writes where it lives, then waits for the stop file. They start
# together: a prefix's first start is the slow part.
# The sessions' displays have no window manager. Wine leaves the top-level
# windows it counts as managed (a popup with a system menu, as every skin
# window is) to one, and each time it hides or destroys such a window it waits
# for the manager to mark it withdrawn, which here never happens: two seconds
# per box closed or window shut, most of an input test's time. The sessions'
# prefixes have Wine manage every window itself; the focus then follows the
# Windows activation directly, as it does on Windows.
for id in $(seq "$count"); do
  mkdir "$state/$id"
  : >"$state/$id/lock"
  env -u DISPLAY -u XAUTHORITY bash "$here/wine-session.sh" bash -c '
    /usr/lib/wine/wine64 reg add "HKCU\Software\Wine\X11 Driver" /v Managed /t REG_SZ /d N /f \
      </dev/null >/dev/null 2>&1 || exit 1
    printf "%s\n%s\n%s\n%s\n" "$DISPLAY" "${XAUTHORITY:-}" "$WINEPREFIX" "$VANTOR_SESSION_TMP" >"$1/session.partial"
    mv "$1/session.partial" "$1/session"
    while [ ! -e "$2/stop" ]; do sleep 0.5; done' input-session "$state/$id" "$state" </dev/null &
  session_pids+=($!)
done
for id in $(seq "$count"); do
  # Generous: under load a prefix's first start has taken two minutes.
  if ! await_file "$state/$id/session" "${session_pids[id - 1]}" 3000; then
    echo "input-session: Wine session $id of $count was not ready within 300 s, or ended" >&2
    exit 1
  fi
done

{
  printf '{"version": {"major": 1, "minor": 0}, "local": [{\n'
  printf '  "input_session": [%s],\n' \
    "$(seq -s, -f '{"id": "%g", "slots": 1}' "$count")"
  printf '  "e2e_scenario": [%s]\n' \
    "$(seq -s, -f '{"id": "%g", "slots": 1}' "$e2e_jobs")"
  printf '}]}\n'
} >"$state/ctest-resources.json"

export VANTOR_INPUT_SESSIONS="$state"
set +e
"$@"
status=$?
set -e
exit "$status"
