# Sourced by tools/wine-session.sh: starts the prefix's desktop process before
# any test runs, and keeps it for the whole session.
#
# Wine starts the desktop process (explorer.exe /desktop) from the first
# program that needs a window, and that process inherits the program's Unix
# standard error. Under ctest that is the test's output pipe: ctest then waits
# for the pipe to close long after the test has printed PASSED and exited,
# until the desktop goes away or the time-out ends the test. The desktop goes
# away only a second after its last user, which a busy parallel run never
# leaves it. Started here, detached, it holds no test's pipe; a console
# program that waits on a pipe nobody writes stays a user of the desktop, so
# it never closes and never has to be started again by a test.

# start_session_desktop STATE_DIR: fails when the desktop did not come up.
start_session_desktop() {
  local state=$1
  mkfifo "$state/desktop-user"
  # Opened read-write so that neither end blocks; the shell keeps the write
  # end, and nothing is ever written, so the console program waits for good
  # (until wineserver -k).
  exec {desktop_user_fd}<>"$state/desktop-user"
  /usr/lib/wine/wine64 cmd /c pause <&"$desktop_user_fd" >/dev/null 2>&1 &
  /usr/lib/wine/wine64 explorer.exe /desktop </dev/null >/dev/null 2>&1 &
  local tenths
  for tenths in $(seq 600); do
    session_desktop_pid >/dev/null && return 0
    sleep 0.1
  done
  return 1
}

# The pid of this prefix's desktop process; fails when there is none.
session_desktop_pid() {
  local pid
  for pid in $(pgrep -f 'explorer\.exe /desktop' || true); do
    if tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX"; then
      echo "$pid"
      return 0
    fi
  done
  return 1
}
