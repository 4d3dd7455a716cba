#!/bin/bash
# Made once with netpbm 11 and ImageMagick 6.9 (Debian 12) and checked in;
# neither the build nor CI runs this. ppmtopcx -planes=N writes planes of one
# bit each, their bits together a pixel's index into the header's 16 colours:
# 3 planes for 8 colours (EGA's layout), 2 planes for 4.
source "$(dirname "$0")/../../fixtures/produced_source.sh"
/usr/bin/convert "$work/source.png" -alpha off +dither -colors 8 -depth 8 "$work/colours8.ppm"
/usr/bin/convert "$work/source.png" -alpha off +dither -colors 4 -depth 8 "$work/colours4.ppm"
ppmtopcx -planes=3 "$work/colours8.ppm" >"$here/netpbm-planes3.pcx"
ppmtopcx -planes=2 "$work/colours4.ppm" >"$here/netpbm-planes2.pcx"
