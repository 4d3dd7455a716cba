#!/usr/bin/env bash
# Builds and runs the PNG decoding benchmark under Wine: PixImage against
# libpng direct on one large generated RGBA picture.
# Usage: tools/bench/png_decode_bench.sh [width height rounds [kept.png]]   (default 4000 3000 7;
# kept.png, a Windows path, saves writing the picture again on the next run)
exec bash "$(dirname "${BASH_SOURCE[0]}")/run_windows_bench.sh" png_decode_bench "$@"
