#!/usr/bin/env bash
# Builds and runs the PNG decoding benchmark under Wine: PixImage against
# libpng direct on one large generated RGBA picture.
# Usage: tools/bench/png_decode_bench.sh [width height rounds]   (default 4000 3000 7)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build="$root/build/x86_64"
if [ ! -f "$build/build.ninja" ]; then
  echo "configure $build first (see README.md)" >&2
  exit 1
fi
ninja -C "$build" -j3 png_decode_bench >/dev/null
exec bash "$root/tools/wine-session.sh" /usr/lib/wine/wine64 "$build/tools/bench/png_decode_bench.exe" "$@"
