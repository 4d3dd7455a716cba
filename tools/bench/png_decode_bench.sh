#!/usr/bin/env bash
# Builds and runs the PNG decoding benchmark under Wine: PixImage against
# libpng direct on one large generated RGBA picture.
# Usage: tools/bench/png_decode_bench.sh [width height rounds]   (default 4000 3000 7)
exec bash "$(dirname "${BASH_SOURCE[0]}")/run_windows_bench.sh" png_decode_bench "$@"
