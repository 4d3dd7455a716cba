#!/usr/bin/env bash
# Builds and runs the image format decoding benchmark under Wine: PixImage
# against OpenJPEG direct (JP2, lossless and lossy) and stb_image (TGA raw,
# run-length and 32-bit, PNM) on one generated picture; a fourth argument
# keeps only the cases whose name starts with it (JP2, TGA or PNM).
# Usage: tools/bench/image_formats_bench.sh [width height rounds [case]]   (default 2048 1536 7)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build="$root/build/x86_64"
if [ ! -f "$build/build.ninja" ]; then
  echo "configure $build first (see README.md)" >&2
  exit 1
fi
ninja -C "$build" -j3 image_formats_bench >/dev/null
exec bash "$root/tools/wine-session.sh" /usr/lib/wine/wine64 "$build/tools/bench/image_formats_bench.exe" "$@"
