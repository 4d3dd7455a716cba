#!/usr/bin/env bash
# Benchmark of the WinINet client's body reads (the game package's route,
# CHttpDownloader::download2file) against a plain WinINet loop of 32 KB
# blocking reads, one file from bench_server.py on 127.0.0.1, in rounds that
# alternate which of the two goes first:
#   (a) unthrottled loopback
#   (b) the server pacing the connection to BENCH_RATE bytes/s (10 MB/s)
# Prints each round, then per scenario the medians of MB/s, reads per MB and
# CPU ms of each, and the median of the rounds' ours/reference ratios. Every
# download is compared with the served file (cmp); a corrupt or failed one
# is shown and left out of the medians.
# Usage: tools/bench/http_client_bench.sh [build dir]   (default build/x86_64)
#   BENCH_SIZE_MIB (256), BENCH_PACED_MIB (64: 6.7 s a download at 10 MB/s),
#   BENCH_RATE (10000000), BENCH_ROUNDS (5), BENCH_TIMEOUT (600 s a download),
#   BENCH_DIR (see bench_http_session.sh)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)

if [ -z "${WINEPREFIX:-}" ]; then
  exec bash "$root/tools/wine-session.sh" bash "${BASH_SOURCE[0]}" "$@"
fi

build=${1:-$root/build/x86_64}
exe="$build/tools/bench/http_client_bench.exe"
size_mib=${BENCH_SIZE_MIB:-256}
paced_mib=${BENCH_PACED_MIB:-64}
rate=${BENCH_RATE:-10000000}
rounds=${BENCH_ROUNDS:-5}
limit=${BENCH_TIMEOUT:-600}
[ -f "$exe" ] || { echo "build http_client_bench first: ninja -C $build http_client_bench" >&2; exit 2; }
for tool in python3 cmp; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 2; }
done

source "$here/bench_http_session.sh"
bench_work_folder $(( (size_mib * 3 + paced_mib + 256) * 1024 ))
echo "preparing a ${size_mib} MiB file of random bytes and a ${paced_mib} MiB one"
head -c "${size_mib}M" /dev/urandom > "$work/package.bin"
head -c "${paced_mib}M" "$work/package.bin" > "$work/paced.bin"

run_route() {  # route source -> appends "<line> copy=<ok|CORRUPT>" to $rows, prints it
  local out="$work/out/$1.bin" line copy
  rm -f "$out"
  line=$(timeout "$limit" /usr/lib/wine/wine64 "$exe" "$1" "$url" "Z:${out//\//\\}" 2>/dev/null | tr -d '\r' || true)
  [ -n "$line" ] || line="route=$1 ok=0"
  copy=$(check_copy "$2" "$out")
  rm -f "$out"
  echo "$line copy=$copy" >> "$rows"
  printf '  %-9s %8s MB/s  %6s reads/MB  cpu %6s ms  result=%s copy=%s\n' "$1" "$(field mbps "$line")" \
    "$(field reads_per_mb "$line")" "$(field cpu_ms "$line")" "$(field ok "$line")" "$copy"
}

scenario() {  # title file rate
  echo
  echo "== $1 =="
  start_server "$2" "$3"
  rows="$work/rows"
  : > "$rows"
  local round
  for round in $(seq "$rounds"); do
    echo "round $round"
    # Who goes first alternates, so neither always meets a cold or a warm system.
    if [ $((round % 2)) -eq 1 ]; then
      run_route ours "$2"; run_route reference "$2"
    else
      run_route reference "$2"; run_route ours "$2"
    fi
  done
  stop_server
  python3 - "$rows" <<'PY'
import re
import statistics
import sys

def parse(line):
    return dict(re.findall(r"(\w+)=(\S+)", line))

rows = [parse(line) for line in open(sys.argv[1])]
good = lambda row: row.get("ok") == "1" and row.get("copy") == "ok"
ours, reference = [], []
for row in rows:
    (ours if row.get("route") == "ours" else reference).append(row)
failed = sum(not good(row) for row in rows)
# A round counts when both of its downloads are whole and correct.
pairs = [(o, r) for o, r in zip(ours, reference) if good(o) and good(r)]
if not pairs:
    print("no round with two correct downloads (%d failed)" % failed)
    sys.exit(0)

def median(values):
    return statistics.median(values)

def column(side, key):
    return [float(pair[side][key]) for pair in pairs]

ratios = [float(o["mbps"]) / float(r["mbps"]) for o, r in pairs]
print("%-10s %10s %10s %10s" % ("median", "MB/s", "reads/MB", "CPU ms"))
for name, side in (("ours", 0), ("reference", 1)):
    print("%-10s %10.1f %10.1f %10.0f" % (name, median(column(side, "mbps")), median(column(side, "reads_per_mb")),
                                         median(column(side, "cpu_ms"))))
cpu = [float(o["cpu_ms"]) / float(r["cpu_ms"]) for o, r in pairs if float(r["cpu_ms"]) > 0]
print("ours/reference MB/s: median %.3f of %d rounds (min %.3f, max %.3f)%s" % (
    median(ratios), len(ratios), min(ratios), max(ratios), "" if median(ratios) >= 0.95 else "  BELOW 0.95"))
if cpu:
    print("ours/reference CPU ms: median %.3f" % median(cpu))
if failed:
    print("%d downloads failed or differ from the served file" % failed)
PY
}

started_all=$(now)
scenario "(a) unthrottled loopback, ${size_mib} MiB" "$work/package.bin" 0
scenario "(b) paced to ${rate} bytes/s, ${paced_mib} MiB" "$work/paced.bin" "$rate"
echo
echo "bench took $(seconds_since "$started_all") s"
