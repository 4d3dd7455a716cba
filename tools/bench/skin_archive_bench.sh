#!/usr/bin/env bash
# Benchmark of the skin archive extractor against 7z's own single-threaded
# extraction (7z x -so -mmt1 to /dev/null) on the same archives, made here
# with 7z: LZMA and LZMA2 over generated text, BCJ2 over x86-64 code (Wine's
# DLLs), and a solid skin-like archive of many small files. (A BCJ2 folder's
# four coders still run on threads of their own in 7z; the table says so
# where 7z's CPU time exceeds its wall time.)
# Rounds interleave 7z and ours (one process each, the order alternating;
# inside our process the archive library's stages and ours alternate too);
# every figure is the median over the rounds. Prints, per archive: unpacked
# MB/s of each, our ratio to 7z (the median of the rounds' ratios), where our
# time goes (the archive library's own stages in our process: opening the
# archive, decoding every folder whole, the CRC of every file; "driver" is
# ours less their sum), CPU time of both, our peak extra memory beside the
# largest file and the dictionary, 7z's peak resident size, and the fresh
# pages each side touches (minor page faults) with what one costs here: where
# the machine is a VM that backs a guest's fresh page late, a fault can cost
# tens of microseconds, and the pages, not the decoding, part the two sides.
# Like with like: neither side writes files (7z writes every file's bytes to
# /dev/null, ours hands them to a callback that only looks at them); both
# check every file's CRC. 7z's time is taken less its start-up (the median
# time of 7z extracting a one-byte archive in the same rounds: process start,
# codec loading, opening the file), because ours starts with the archive
# already in memory, as the program holds its resource; "raw" is the ratio
# without that correction.
# Usage: tools/bench/skin_archive_bench.sh [build dir]   (default build/x86_64)
#   BENCH_TEXT_MIB (48), BENCH_CODE_MIB (32), BENCH_SKIN_FILES (3000), BENCH_ROUNDS (9: a fresh page's cost swings from round to round on a VM),
#   BENCH_WORK (a folder that keeps the generated archives between runs),
#   BENCH_ARCHIVES (the archives to measure, of: lzma lzma2 bcj2 skin)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)

if [ -z "${WINEPREFIX:-}" ]; then
  exec bash "$root/tools/wine-session.sh" bash "${BASH_SOURCE[0]}" "$@"
fi

build=${1:-$root/build/x86_64}
exe="$build/tools/bench/skin_archive_bench.exe"
[ -f "$exe" ] || { echo "build skin_archive_bench first: ninja -C $build skin_archive_bench" >&2; exit 2; }
text_mib=${BENCH_TEXT_MIB:-48}
code_mib=${BENCH_CODE_MIB:-32}
skin_files=${BENCH_SKIN_FILES:-3000}
rounds=${BENCH_ROUNDS:-9}
archives=${BENCH_ARCHIVES:-lzma lzma2 bcj2 skin}
if [ -n "${BENCH_WORK:-}" ]; then
  work=$BENCH_WORK/$text_mib-$code_mib-$skin_files
  mkdir -p "$work"
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/skin-archive-bench.XXXXXX")
  trap 'rm -rf "$work"' EXIT
fi
scratch=$(mktemp -d "${TMPDIR:-/tmp}/skin-archive-scratch.XXXXXX")
trap 'rm -rf "$scratch"; [ -n "${BENCH_WORK:-}" ] || rm -rf "$work"' EXIT

