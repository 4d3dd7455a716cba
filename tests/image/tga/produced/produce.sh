#!/bin/bash
# Made once with GIMP 2.10 (Debian 12) and checked in; neither the build nor CI
# runs this. GIMP writes a grey picture with alpha as 16-bit grey TGA (a grey
# byte and an alpha byte a pixel) and an indexed picture with transparency
# with a colour map of 32-bit entries; each is written raw and run-length
# encoded. Each picture goes to PNG as well, from the same GIMP image, as the
# reading to compare with.
source "$(dirname "$0")/../../fixtures/produced_source.sh"
cat >"$work/export.scm" <<'SCM'
(define (export-tga target rle grey png)
  (let* ((image (car (gimp-file-load RUN-NONINTERACTIVE "source.png" "source.png"))))
    (if grey
        (gimp-image-convert-grayscale image)
        (gimp-image-convert-indexed image CONVERT-DITHER-NONE CONVERT-PALETTE-GENERATE 255 FALSE FALSE ""))
    (let ((drawable (car (gimp-image-get-active-layer image))))
      (file-tga-save RUN-NONINTERACTIVE image drawable target target rle 0)
      (if (> (string-length png) 0)
          (file-png-save2 RUN-NONINTERACTIVE image drawable png png 0 9 0 0 0 0 0 0 0)))
    (gimp-image-delete image)))
(export-tga "gimp-grey-alpha.tga" 0 #t "gimp-grey-alpha.png")
(export-tga "gimp-grey-alpha-rle.tga" 1 #t "")
(export-tga "gimp-indexed-alpha.tga" 0 #f "gimp-indexed-alpha.png")
(export-tga "gimp-indexed-alpha-rle.tga" 1 #f "")
(gimp-quit 0)
SCM
(cd "$work" && HOME=$work xvfb-run -a gimp-console-2.10 -i -b "$(cat export.scm)")
cp "$work"/gimp-*.tga "$work"/gimp-*.png "$here/"
