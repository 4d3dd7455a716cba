#!/bin/bash
# How the files beside this script were made, once, by the programs named (not run by the build or CI):
# ImageMagick 6.9.11 (Debian's imagemagick) and GIMP 2.10.34 (Debian's gimp).
#   produce.sh OUT_DIR
# The 16-bit grey pictures start from the shared 24 x 16 source picture (produced_source.sh, in $work).
source "$(dirname "$0")/../../fixtures/produced_source.sh"
out=$(cd "$1" && pwd)
IM=/usr/bin/convert
cd "$out"

# The straight pictures: ImageMagick's rose with a soft round edge, alpha falling from 255 in the middle
# to 0 at the corners, and its grey version.
$IM rose: -resize 32x32! \( -size 32x32 radial-gradient:white-black -level 0%,70% \) -alpha off \
    -compose CopyOpacity -composite -depth 8 soft_edges.png
$IM soft_edges.png -colorspace Gray soft_edges_grey.png

# ImageMagick stores the colours multiplied by alpha, ExtraSamples 1 (associated alpha).
$IM soft_edges.png -define tiff:alpha=associated magick_rgba_associated.tif
$IM soft_edges_grey.png -define tiff:alpha=associated magick_grey_associated.tif

# 16-bit grey with alpha, interleaved, with each meaning ImageMagick gives the extra sample: unassociated
# (ExtraSamples 2), associated (1, its grey multiplied by alpha; written big-endian) and none given (0).
$IM "$work/source.png" -colorspace Gray -depth 16 -define tiff:alpha=unassociated magick_grey16_unassociated.tif
$IM "$work/source.png" -colorspace Gray -depth 16 -define tiff:endian=msb -define tiff:alpha=associated \
    magick_grey16_associated_msb.tif
$IM "$work/source.png" -colorspace Gray -depth 16 -define tiff:alpha=unspecified magick_grey16_unspecified.tif

# GIMP's TIFF export without "Save color values from transparent pixels" (file-tiff-save2's
# save-transp-pixels FALSE, compression none), without metadata, in a throwaway profile.
home=$work/home
mkdir -p "$home/.config/GIMP/2.10"
printf '(export-metadata-exif no)\n(export-metadata-xmp no)\n(export-metadata-iptc no)\n(export-color-profile no)\n' \
    >"$home/.config/GIMP/2.10/gimprc"
HOME=$home XDG_CONFIG_HOME=$home/.config gimp-console -i -b "
(define (save-premultiplied image target)
  (let ((drawable (car (gimp-image-get-active-drawable image))))
    (file-tiff-save2 RUN-NONINTERACTIVE image drawable (string-append \"file://\" target) target 0 FALSE)
    (gimp-image-delete image)))
(define (export-premultiplied source target)
  (save-premultiplied (car (gimp-file-load RUN-NONINTERACTIVE source source)) target))
(export-premultiplied \"$out/soft_edges.png\" \"$out/gimp_rgba_associated.tif\")
(export-premultiplied \"$out/soft_edges_grey.png\" \"$out/gimp_grey_associated.tif\")
(define (export-grey16 source target)
  (let* ((image (car (gimp-file-load RUN-NONINTERACTIVE source source))))
    (gimp-image-convert-grayscale image)
    (gimp-image-convert-precision image PRECISION-U16-GAMMA)
    (save-premultiplied image target)))
(export-grey16 \"$work/source.png\" \"$out/gimp_grey16_associated.tif\")" -b '(gimp-quit 0)' </dev/null