if [ ! -f "$work/one.7z" ]; then
rm -rf "$work"/*
python3 - "$work" "$text_mib" "$code_mib" "$skin_files" <<'PY'
import glob, os, random, sys
work, text_mib, code_mib, skin_files = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
rng = random.Random(1)
words = [bytes(rng.choice(b"abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randint(2, 9))) for _ in range(4000)]
os.makedirs(f"{work}/text")
os.makedirs(f"{work}/one")
with open(f"{work}/text/book.txt", "wb") as f:
    written = 0
    while written < text_mib << 20:
        line = b" ".join(rng.choice(words) for _ in range(12)) + b"\n"
        f.write(line)
        written += len(line)
os.makedirs(f"{work}/code")
with open(f"{work}/code/program.bin", "wb") as f:
    written = 0
    dlls = sorted(glob.glob("/usr/lib/x86_64-linux-gnu/wine/x86_64-windows/*.dll")) or sorted(glob.glob("/usr/bin/*"))
    for path in dlls:
        if written >= code_mib << 20:
            break
        with open(path, "rb") as d:
            data = d.read()
        f.write(data)
        written += len(data)
for i in range(skin_files):
    folder = f"{work}/skin/page{i % 40}"
    os.makedirs(folder, exist_ok=True)
    if i % 3 == 0:
        body = rng.randbytes(rng.randint(2000, 30000))  # packed images
        name = f"image{i}.png"
    else:
        body = b"".join(b'<Control name="c%d" pos="%d,%d,%d,%d" text="@text_%d"/>\n'
                        % (j, rng.randrange(800), rng.randrange(600), rng.randrange(800), rng.randrange(600), j)
                        for j in range(rng.randint(10, 200)))
        name = f"layout{i}.xml"
    with open(f"{folder}/{name}", "wb") as f:
        f.write(body)
PY

printf x >"$work/one/byte"
fi

make_archive() {  # name folder switches...: only an archive that is measured and not made yet
  local name=$1 folder=$2
  shift 2
  [[ " $archives one " == *" $name "* ]] && [ ! -f "$work/$name.7z" ] || return 0
  (cd "$work/$folder" && 7z a -bd -y "$@" "$work/$name.7z.partial" . >/dev/null && mv "$work/$name.7z.partial" "$work/$name.7z")
}
make_archive lzma text -m0=LZMA -mx5
make_archive lzma2 text -m0=LZMA2 -mx5 -mmt1
make_archive bcj2 code -m0=BCJ2 -m1=LZMA -m2=LZMA -m3=LZMA -mb0:1 -mb0s1:2 -mb0s2:3
make_archive skin skin -m0=LZMA2 -mx5 -ms=on -mmt1
make_archive one one -m0=LZMA2


# wall seconds, CPU seconds (user + system), peak resident KiB and minor page
# faults of one command, into $scratch/t
timed() {
  local start=$EPOCHREALTIME
  /usr/bin/time -o "$scratch/cpu" -f '%U %S %M %R' "$@" >"$scratch/out"
  local end=$EPOCHREALTIME
  read -r user system rss faults <"$scratch/cpu"
  echo "$start $end $user $system $rss $faults" |
    awk '{ printf "%.6f %.2f %d %d\n", $2 - $1, $3 + $4, $5, $6 }' >"$scratch/t"
}

# Microseconds one fresh page costs on this machine: a 48 MiB anonymous
# mapping written page by page, the median of five.
fresh_page_us() {
  python3 - <<'PY'
import mmap, statistics, time
costs = []
for _ in range(5):
    pages = (48 << 20) // mmap.PAGESIZE
    area = mmap.mmap(-1, pages * mmap.PAGESIZE)
    start = time.perf_counter()
    for page in range(pages):
        area[page * mmap.PAGESIZE] = 1
    costs.append((time.perf_counter() - start) * 1e6 / pages)
    area.close()
print(f"{statistics.median(costs):.1f}")
PY
}

median() { sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

echo "a fresh page costs $(fresh_page_us) us on this machine"
printf '%-6s %8s %5s %6s | %7s %7s %6s %5s | %6s %6s %6s %6s %6s | %6s %6s %6s %6s | %6s %7s %5s %7s | %6s %6s\n' \
  archive unpacked files packed "7z MB/s" "ours" ratio raw "open" decode crc driver "ours" \
  "7z cpu" "SDK" "ours" ratio "extra" largest dict "7z RSS" "7z pg" "ours"
/usr/lib/wine/wine64 "$exe" "Z:$work/one.7z" 0 >/dev/null  # warm the Wine session
for name in $archives; do
  archive="$work/$name.7z"
  : >"$scratch/rows"
  ours_rss=0
  for round in $(seq "$rounds"); do
    for side in $( [ $((round % 2)) -eq 1 ] && echo "7z ours" || echo "ours 7z"); do
      if [ "$side" = 7z ]; then
        timed 7z x -so -mmt1 "$work/one.7z"
        read -r start_s start_cpu _ start_faults <"$scratch/t"
        timed 7z x -so -mmt1 "$archive"
        read -r seven_s seven_cpu seven_rss seven_faults <"$scratch/t"
      else
        timed /usr/lib/wine/wine64 "$exe" "Z:$archive" 1 "$( [ $((round % 2)) -eq 1 ] && echo ours || echo sdk)"
        read -r _ _ rss ours_faults <"$scratch/t"
        ours_rss=$(( rss > ours_rss ? rss : ours_rss ))
        read -r bytes files ours_ms ours_cpu open_ms decode_ms decode_cpu crc_ms _ < <(tr -d '\r' <"$scratch/out")
      fi
    done
    echo "$seven_s $start_s $seven_cpu $start_cpu $ours_ms $ours_cpu $open_ms $decode_ms $decode_cpu $crc_ms" \
      "$((seven_faults - start_faults)) $ours_faults" >>"$scratch/rows"
  done
  col() { awk -v c="$1" '{ print $c }' "$scratch/rows" | median; }
  seven=$(awk '{ print $1 - $2 }' "$scratch/rows" | median)
  ratio=$(awk '{ print ($1 - $2) * 1000 / $5 }' "$scratch/rows" | median)
  raw=$(awk '{ print $1 * 1000 / $5 }' "$scratch/rows" | median)
  seven_cpu=$(awk '{ print ($3 - $4) * 1000 }' "$scratch/rows" | median)
  cpu_ratio=$(awk '{ print ($6 > 0 ? ($3 - $4) * 1000 / $6 : 0) }' "$scratch/rows" | median)
  timed /usr/lib/wine/wine64 "$exe" "Z:$archive" 0
  read -r _ _ base_rss base_faults <"$scratch/t"
  # Our process extracts twice in a round (ours and the library's stages,
  # each into fresh memory): half its faults beyond the baseline's are one
  # extraction's.
  ours_pages=$(awk -v b="$base_faults" '{ print ($12 - b) / 2 }' "$scratch/rows" | median)
  listing=$(7z l -slt "$archive")
  largest=$(awk '/^Size = /{ if ($3 > m) m = $3 } END { print m + 0 }' <<<"$listing")
  # 7z lists a dictionary of 2^n bytes as n, others as e.g. 3m.
  dictionary=$(awk -F'[: ]' '/^Method = / && !done { for (i = 2; i <= NF; i++) if ($i ~ /^[0-9]+[kmg]?$/ && $(i-1) ~ /LZMA/) { d = $i; if (d ~ /^[0-9]+$/) d = (2 ^ d / 1048576) "m"; print d; done = 1 } }' <<<"$listing")
  awk -v n="$name" -v b="$bytes" -v f="$files" -v p="$(stat -c %s "$archive")" -v s="$seven" -v r="$ratio" \
      -v w="$raw" -v o="$(col 5)" -v op="$(col 7)" -v de="$(col 8)" -v cr="$(col 10)" \
      -v sc="$seven_cpu" -v dc="$(col 9)" -v oc="$(col 6)" -v cx="$cpu_ratio" \
      -v m="$(( (ours_rss - base_rss) * 1024 ))" -v l="$largest" -v d="${dictionary:-?}" -v sr="$seven_rss" \
      -v sp="$(col 11)" -v op_="$ours_pages" 'BEGIN {
    mb = b / 1048576
    printf "%-6s %6.1fMB %5d %4.1fMB | %7.1f %7.1f %5.2fx %4.2fx | %6.1f %6.1f %6.1f %6.1f %6.1f | %6.0f %6.0f %6.0f %5.2fx | %4.1fMB %5.1fMB %5s %5.1fMB | %5.1fk %5.1fk\n",
      n, mb, f, p / 1048576, mb / (s > 0 ? s : 0.001), mb * 1000 / o, r, w, op, de, cr, o - op - de - cr, o,
      sc, dc, oc, cx, m / 1048576, l / 1048576, d, sr / 1024, sp / 1000, op_ / 1000
    # 7z runs a folder of several coders (the four streams of BCJ2) on a thread
    # each, -mmt1 or not: its wall time then undercuts its CPU time.
    if (sc > 1.05 * s * 1000)
      printf "  %s: 7z decoded on several threads (CPU %.0f ms in %.0f ms): the CPU ratio compares like with like\n",
        n, sc, s * 1000 }'
done
echo "MB/s: unpacked bytes over the median wall time; ratio: the median of the rounds' ours/7z speed"
echo "  ratios, 7z less its start-up (raw: without that); $rounds interleaved rounds, one process each."
echo "open, decode, crc: the archive library's stages in our process (wall ms); driver: ours less their"
echo "  sum; ours: our whole extraction (wall ms)."
echo "CPU ms (10 ms resolution): 7z (less its start-up), the library's decoding (SDK) and our whole"
echo "  extraction (thread time); ratio: the median of the rounds' 7z/ours CPU ratios. On a loaded"
echo "  machine, where wall time waits for other work, the CPU ratio is the steadier figure."
echo "extra: the Wine process's peak resident size less that of the same run without extracting."
echo "pg: fresh pages (minor faults, thousands): 7z less its start-up; ours, one extraction's share of"
echo "  what the Wine process takes beyond the same run without extracting (median of the rounds)."
