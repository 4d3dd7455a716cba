#!/bin/bash
# Made once on 2026-12-14 with OpenJPEG 2.5's opj_compress and ImageMagick
# 6.9.11 (Debian 12), from libjpeg-turbo's test photo; not run by the build.
#   produce.sh PHOTO   (libjpeg-turbo's testorig.ppm)
set -euo pipefail
photo=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# 24 x 16 RGBA, opacity falling from left to right. Without gAMA, sRGB and
# cHRM chunks, which opj_compress would apply to the samples it stores.
convert "$photo" -resize 24x16\! \( -size 16x24 gradient:white-black -rotate 90 \) -alpha off \
    -compose CopyOpacity -composite -strip PNG32:rgba-source.png
# Four components: a bare code stream, and JP2 files whose channel
# definition box names the fourth as opacity.
opj_compress -n 3 -i rgba-source.png -o rgba.j2k
opj_compress -n 3 -i rgba-source.png -o rgba-opj.jp2
convert rgba-source.png rgba-magick.jp2

# 40 x 30 YCbCr with 4:2:0 chroma, lossless: a bare code stream, and a JP2
# file whose colour specification says sYCC.
# This convert writes the planes and still exits with 1, saying nothing.
convert "$photo" -resize 40x30\! -sampling-factor 4:2:0 -depth 8 "yuv:$work/ycc420.raw" || [ -s "$work/ycc420.raw" ]
opj_compress -n 3 -F 40,30,3,8,u@1x1:2x2:2x2 -i "$work/ycc420.raw" -o ycc420.j2k
opj_compress -n 3 -F 40,30,3,8,u@1x1:2x2:2x2 -i "$work/ycc420.raw" -o ycc420.jp2
