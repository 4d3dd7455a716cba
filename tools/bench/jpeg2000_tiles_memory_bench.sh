#!/usr/bin/env bash
# Builds and runs the JPEG 2000 tile memory benchmark under Wine: the peak
# working set of decoding, each in a process of its own,
#   - ImageMagick's code streams of many small tiles: 2048 x 2048 grey in
#     tiles of 32 (4096 tiles; 8-bit lossy and lossless, 16-bit lossy) and
#     4096 x 4096 colour in tiles of 64, lossy; the colour picture in one
#     tile beside it, for the share of its 4-byte sample planes;
#   - a 255 x 257 code stream whose SIZ declares a tile per pixel (65,535
#     tiles), as it is and padded to 2 KB: refused before OpenJPEG reads it;
#   - flat code streams holding about the most tile state the bound takes
#     from a file under 1 MB: 13,456 tiles of one component, 11,025 of three,
#     5,041 of 16 and 121 of 1000;
#   - packets declared past what the file holds: the tests' 2,166-tile file
#     (rgb8-lossy-2166-tiles.j2k) with 1, 1,024 and 65,535 layers in a COD of
#     each tile's tile-part header over the main header's one, and a 254 x 254
#     tile of 16 and 64 components sampled every 255 samples at 32 levels
#     and 65,535 layers (some 240 and 630 bytes): refused before OpenJPEG
#     decodes them;
#   - the largest real JPEG 2000 file of the tests (rgb16-lossless.jp2), for
#     the time the bound's weighing adds to a decode.
# Each decode line gives the peak working set, the decode's time and the
# weighing's. The files are made once into build/x86_64/bench-jpeg2000-tiles.
# Usage: tools/bench/jpeg2000_tiles_memory_bench.sh
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build="$root/build/x86_64"
if [ ! -f "$build/build.ninja" ]; then
  echo "configure $build first (see README.md)" >&2
  exit 1
fi
ninja -C "$build" -j3 jpeg2000_tiles_memory_bench >/dev/null
bench="$build/tools/bench/jpeg2000_tiles_memory_bench.exe"
data="$build/bench-jpeg2000-tiles"
IM=/usr/bin/convert
if [ ! -f "$data/.complete" ]; then
  mkdir -p "$data"
  "$IM" -size 2048x2048 gradient:black-white -colorspace Gray -depth 8 "$data/grey8.png"
  "$IM" -size 2048x2048 gradient:black-white -colorspace Gray -depth 16 "$data/grey16.png"
  "$IM" -size 4096x4096 gradient:red-blue "$data/rgb.png"
  # ImageMagick takes -extract as the tile size of the JPEG 2000 it writes.
  "$IM" "$data/grey8.png" -extract 32x32 -quality 5 "$data/grey8-4096-tiles-lossy.j2k"
  "$IM" "$data/grey8.png" -extract 32x32 "$data/grey8-4096-tiles-lossless.j2k"
  "$IM" "$data/grey16.png" -extract 32x32 -quality 5 "$data/grey16-4096-tiles-lossy.j2k"
  "$IM" "$data/rgb.png" -extract 64x64 -quality 5 "$data/rgb-4096-tiles-lossy.j2k"
  "$IM" "$data/rgb.png" -quality 5 "$data/rgb-one-tile-lossy.j2k"
  rm -f "$data"/*.png
  bash "$root/tools/wine-session.sh" bash -c '
    bench=$1 data=$2
    make() { /usr/lib/wine/wine64 "$bench" make "Z:$data/$1.j2k" "$2" "$3" "$4" "$5"; }
    make one-tile-255x257 255 257 0 1
    make most-tiles-1-component 464 464 4 1
    make most-tiles-3-components 420 420 4 3
    make most-tiles-16-components 284 284 4 16
    make most-tiles-1000-components 44 44 4 1000
  ' _ "$bench" "$data"
  # XTsiz and YTsiz of 1: 65,535 tiles declared.
  perPixel="$data/tile-per-pixel-65535.j2k"
  cp "$data/one-tile-255x257.j2k" "$perPixel"
  printf '\0\0\0\1\0\0\0\1' | dd of="$perPixel" bs=1 seek=24 conv=notrunc status=none
  cp "$perPixel" "$data/tile-per-pixel-65535-2k.j2k"
  truncate -s 2048 "$data/tile-per-pixel-65535-2k.j2k"
  rm -f "$data/one-tile-255x257.j2k"
  touch "$data/.complete"
fi
if [ ! -f "$data/.complete-packets" ]; then
  fixtures="$build/tests/format-fixtures/jp2"
  if [ ! -f "$fixtures/rgb8-lossy-2166-tiles.j2k" ]; then
    echo "build image_tests first: its fixtures are read from $fixtures" >&2
    exit 1
  fi
  cp "$fixtures/rgb16-lossless.jp2" "$data/real-rgb16-lossless.jp2"
  for components in 16 64; do
    bash "$root/tools/wine-session.sh" /usr/lib/wine/wine64 "$bench" make \
      "Z:$data/subsampled-past-the-tile-$components.j2k" 254 254 0 "$components" 255
  done
  python3 - "$fixtures/rgb8-lossy-2166-tiles.j2k" "$data" <<'PY'
import struct, sys
source, data = sys.argv[1], sys.argv[2]

def segments_until(stream, at, last):
    while stream[at:at + 2] != last:
        at += 2 + struct.unpack('>H', stream[at + 2:at + 4])[0]
    return at

# The subsampled streams: the writer's COD follows the SIZ; 65,535 layers of 32 levels.
for components in (16, 64):
    name = f'{data}/subsampled-past-the-tile-{components}.j2k'
    stream = bytearray(open(name, 'rb').read())
    cod = segments_until(stream, 4 + struct.unpack('>H', stream[4:6])[0], b'\xff\x52')
    stream[cod + 6:cod + 8] = struct.pack('>H', 65535)
    stream[cod + 9] = 32
    open(name, 'wb').write(stream)

# The 2,166-tile stream, one tile-part a tile: the main COD's copy at the
# start of each tile-part header, Psot grown to hold it.
stream = open(source, 'rb').read()
cod = segments_until(stream, 2, b'\xff\x52')
first = segments_until(stream, cod, b'\xff\x90')
for layers in (1, 1024, 65535):
    segment = stream[cod:cod + 6] + struct.pack('>H', layers) + stream[cod + 8:cod + 14]
    out, at = bytearray(stream[:first]), first
    while stream[at:at + 2] == b'\xff\x90':
        psot = struct.unpack('>I', stream[at + 6:at + 10])[0]
        out += stream[at:at + 6] + struct.pack('>I', psot + len(segment)) + stream[at + 10:at + 12] + segment
        out += stream[at + 12:at + psot]
        at += psot
    open(f'{data}/tiles-2166-tile-part-layers-{layers}.j2k', 'wb').write(out + stream[at:])
PY
  touch "$data/.complete-packets"
fi
exec bash "$root/tools/wine-session.sh" bash -c '
  bench=$1 data=$2
  for file in "$data"/*.j2k "$data"/*.jp2; do
    /usr/lib/wine/wine64 "$bench" decode "Z:$file" || true
  done
' _ "$bench" "$data"
