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
#     and 65,535 layers (some 240 and 630 bytes), that one behind a segment
#     of an unused marker whose length runs past the end, and with its
#     65,535 layers in the only tile-part the tile declares, followed by one
#     stating a single layer: refused before OpenJPEG reads their packets;
#   - one tile of 1024 x 1024 and of 4096 x 4096 in precincts of 2 x 2 (some
#     100 bytes): refused once OpenJPEG holds more than the picture allows;
#   - the largest real JPEG 2000 file of the tests (rgb16-lossless.jp2), for
#     the time the limits add to a decode;
#   - one tile in code-blocks of 4 x 4 whose packets are all empty, some 100
#     bytes declaring millions of code-blocks: 16384 x 16384 grey in one
#     layer and in 31, 11585 x 11585 and 8192 x 8192 grey, 4096 x 4096 RGB,
#     and 16,384 components of 128 x 128: refused before the tile is set up,
#     past the 1 GiB ceiling or for their components.
# Each decode line gives the peak working set, the decode's time, the tile
# bound's, and OpenJPEG's peak bytes and work beside the picture's
# allowance. The files are made once into build/x86_64/bench-jpeg2000-tiles.
# REFERENCE, when given, is the benchmark program of an earlier build: each
# file that decodes is decoded by it too, its line marked "reference", for
# the times and peaks before and after a change.
# Usage: tools/bench/jpeg2000_tiles_memory_bench.sh [REFERENCE]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build="$root/build/x86_64"
if [ ! -f "$build/build.ninja" ]; then
  echo "configure $build first (see README.md)" >&2
  exit 1
fi
ninja -C "$build" -j3 jpeg2000_tiles_memory_bench >/dev/null
bench="$build/tools/bench/jpeg2000_tiles_memory_bench.exe"
reference=${1:+$(realpath "$1")}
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
    if components == 16:
        # Behind a segment of an unused marker whose length runs past the end.
        sot = segments_until(stream, cod, b'\xff\x90')
        open(f'{data}/unknown-segment-past-the-end.j2k', 'wb').write(stream[:sot] + b'\xff\x07\xff\xf0' + stream[sot:])
        # One layer in the main header, 65,535 in the only tile-part the tile
        # declares (TNsot 1), then a part of the tile stating one layer.
        first = stream[cod:cod + 14]
        second = first[:6] + struct.pack('>H', 1) + first[8:]
        main = stream[:cod] + second + stream[cod + 14:sot]
        psot = struct.unpack('>I', stream[sot + 6:sot + 10])[0]
        part = stream[sot:sot + 6] + struct.pack('>I', psot + 14) + b'\x00\x01' + first + stream[sot + 12:sot + psot]
        extra = b'\xff\x90' + struct.pack('>HHI', 10, 0, 28) + b'\x01\x00' + second + b'\xff\x93'
        open(f'{data}/layers-in-the-only-declared-part.j2k', 'wb').write(main + part + extra + stream[sot + psot:])

# One tile of side x side and one component, 5 levels in precincts of 2 x 2.
def precincts_of_two(side):
    siz = struct.pack('>HIIIIIIIIH', 0, side, side, 0, 0, side, side, 0, 0, 1) + b'\x07\x01\x01'
    cod = b'\x01\x00' + struct.pack('>H', 1) + b'\x00\x05\x04\x04\x00\x01' + b'\x11' * 6
    qcd = b'\x40' + b'\x48' * 16
    body = b'\x00' * 16
    return (b'\xff\x4f\xff\x51' + struct.pack('>H', len(siz) + 2) + siz + b'\xff\x52' + struct.pack('>H', len(cod) + 2) +
            cod + b'\xff\x5c' + struct.pack('>H', len(qcd) + 2) + qcd + b'\xff\x90' +
            struct.pack('>HHI', 10, 0, 14 + len(body)) + b'\x00\x01\xff\x93' + body + b'\xff\xd9')
for side in (1024, 4096):
    open(f'{data}/precincts-of-2-{side}.j2k', 'wb').write(precincts_of_two(side))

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
if [ ! -f "$data/.complete-ceiling" ]; then
  python3 - "$data" <<'PY'
import struct, sys
data = sys.argv[1]

# One tile of side x side at 5 levels in code-blocks of 4 x 4 (as the tests'
# emptyPacketsInCodeBlocksOf4 writes it), every packet an empty byte.
def empty_packets(side, components, layers):
    siz = struct.pack('>HIIIIIIIIH', 0, side, side, 0, 0, side, side, 0, 0, components) + b'\x07\x01\x01' * components
    cod = b'\x00\x00' + struct.pack('>H', layers) + b'\x00\x05\x00\x00\x00\x01'
    qcd = b'\x40' + b'\x48' * 16
    body = b'x' * (6 * components * layers)
    return (b'\xff\x4f\xff\x51' + struct.pack('>H', len(siz) + 2) + siz + b'\xff\x52' + struct.pack('>H', len(cod) + 2) +
            cod + b'\xff\x5c' + struct.pack('>H', len(qcd) + 2) + qcd + b'\xff\x90' +
            struct.pack('>HHI', 10, 0, 14 + len(body)) + b'\x00\x00\xff\x93' + body + b'\xff\xd9')
for name, side, components, layers in (('16384-grey', 16384, 1, 1), ('16384-grey-31-layers', 16384, 1, 31),
                                       ('11585-grey', 11585, 1, 1), ('8192-grey', 8192, 1, 1),
                                       ('4096-rgb', 4096, 3, 1), ('128-16384-components', 128, 16384, 1)):
    open(f'{data}/code-blocks-of-4-{name}.j2k', 'wb').write(empty_packets(side, components, layers))
PY
  touch "$data/.complete-ceiling"
fi
exec bash "$root/tools/wine-session.sh" bash -c '
  bench=$1 data=$2 reference=$3
  for file in "$data"/*.j2k "$data"/*.jp2; do
    if /usr/lib/wine/wine64 "$bench" decode "Z:$file" && [ -n "$reference" ]; then
      printf "reference "
      /usr/lib/wine/wine64 "$reference" decode "Z:$file" || true
    fi
  done
' _ "$bench" "$data" "$reference"
