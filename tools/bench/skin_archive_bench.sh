#!/usr/bin/env bash
# Benchmark of the skin archive extractor against 7z's own single-threaded
# extraction (7z x -so -mmt1) on the same archives, made here with 7z:
#   LZMA and LZMA2 over generated text, BCJ2 over x86-64 code (Wine's DLLs),
#   and a solid skin-like archive of many small files.
# Prints, per archive: unpacked MB/s of each, our ratio to 7z, the archive
# library's own whole-folder decoding in our process (same decoders, no files)
# and our ratio to it, our peak extra memory during the extraction beside the
# largest file and the dictionary, and 7z's peak resident size.
# Usage: tools/bench/skin_archive_bench.sh [build dir]   (default build/x86_64)
#   BENCH_TEXT_MIB (48), BENCH_CODE_MIB (32), BENCH_SKIN_FILES (3000), BENCH_ROUNDS (3)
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
rounds=${BENCH_ROUNDS:-3}
work=$(mktemp -d "${TMPDIR:-/tmp}/skin-archive-bench.XXXXXX")
[ -n "${BENCH_KEEP:-}" ] || trap 'rm -rf "$work"' EXIT

python3 - "$work" "$text_mib" "$code_mib" "$skin_files" <<'PY'
import glob, os, random, sys
work, text_mib, code_mib, skin_files = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
rng = random.Random(1)
words = [bytes(rng.choice(b"abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randint(2, 9))) for _ in range(4000)]
os.makedirs(f"{work}/text")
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

make_archive() {  # name folder switches...
  local name=$1 folder=$2
  shift 2
  (cd "$work/$folder" && 7z a -bd -y "$@" "$work/$name.7z" . >/dev/null)
}
make_archive lzma text -m0=LZMA -mx5
make_archive lzma2 text -m0=LZMA2 -mx5 -mmt1
make_archive bcj2 code -m0=BCJ2 -m1=LZMA -m2=LZMA -m3=LZMA -mb0:1 -mb0s1:2 -mb0s2:3
make_archive skin skin -m0=LZMA2 -mx5 -ms=on -mmt1

printf '%-6s %9s %6s %7s %8s %9s %6s %8s %6s %10s %9s %10s %8s\n' archive unpacked files packed \
  "7z MB/s" "ours MB/s" ratio "SDK MB/s" ratio "ours extra" largest dictionary "7z RSS"
for name in lzma lzma2 bcj2 skin; do
  archive="$work/$name.7z"
  seven_best=
  seven_rss=0
  for _ in $(seq "$rounds"); do
    out=$( { /usr/bin/time -f '%e %M' 7z x -so -mmt1 "$archive" >/dev/null; } 2>&1 | tail -1)
    read -r seconds rss <<<"$out"
    if [ -z "$seven_best" ] || awk "BEGIN{exit !($seconds < $seven_best)}"; then seven_best=$seconds; fi
    seven_rss=$rss
  done
  # Wine runs the program inside the wine64 process: its peak resident size
  # with the extraction, less the same without one, is what extracting takes.
  /usr/bin/time -o "$work/rss" -f '%M' /usr/lib/wine/wine64 "$exe" "Z:$archive" "$rounds" | tr -d '\r' >"$work/ours"
  read -r bytes files ours_best sdk_best _ <"$work/ours"
  ours_rss=$(cat "$work/rss")
  /usr/bin/time -o "$work/rss" -f '%M' /usr/lib/wine/wine64 "$exe" "Z:$archive" 0 >/dev/null
  ours_peak=$(( (ours_rss - $(cat "$work/rss")) * 1024 ))
  listing=$(7z l -slt "$archive")
  largest=$(awk '/^Size = /{ if ($3 > m) m = $3 } END { print m + 0 }' <<<"$listing")
  # 7z lists a dictionary of 2^n bytes as n, others as e.g. 3m.
  dictionary=$(awk -F'[: ]' '/^Method = / && !done { for (i = 2; i <= NF; i++) if ($i ~ /^[0-9]+[kmg]?$/ && $(i-1) ~ /LZMA/) { d = $i; if (d ~ /^[0-9]+$/) d = (2 ^ d / 1048576) "m"; print d; done = 1 } }' <<<"$listing")
  awk -v n="$name" -v b="$bytes" -v f="$files" -v p="$(stat -c %s "$archive")" -v s="$seven_best" \
      -v o="$ours_best" -v k="$sdk_best" -v m="$ours_peak" -v l="$largest" -v d="${dictionary:-?}" -v r="$seven_rss" 'BEGIN {
    mb = b / 1048576; seven = mb / (s > 0 ? s : 0.001); ours = mb / o; sdk = mb / k
    printf "%-6s %7.1fMB %6d %5.1fMB %8.1f %9.1f %5.2fx %8.1f %5.2fx %8.1fMB %7.1fMB %10s %6.1fMB\n",
      n, mb, f, p / 1048576, seven, ours, ours / seven, sdk, ours / sdk, m / 1048576, l / 1048576, d, r / 1024 }'
done
echo "7z: p7zip's 7z x -so -mmt1 to /dev/null, native, best of $rounds (process start included);"
echo "ours: ExtractArchiveFromMemory under Wine, best of $rounds, archive already in memory;"
echo "SDK: the archive library's whole-folder decoding of every folder in the same process, interleaved with ours;"
echo "ours extra: the Wine process's peak resident size less that of the same run without extracting."
