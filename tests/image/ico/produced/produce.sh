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

# Qt 5.15 (Debian's python3-pyqt5): QImage::save(path, "ico") and (path, "cur") write one 32-bit bitmap
# entry whatever the picture's format, and "cur" an icon file too; a side of 256 goes into the directory
# as 0 beside the other side's own byte (a 500 x 371 picture becomes 256 x 189 under 0 x 189). The source,
# squeezed to 256 x 4 for the icons and 4 x 256 for the cursors, in each format Qt saves from.
QT_QPA_PLATFORM=offscreen /usr/bin/python3 - "$work/source.png" "$here" <<'PYTHON'
import sys
from PyQt5.QtCore import Qt
from PyQt5.QtGui import QImage
source, here = sys.argv[1:]
picture = QImage(source)
for name in ("RGB32", "RGB888", "Grayscale8", "Grayscale16", "Indexed8", "ARGB32"):
    for kind, width, height in (("ico", 256, 4), ("cur", 4, 256)):
        image = picture.scaled(width, height, Qt.IgnoreAspectRatio, Qt.FastTransformation)
        image = image.convertToFormat(getattr(QImage, "Format_" + name))
        assert image.save("%s/qt-%s-%dx%d.%s" % (here, name.lower(), width, height, kind), kind)
PYTHON
