#!/usr/bin/env bash
# Builds and runs the PSD decoding benchmark: a 4000 x 3000 layered document
# with run-length data, written by ImageMagick, decoded under Wine through
# PixImage and stb_image in one run; then ImageMagick's own reading of the
# same file's merged picture on this machine, and the ratio of the medians.
# Usage: tools/bench/psd_decode_bench.sh [width height rounds]   (default 4000 3000 7)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build="$root/build/x86_64"
width=${1:-4000} height=${2:-3000} rounds=${3:-7}
if [ ! -f "$build/build.ninja" ]; then
  echo "configure $build first (see README.md)" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export MAGICK_THREAD_LIMIT=1
# A smooth picture with a little noise as the merged picture, and two layers.
convert -size "${width}x${height}" gradient:'#203040-#e0c080' -attenuate 0.15 +noise Uniform \
  \( -size "$((width / 2))x$((height / 2))" plasma:fractal -seed 7 -repage +100+80 \) \
  \( -size "$((width / 4))x$((height / 4))" gradient:'#ff0000-#0000ff' -repage +900+700 \) \
  -compress RLE "$work/layered.psd"

ninja -C "$build" -j2 psd_decode_bench >/dev/null
output=$(bash "$root/tools/wine-session.sh" /usr/lib/wine/wine64 "$build/tools/bench/psd_decode_bench.exe" \
  "Z:$work/layered.psd" "$rounds")
echo "$output" | grep -v '^ours-median-ms'
ours=$(echo "$output" | awk '/^ours-median-ms/ {print $2}')

times=()
for ((round = 0; round < rounds; round++)); do
  start=$(date +%s%N)
  convert "$work/layered.psd[0]" rgba:/dev/null
  end=$(date +%s%N)
  times+=("$(( (end - start) / 1000 ))")
done
magick_median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {printf "%.1f", a[int(NR/2)+1] / 1000}')
echo "  ImageMagick convert (merged picture, whole process): median ${magick_median} ms"
awk -v ours="$ours" -v magick="$magick_median" 'BEGIN {printf "  ratio PixImage / ImageMagick (medians): %.3f\n", ours / magick}'
