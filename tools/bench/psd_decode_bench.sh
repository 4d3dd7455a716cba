#!/usr/bin/env bash
# Builds and runs the PSD decoding benchmark: a 4000 x 3000 layered document
# with run-length data, written by ImageMagick, decoded under Wine through
# PixImage and stb_image (in-process, from memory), interleaved round by
# round with ImageMagick's whole `convert` process reading the same file's
# merged picture (the order alternating). Prints each side's median wall and
# CPU time, the ratios (of the medians, and the median of the rounds'
# ratios), where our time goes stage by stage, and the machine's load.
# Usage: tools/bench/psd_decode_bench.sh [width height rounds]   (default 4000 3000 7)
#   BENCH_WORK: a folder that keeps the generated document between runs.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
build="$root/build/x86_64"
exe="$build/tools/bench/psd_decode_bench.exe"

if [ -z "${WINEPREFIX:-}" ]; then
  if [ ! -f "$build/build.ninja" ]; then
    echo "configure $build first (see README.md)" >&2
    exit 1
  fi
  ninja -C "$build" -j3 psd_decode_bench >/dev/null
  exec bash "$root/tools/wine-session.sh" bash "${BASH_SOURCE[0]}" "$@"
fi

width=${1:-4000} height=${2:-3000} rounds=${3:-7}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/psd-bench-scratch.XXXXXX")
if [ -n "${BENCH_WORK:-}" ]; then
  work=$BENCH_WORK/$width-$height
  mkdir -p "$work"
  trap 'rm -rf "$scratch"' EXIT
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/psd-bench.XXXXXX")
  trap 'rm -rf "$scratch" "$work"' EXIT
fi
export MAGICK_THREAD_LIMIT=1
document="$work/layered.psd"
if [ ! -f "$document" ]; then
  # A smooth picture with a little noise as the merged picture, and two layers.
  convert -size "${width}x${height}" gradient:'#203040-#e0c080' -attenuate 0.15 +noise Uniform \
    \( -size "$((width / 2))x$((height / 2))" plasma:fractal -seed 7 -repage +100+80 \) \
    \( -size "$((width / 4))x$((height / 4))" gradient:'#ff0000-#0000ff' -repage +900+700 \) \
    -compress RLE "psd:$document.partial"
  mv "$document.partial" "$document"
fi

# wall ms and CPU ms (user + system) of ImageMagick's reading, appended to $scratch/magick
magick_round() {
  local start=$EPOCHREALTIME
  /usr/bin/time -o "$scratch/cpu" -f '%U %S' convert "$document[0]" rgba:/dev/null
  local end=$EPOCHREALTIME
  read -r user system <"$scratch/cpu"
  awk -v s="$start" -v e="$end" -v u="$user" -v k="$system" \
    'BEGIN { printf "%.3f %.3f\n", (e - s) * 1000, (u + k) * 1000 }' >>"$scratch/magick"
}

load_before=$(cut -d' ' -f1-3 /proc/loadavg)
coproc OURS { /usr/lib/wine/wine64 "$exe" "Z:$document" 2>&1; }
ours_in=${OURS[1]} ours_out=${OURS[0]}
reply=
read_reply() {  # the next line of ours into $reply
  IFS= read -r -u "$ours_out" reply || { echo "psd_decode_bench ended early" >&2; exit 1; }
  reply=${reply%$'\r'}
  case $reply in
    size* | [0-9]*) ;;
    *) echo "psd_decode_bench: $reply" >&2; exit 1 ;;
  esac
}
ours_round() {
  echo go >&"$ours_in"
  read_reply
  echo "$reply" >>"$scratch/ours"
}
read_reply
read -r _ doc_width doc_height doc_bytes read_ms read_cpu <<<"$reply"
convert "$document[0]" rgba:/dev/null  # ImageMagick's warm-up, as ours decoded once for its size
: >"$scratch/magick"
: >"$scratch/ours"
for ((round = 0; round < rounds; round++)); do
  if ((round % 2 == 0)); then
    ours_round
    magick_round
  else
    magick_round
    ours_round
  fi
done
exec {ours_in}>&-
wait
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

median() { sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
paste -d' ' "$scratch/ours" "$scratch/magick" >"$scratch/rows"
col() { awk -v c="$1" '{ print $c }' "$scratch/rows" | median; }
ratio() { awk -v a="$1" -v b="$2" '{ print $a / $b }' "$scratch/rows" | median; }

printf 'document: %dx%d, %d bytes, run-length, two layers; %d interleaved rounds (after one warm-up each)\n' \
  "$doc_width" "$doc_height" "$doc_bytes" "$rounds"
printf 'load (1, 5, 15 min) before: %s, after: %s; %d cores, %d of them for this run\n' "$load_before" \
  "$load_after" "$(nproc --all)" "$(nproc)"
printf '%-46s %10s %10s\n' "medians" "wall ms" "CPU ms"
printf '  %-44s %10.1f %10.1f\n' "PixImage::Decode (PSD, from memory)" "$(col 1)" "$(col 2)" \
  "stb_image (merged picture, from memory)" "$(col 3)" "$(col 4)" \
  "ImageMagick convert (whole process)" "$(col 13)" "$(col 14)"
awk -v w="$(col 1)" -v m="$(col 13)" -v r="$(ratio 1 13)" -v c="$(ratio 2 14)" 'BEGIN {
  printf "  ratio PixImage / ImageMagick: of the medians %.3f, median of the rounds %.3f; CPU, median of the rounds %.3f\n", w / m, r, c }'
awk -v w="$(col 1)" -v s="$(col 3)" -v r="$(ratio 1 3)" 'BEGIN {
  printf "  ratio PixImage / stb_image:   of the medians %.3f, median of the rounds %.3f\n", w / s, r }'
printf '%-46s %10s %10s\n' "our stages, medians" "wall ms" "CPU ms"
printf '  %-44s %10.1f %10.1f\n' "file read from disk into memory (once)" "$read_ms" "$read_cpu"
stage=5
for name in "header, resources and layer records" "merged channel decode" \
  "merged picture made from the planes" "output bitmap written"; do
  printf '  %-44s %10.1f %10.1f\n' "$name" "$(col $stage)" "$(col $((stage + 4)))"
  stage=$((stage + 1))
done
echo "CPU: thread time for ours and stb_image (coarse), user + system of the convert process; on a"
echo "  loaded machine, where wall time waits for other work, the CPU ratio is the steadier figure."
