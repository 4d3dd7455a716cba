#!/usr/bin/env bash
# Builds and runs the resampling benchmark under Wine (x86_64 build).
# Usage: tools/bench/pix_resample_bench.sh [width height]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build="$root/build/x86_64"
ninja -C "$build" pix_resample_bench >/dev/null
exe="$build/tools/bench/pix_resample_bench.exe"
bash "$root/tools/wine-session.sh" /usr/lib/wine/wine64 "$exe" "$@"
