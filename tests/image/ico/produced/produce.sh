#!/bin/bash
# Made once with netpbm 11 and ImageMagick 6.9 (Debian 12) and checked in;
# neither the build nor CI runs this. pamtowinicon stores an entry as PNG from
# 128 pixels on (-pngthreshold lowers that) and writes the entry's real size
# into the directory, not the 0 that stands for 256.
source "$(dirname "$0")/../../fixtures/produced_source.sh"
pngtopam -alphapam "$work/source.png" >"$work/source.pam"
pamtowinicon -pngthreshold=16 "$work/source.pam" >"$here/netpbm-png24x16.ico"
# 128 x 128 in blocks of the same pixels, which PNG keeps small.
/usr/bin/convert "$work/source.png" -filter point -resize 128x128! "$work/large.png"
pngtopam -alphapam "$work/large.png" >"$work/large.pam"
pamtowinicon "$work/large.pam" >"$here/netpbm-png128.ico"
