#!/usr/bin/env bash
# Benchmark of the segmented download against aria2c and a single-stream curl,
# all on 127.0.0.1 from one local server (bench_server.py, sendfile-based).
#   (a) unthrottled loopback
#   (b) the server pacing each connection to BENCH_RATE bytes/s (10 MB/s)
# Prints MB/s per tool, our ratio to aria2c with as many connections as we
# use, the merge's share of our download time, our peak working set (for a
# small and the full file, to show it does not grow with the size) and the
# server's single-stream ceiling.
# Usage: tools/bench/segmented_bench.sh [build dir]   (default build/x86_64)
#   BENCH_SIZE_MIB (1024), BENCH_SMALL_MIB (128), BENCH_RATE (10000000),
#   BENCH_PARTS (unset: the engine's own choice), BENCH_TIMEOUT (900 s per run),
#   BENCH_DIR (where the files go: /dev/shm when it has room, else /tmp; the
#   disk of a shared build machine measures its other users more than us)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)

if [ -z "${WINEPREFIX:-}" ]; then
  exec bash "$root/tools/wine-session.sh" bash "${BASH_SOURCE[0]}" "$@"
fi

build=${1:-$root/build/x86_64}
exe="$build/tools/bench/segmented_bench.exe"
size_mib=${BENCH_SIZE_MIB:-1024}
small_mib=${BENCH_SMALL_MIB:-128}
rate=${BENCH_RATE:-10000000}
parts=${BENCH_PARTS:-}
limit=${BENCH_TIMEOUT:-900}
[ -f "$exe" ] || { echo "build segmented_bench first: ninja -C $build segmented_bench" >&2; exit 2; }
for tool in aria2c curl python3 cmp; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 2; }
done

source "$here/bench_http_session.sh"
bench_work_folder $(( (size_mib * 3 + small_mib * 3 + 256) * 1024 ))
echo "preparing ${size_mib} MiB and ${small_mib} MiB files of random bytes in $work"
head -c "${size_mib}M" /dev/urandom > "$work/package.bin"
head -c "${small_mib}M" /dev/urandom > "$work/small.bin"

# ours route source -> sets ours_line; prints a row
run_ours() {
  local route=$1 source=$2 out="$work/out/ours.bin"
  rm -f "$out" "$out".part*
  ours_line=$(timeout "$limit" /usr/lib/wine/wine64 "$exe" "$route" "$url" "Z:${out//\//\\}" $parts 2>/dev/null | tr -d '\r' || true)
  local copy
  copy=$(check_copy "$source" "$out")
  rm -f "$out" "$out".part*
  ours_line="$ours_line copy=$copy"
}

run_aria() {  # connections
  local out="$work/out/aria.bin" started
  rm -f "$out" "$out.aria2"
  started=$(now)
  timeout "$limit" aria2c -q -x "$1" -s "$1" -k 1M --min-split-size=1M --file-allocation=none \
    --allow-overwrite=true --auto-file-renaming=false -d "$work/out" -o aria.bin "$url" || true
  aria_seconds=$(seconds_since "$started")
  aria_copy=$(check_copy "$work/package.bin" "$out")
  rm -f "$out" "$out.aria2"
}

run_curl() {  # destination
  local started
  started=$(now)
  timeout "$limit" curl -s -o "$1" "$url" || true
  curl_seconds=$(seconds_since "$started")
}

bytes=$(stat -c %s "$work/package.bin")
small_bytes=$(stat -c %s "$work/small.bin")

scenario() {  # title rate
  local title=$1 pace=$2
  echo
  echo "== $title =="
  start_server "$work/package.bin" "$pace"

  run_curl /dev/null
  echo "server single-stream ceiling (curl to /dev/null): $(mbps "$bytes" "$curl_seconds") MB/s"

  local best=0 best_route= n=
  for route in wininet curl; do
    run_ours "$route" "$work/package.bin"
    local speed merge_share
    speed=$(field mbps "$ours_line")
    n=$(field parts "$ours_line")
    merge_share=$(python3 -c "import sys; m,s=float(sys.argv[1] or 0),float(sys.argv[2] or 0); print('%.1f' % (100*m/s if s>0 else 0))" \
      "$(field merge_seconds "$ours_line")" "$(field seconds "$ours_line")")
    printf 'ours %-8s %s parts: %8s MB/s  probe %ss  merge %5s%% of %ss  peak working set %s MiB  result=%s copy=%s\n' \
      "$route" "$n" "$speed" "$(field probe_seconds "$ours_line")" "$merge_share" "$(field seconds "$ours_line")" \
      "$(field peak_ws_mib "$ours_line")" "$(field ok "$ours_line")" "$(field copy "$ours_line")"
    if [ "$(field copy "$ours_line")" = ok ] && python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) > float(sys.argv[2]) else 1)" "$speed" "$best"; then
      best=$speed; best_route=$route
    fi
  done

  run_aria "${n:-2}"
  local aria_speed
  aria_speed=$(mbps "$bytes" "$aria_seconds")
  printf 'aria2c   -x %s:          %8s MB/s  copy=%s\n' "${n:-2}" "$aria_speed" "$aria_copy"

  run_curl "$work/out/curl.bin"
  printf 'curl single stream:     %8s MB/s  copy=%s\n' "$(mbps "$bytes" "$curl_seconds")" \
    "$(check_copy "$work/package.bin" "$work/out/curl.bin")"
  rm -f "$work/out/curl.bin"

  python3 - "$best" "$best_route" "$aria_speed" "$pace" "${n:-2}" <<'PY'
import sys
best, route, aria, pace, n = float(sys.argv[1]), sys.argv[2], float(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
ratio = best / aria if aria > 0 else 0
print("ours best (%s) / aria2c: %.2fx" % (route or "none", ratio))
if pace:
    cap = n * pace / 1e6
    print("ours best / (N x per-connection rate = %.1f MB/s): %.2fx" % (cap, best / cap))
    print("targets: >= 0.95x aria2c: %s; >= 0.90 x N x rate: %s" % (
        "met" if ratio >= 0.95 else "MISSED", "met" if best >= 0.9 * cap else "MISSED"))
PY
  stop_server
}

started_all=$(now)
scenario "(a) unthrottled loopback, ${size_mib} MiB" 0
scenario "(b) ${rate} bytes/s per connection, ${size_mib} MiB" "$rate"

echo
echo "== peak working set against file size (unthrottled) =="
start_server "$work/small.bin" 0
for route in wininet curl; do
  run_ours "$route" "$work/small.bin"
  printf 'ours %-8s %5s MiB file: peak working set %s MiB (copy=%s)\n' "$route" "$small_mib" \
    "$(field peak_ws_mib "$ours_line")" "$(field copy "$ours_line")"
done
stop_server
echo
echo "bench took $(seconds_since "$started_all") s"
