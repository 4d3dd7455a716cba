#!/bin/bash
# Made once with netpbm 11, icoutils 0.32 and ImageMagick 6.9 (Debian 12) and
# checked in; neither the build nor CI runs this. pamtowinicon stores an entry
# as PNG from 128 pixels on (-pngthreshold lowers that) and writes the entry's
# real size into the directory, not the 0 that stands for 256. Below the
# threshold it stores a 32-bit bitmap and sets the mask bit wherever alpha is
# below 255. icotool stores a 256-pixel picture as a bitmap under that 0; one
# colour and clear pixels make it a 1-bit entry, the smallest a 256-pixel
# bitmap gets (17 KB with the 16-pixel entry).
source "$(dirname "$0")/../../fixtures/produced_source.sh"
pngtopam -alphapam "$work/source.png" >"$work/source.pam"
pamtowinicon -pngthreshold=16 "$work/source.pam" >"$here/netpbm-png24x16.ico"
# 128 x 128 in blocks of the same pixels, which PNG keeps small.
/usr/bin/convert "$work/source.png" -filter point -resize 128x128! "$work/large.png"
pngtopam -alphapam "$work/large.png" >"$work/large.pam"
pamtowinicon "$work/large.pam" >"$here/netpbm-png128.ico"
pamtowinicon "$work/source.pam" >"$here/netpbm-bitmap24x16.ico"
/usr/bin/convert -size 256x256 xc:none -fill red -draw 'rectangle 0,0 127,127' -draw 'rectangle 128,128 255,255' \
    "$work/big256.png"
/usr/bin/convert "$work/source.png" -filter point -resize 16x16! "$work/small16.png"
icotool -c -o "$here/icotool-bitmap256.ico" "$work/big256.png" "$work/small16.png"
