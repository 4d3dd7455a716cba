# Sourced by the scripts that keep a helper process running beside a command.

# await_exit PID TENTHS: waits up to TENTHS tenths of a second for the process
# to end; fails when it is still running.
await_exit() {
  local pid=$1 tenths=$2
  for _ in $(seq "$tenths"); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  ! kill -0 "$pid" 2>/dev/null
}

# stop_within PID TENTHS: asks the process to end (TERM), gives it TENTHS
# tenths of a second, then kills it.
stop_within() {
  local pid=$1 tenths=$2
  kill -TERM "$pid" 2>/dev/null || true
  await_exit "$pid" "$tenths" || kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

# await_file FILE PID TENTHS: waits up to TENTHS tenths of a second for FILE
# to be written (not empty); fails early when the process PID has ended.
await_file() {
  local file=$1 pid=$2 tenths=$3
  for _ in $(seq "$tenths"); do
    [ -s "$file" ] && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  [ -s "$file" ]
}
