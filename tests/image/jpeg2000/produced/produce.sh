#!/bin/bash
# Made once on 2026-12-14 (grey with alpha, 4:2:0 with alpha and Pillow's
# files on 2026-12-15) with OpenJPEG 2.5's opj_compress, ImageMagick 6.9.11
# and Pillow 9.4 (Debian 12), the palette file on 2026-12-15 with GDAL 3.6.2
# (Debian 12), from libjpeg-turbo's test photo and the shared source picture;
# not run by the build. Writes into this folder.
#   produce.sh PHOTO   (libjpeg-turbo's testorig.ppm)
photo=$(realpath "$1")
source "$(dirname "$0")/../../fixtures/produced_source.sh"
cd "$here"

# 24 x 16 RGBA, opacity falling from left to right. Without gAMA, sRGB and
# cHRM chunks, which opj_compress would apply to the samples it stores.
/usr/bin/convert "$photo" -resize 24x16\! \( -size 16x24 gradient:white-black -rotate 90 \) -alpha off \
    -compose CopyOpacity -composite -strip PNG32:rgba-source.png
# Four components: a bare code stream, and JP2 files whose channel
# definition box names the fourth as opacity.
opj_compress -n 3 -i rgba-source.png -o rgba.j2k
opj_compress -n 3 -i rgba-source.png -o rgba-opj.jp2
/usr/bin/convert rgba-source.png rgba-magick.jp2

# 40 x 30 YCbCr with 4:2:0 chroma, lossless: a bare code stream, and a JP2
# file whose colour specification says sYCC.
# This convert writes the planes and still exits with 1, saying nothing.
/usr/bin/convert "$photo" -resize 40x30\! -sampling-factor 4:2:0 -depth 8 "yuv:$work/ycc420.raw" || [ -s "$work/ycc420.raw" ]
opj_compress -n 3 -F 40,30,3,8,u@1x1:2x2:2x2 -i "$work/ycc420.raw" -o ycc420.j2k
opj_compress -n 3 -F 40,30,3,8,u@1x1:2x2:2x2 -i "$work/ycc420.raw" -o ycc420.jp2

# 40 x 30 YCbCr 4:2:0 as above, with a full-size opacity (a radial ramp): a
# bare code stream, and a JP2 file saying sYCC, without channel definitions,
# whose fourth component ImageMagick reads as alpha.
/usr/bin/convert -size 40x30 radial-gradient:white-black -depth 8 "gray:$work/opacity.raw"
cat "$work/ycc420.raw" "$work/opacity.raw" >"$work/ycc420a.raw"
opj_compress -n 3 -F 40,30,4,8,u@1x1:2x2:2x2:1x1 -i "$work/ycc420a.raw" -o ycc420a.j2k
opj_compress -n 3 -F 40,30,4,8,u@1x1:2x2:2x2:1x1 -i "$work/ycc420a.raw" -o ycc420a.jp2

# Grey with alpha of 8 and 16 bits, from the shared source picture, without a
# gAMA chunk (opj_compress would apply it). Both programs write a JP2 file
# whose channel definition box names the second component opacity.
/usr/bin/convert "$work/source.png" -colorspace gray -depth 8 -strip -define png:color-type=4 greya8-source.png
/usr/bin/convert "$work/source.png" -colorspace gray -depth 16 -strip -define png:color-type=4 greya16-source.png
/usr/bin/convert greya8-source.png greya8-magick.jp2
/usr/bin/convert greya16-source.png greya16-magick.jp2
opj_compress -n 3 -i greya8-source.png -o greya8-opj.jp2
# The same as bare code streams, which name no channel: the second component
# is the opacity.
/usr/bin/convert greya8-source.png greya8-magick.j2k
opj_compress -n 3 -i greya8-source.png -o greya8-opj.j2k

# Pillow writes RGBA and grey-with-alpha pictures as JP2 files saying sRGB or
# grey, with one component more and no channel definitions (lossless).
/usr/bin/python3 -c "from PIL import Image; Image.open('rgba-source.png').save('rgba-pillow.jp2')"
/usr/bin/python3 -c "from PIL import Image; Image.open('greya8-source.png').save('greya8-pillow.jp2')"

# 3072 x 3072 of two colours through a palette, which OpenJPEG spreads over
# three planes of their own beside the indices: GDAL's JP2 file with palette
# and component mapping boxes, in 1.3 KB.
/usr/bin/convert -size 3072x3072 xc:'#204080' -fill '#e0c040' -draw 'rectangle 512,512 2559,2559' -colors 2 \
    -type Palette "PNG8:$work/palette-source.png"
gdal_translate -q -of JP2OpenJPEG -co REVERSIBLE=YES -co QUALITY=100 "$work/palette-source.png" palette-gdal.jp2
rm -f palette-gdal.jp2.aux.xml
