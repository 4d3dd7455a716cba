#!/usr/bin/env bash
# Builds and runs the image decoder benchmark under Wine: JPEG (a 12-megapixel
# photo-like picture) against libjpeg-turbo direct, TIFF (and a page in
# uncompressed tiles the benchmark writes itself) against libtiff direct, GIF
# and BMP against stb_image. The pictures are made once with ImageMagick into
# build/x86_64/bench-images.
# Usage: tools/bench/image_decoders_bench.sh [rounds [JPEG|TIFF|TILES|LAB|GIF|BMP]]   (default 7, all)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build="$root/build/x86_64"
if [ ! -f "$build/build.ninja" ]; then
  echo "configure $build first (see README.md)" >&2
  exit 1
fi
data="$build/bench-images"
IM=/usr/bin/convert
if [ ! -f "$data/.complete" ]; then
  mkdir -p "$data"
  # A photo-like 4000 x 3000 picture: smooth fractal colour with fine noise.
  "$IM" -size 1000x750 -seed 7 plasma:fractal -resize 4000x3000! -attenuate 0.4 +noise Gaussian "$data/photo.png"
  "$IM" "$data/photo.png" -quality 90 -sampling-factor 2x2 "$data/photo.jpg"
  "$IM" "$data/photo.png" -compress Zip "$data/photo.tif"
  "$IM" "$data/photo.png" BMP3:"$data/photo.bmp"
  "$IM" "$data/photo.png" -resize 1600x1200 -colors 256 "$data/photo.gif"
  rm -f "$data/photo.png"
  touch "$data/.complete"
fi
ninja -C "$build" -j3 image_decoders_bench
exec bash "$root/tools/wine-session.sh" /usr/lib/wine/wine64 "$build/tools/bench/image_decoders_bench.exe" \
  "Z:$data/photo.jpg" "Z:$data/photo.tif" "Z:$data/photo.gif" "Z:$data/photo.bmp" "$@"
