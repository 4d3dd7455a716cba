#!/usr/bin/env bash
# Builds and runs the camera raw benchmark under Wine: per-stage times of a
# synthetic 24-megapixel lossless-JPEG DNG (and its load with every tile
# naming one stream of the whole frame), the bilinear, VNG, PPG and AHD
# interpolations and the wavelet denoise in megapixels per second, with the
# lossless JPEG decoder and the bilinear pass against simple references in
# the same run; then, in processor time, the load and the whole decode of a
# plain DNG of 4000 x 3000 in tiles of 4096 x 256 against the same frame in
# one strip, and the whole decode of 150 tiles naming one lossless JPEG
# stream whose header holds 250,000 empty segments against the file whose
# one tile names it, and of 655,360 one-sample tiles taking turns between two
# streams that declare rows of 65,000 columns against the tiles all naming one.
# Usage: tools/bench/raw_decode_bench.sh [width height rounds [plain-tiles|segments|turns]]
#        (default 6000 4000 3; the last runs that stage alone, `rounds` times)
exec bash "$(dirname "${BASH_SOURCE[0]}")/run_windows_bench.sh" raw_decode_bench "$@"
