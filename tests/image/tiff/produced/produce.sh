#!/bin/bash
# How the files beside this script were made, once, by the programs named (not run by the build or CI):
# ImageMagick 6.9.11 (Debian's imagemagick) and GIMP 2.10.34 (Debian's gimp).
#   produce.sh OUT_DIR
set -euo pipefail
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

# GIMP's TIFF export without "Save color values from transparent pixels" (file-tiff-save2's
# save-transp-pixels FALSE, compression none), without metadata, in a throwaway profile.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/.config/GIMP/2.10"
printf '(export-metadata-exif no)\n(export-metadata-xmp no)\n(export-metadata-iptc no)\n(export-color-profile no)\n' \
    >"$home/.config/GIMP/2.10/gimprc"
HOME=$home XDG_CONFIG_HOME=$home/.config gimp-console -i -b "
(define (export-premultiplied source target)
  (let* ((image (car (gimp-file-load RUN-NONINTERACTIVE source source)))
         (drawable (car (gimp-image-get-active-drawable image))))
    (file-tiff-save2 RUN-NONINTERACTIVE image drawable (string-append \"file://\" target) target 0 FALSE)
    (gimp-image-delete image)))
(export-premultiplied \"$out/soft_edges.png\" \"$out/gimp_rgba_associated.tif\")
(export-premultiplied \"$out/soft_edges_grey.png\" \"$out/gimp_grey_associated.tif\")" -b '(gimp-quit 0)' </dev/null
