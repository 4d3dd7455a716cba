#!/bin/bash
# Made once with GIMP 2.10 and ImageMagick 6.9 (Debian 12) and checked in;
# neither the build nor CI runs this. Bit-field bitmaps whose header carries
# an alpha mask: GIMP's RGBA5551 and RGBA8888 with a 56-byte header (what it
# writes when told to leave the colour-space data out), and ImageMagick's
# 16-bit ARGB1555 and ARGB4444 subtypes (124-byte headers). The picture they
# are made from is kept beside them as source.png.
source "$(dirname "$0")/../../fixtures/produced_source.sh"
cat >"$work/export.scm" <<'SCM'
(define (export-bmp target rgb-format)
  (let* ((image (car (gimp-file-load RUN-NONINTERACTIVE "source.png" "source.png")))
         (drawable (car (gimp-image-get-active-layer image))))
    (file-bmp-save2 RUN-NONINTERACTIVE image drawable target target 0 1 rgb-format)
    (gimp-image-delete image)))
(export-bmp "gimp-rgba5551-v3.bmp" 1)
(export-bmp "gimp-rgba8888-v3.bmp" 4)
(gimp-quit 0)
SCM
(cd "$work" && HOME=$work xvfb-run -a gimp-console-2.10 -i -b "$(cat export.scm)")
/usr/bin/convert "$work/source.png" -define bmp:subtype=ARGB1555 BMP:"$work/magick-argb1555.bmp"
/usr/bin/convert "$work/source.png" -define bmp:subtype=ARGB4444 BMP:"$work/magick-argb4444.bmp"
cp "$work"/gimp-*.bmp "$work"/magick-*.bmp "$work/source.png" "$here/"
