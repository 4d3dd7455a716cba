#!/bin/bash
# Made once with GIMP 2.10 (Debian 12) and checked in; neither the build nor CI
# runs this. GIMP writes a grey picture with alpha as 16-bit grey TGA (a grey
# byte and an alpha byte a pixel) and an indexed picture with transparency
# with a colour map of 32-bit entries; each is written raw and run-length
# encoded. Each picture goes to PNG as well, from the same GIMP image, as the
# reading to compare with. Indexed to 256 colours, the map gets a 257th entry
# for the transparent colour, past what 8-bit indices reach; the source picture
# has too few colours for that, so that one is made from the source scaled up
# smoothly.
source "$(dirname "$0")/../../fixtures/produced_source.sh"
/usr/bin/convert "$work/source.png" -filter triangle -resize 48x32! -depth 8 -define png:color-type=6 \
    "$work/source48.png"
cat >"$work/export.scm" <<'SCM'
(define (export-tga source target rle grey png colours)
  (let* ((image (car (gimp-file-load RUN-NONINTERACTIVE source source))))
    (if grey
        (gimp-image-convert-grayscale image)
        (gimp-image-convert-indexed image CONVERT-DITHER-NONE CONVERT-PALETTE-GENERATE colours FALSE FALSE ""))
    (let ((drawable (car (gimp-image-get-active-layer image))))
      (file-tga-save RUN-NONINTERACTIVE image drawable target target rle 0)
      (if (> (string-length png) 0)
          (file-png-save2 RUN-NONINTERACTIVE image drawable png png 0 9 0 0 0 0 0 0 0)))
    (gimp-image-delete image)))
(export-tga "source.png" "gimp-grey-alpha.tga" 0 #t "gimp-grey-alpha.png" 0)
(export-tga "source.png" "gimp-grey-alpha-rle.tga" 1 #t "" 0)
(export-tga "source.png" "gimp-indexed-alpha.tga" 0 #f "gimp-indexed-alpha.png" 255)
(export-tga "source.png" "gimp-indexed-alpha-rle.tga" 1 #f "" 255)
(export-tga "source48.png" "gimp-indexed256-alpha.tga" 0 #f "gimp-indexed256-alpha.png" 256)
(gimp-quit 0)
SCM
(cd "$work" && HOME=$work xvfb-run -a gimp-console-2.10 -i -b "$(cat export.scm)")
cp "$work"/gimp-*.tga "$work"/gimp-*.png "$here/"
