# Sourced by the download benchmarks: a work folder for the served and the
# downloaded files, bench_server.py started and stopped around a scenario,
# and the small helpers their tables use.
#   BENCH_DIR: where the files go (/dev/shm when it has room for need_kib,
#   else /tmp; the disk of a shared build machine measures its other users
#   more than us)
# Usage: bench_work_folder NEED_KIB, then start_server FILE RATE (sets url),
# stop_server; the EXIT trap removes the folder and stops the server.

bench_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
server_pid=
work=

stop_server() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
    server_pid=
  fi
}

bench_work_folder() {  # need_kib -> sets work
  local base=${BENCH_DIR:-}
  if [ -z "$base" ]; then
    base=${TMPDIR:-/tmp}
    if [ -d /dev/shm ] && [ "$(df -Pk /dev/shm | awk 'NR==2 {print $4}')" -gt "$1" ]; then
      base=/dev/shm
    fi
  fi
  work=$(mktemp -d "$base/vantor-bench.XXXXXX")
  trap 'stop_server; rm -rf "$work"' EXIT
  mkdir -p "$work/out"
  echo "files in $work ($(df -P "$work" | awk 'NR==2 {print $1}'))"
}

start_server() {  # file rate -> sets url
  stop_server
  rm -f "$work/port"
  python3 "$bench_here/bench_server.py" --file "$1" --rate "$2" --port-file "$work/port" &
  server_pid=$!
  for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.05; done
  [ -s "$work/port" ] || { echo "the bench server did not start" >&2; exit 1; }
  url="http://127.0.0.1:$(cat "$work/port")/$(basename "$1")"
}

now() { date +%s.%N; }
mbps() { python3 -c "import sys; b,s=float(sys.argv[1]),float(sys.argv[2]); print('%.1f' % (b/1e6/s if s>0 else 0))" "$1" "$2"; }
seconds_since() { python3 -c "import sys,time; print('%.3f' % (float(sys.argv[2]) - float(sys.argv[1])))" "$1" "$(now)"; }

check_copy() {  # copy source -> "ok" or "CORRUPT"
  if cmp -s "$1" "$2"; then echo ok; else echo CORRUPT; fi
}

field() { sed -n "s/.*\b$1=\([^ ]*\).*/\1/p" <<<"$2"; }
