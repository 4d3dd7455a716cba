#!/bin/bash
# How the files beside this script were made, once, by the programs named (not run by the build or CI):
# ImageMagick 6.9.11 (Debian's imagemagick), GIMP 2.10.34 (Debian's gimp), GDAL 3.6.2 (Debian's gdal-bin),
# libvips 8.14.1 (Debian's libvips-tools), Pillow 9.4 with NumPy (Debian's python3-pil, python3-numpy)
# and tifffile 2023.2.3 (Debian's python3-tifffile).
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

# Uncompressed tiles of 768, 11,520 and 23,040 bytes (no multiple of 1,024): GDAL's 16 x 16 tiles of RGB,
# interleaved and a plane per sample, and libvips' 48 x 80 tiles of a 48 x 48 picture at 8 and 16 bits a
# sample; each beside its twin with the same tiles deflated.
$IM "$work/source.png" -background white -flatten -resize 16x16! -depth 8 PNG24:"$work/rgb16.png"
$IM "$work/source.png" -background white -flatten -resize 48x48! -depth 8 PNG24:"$work/rgb48.png"
gdal16() { gdal_translate -q -of GTiff -co TILED=YES -co BLOCKXSIZE=16 -co BLOCKYSIZE=16 "$@"; }
gdal16 "$work/rgb16.png" gdal_tiled16.tif
gdal16 -co COMPRESS=DEFLATE "$work/rgb16.png" gdal_tiled16_deflate.tif
gdal16 -co INTERLEAVE=BAND "$work/rgb16.png" gdal_tiled16_planes.tif
gdal16 -co INTERLEAVE=BAND -co COMPRESS=DEFLATE "$work/rgb16.png" gdal_tiled16_planes_deflate.tif
vips colourspace "$work/rgb48.png" "$work/rgb48_16bit.v" rgb16
for depth in "" _16bit; do
    source48=$work/rgb48.png
    [ -z "$depth" ] || source48=$work/rgb48_16bit.v
    vips tiffsave "$source48" "vips_tiled48$depth.tif" --tile --tile-width 48 --tile-height 80
    vips tiffsave "$source48" "vips_tiled48${depth}_deflate.tif" --tile --tile-width 48 --tile-height 80 \
        --compression deflate
done

# Floating-point pages: Pillow's mode "F" (a ramp from 0.0 to 1.0 across, little-endian), GDAL's Float32
# and Float64 grey of the same ramp in both byte orders with and without the floating-point predictor, GDAL's
# Float32 RGB, and libvips' L*a*b* of 32-bit floats. And GDAL's Int16 grey running from -1,000 to 1,000.
/usr/bin/python3 -c "
import numpy
from PIL import Image
ramp = numpy.tile(numpy.linspace(0.0, 1.0, 16, dtype=numpy.float32), (16, 1))
Image.fromarray(ramp, 'F').save('pillow_float.tif')
Image.fromarray((ramp * 255).round().astype(numpy.uint8), 'L').save('$work/ramp.png')"
gdal_translate -q -ot Float32 -scale 0 255 0 1 -co ENDIANNESS=BIG "$work/ramp.png" gdal_float32_msb.tif
gdal_translate -q -ot Float32 -scale 0 255 0 1 -co COMPRESS=LZW -co PREDICTOR=3 "$work/ramp.png" \
    gdal_float32_predictor.tif
gdal_translate -q -ot Float64 -scale 0 255 0 1 -co COMPRESS=DEFLATE -co PREDICTOR=3 -co ENDIANNESS=BIG \
    "$work/ramp.png" gdal_float64_predictor_msb.tif
gdal_translate -q -ot Float32 -scale 0 255 0 1 "$work/rgb16.png" gdal_float32_rgb.tif
vips colourspace "$work/rgb16.png" "$work/lab.v" lab
vips tiffsave "$work/lab.v" vips_lab_float.tif
gdal_translate -q -ot Int16 -scale 0 255 -1000 1000 "$work/ramp.png" gdal_int16_signed.tif
rm -f ./*.aux.xml

# 32-bit integer grey: GDAL's UInt32 and Int32 of the ramp over each type's whole range above 0, and Pillow's
# mode "I" (signed) from -2^31 to 2^31 - 1 across.
gdal_translate -q -ot UInt32 -scale 0 255 0 4294967295 "$work/ramp.png" gdal_uint32.tif
gdal_translate -q -ot Int32 -scale 0 255 0 2147483647 "$work/ramp.png" gdal_int32.tif
/usr/bin/python3 -c "
import numpy
from PIL import Image
ramp = numpy.tile(numpy.linspace(-2**31, 2**31 - 1, 16).astype(numpy.int64).astype(numpy.int32), (16, 1))
Image.fromarray(ramp, 'I').save('pillow_int32.tif')"

# tifffile's RGB with two extra samples, alpha first (ExtraSamples 2, 0): the shared source's colours and
# alpha, then a ramp of no meaning.
/usr/bin/python3 -c "
import numpy, tifffile
from PIL import Image
rgba = numpy.asarray(Image.open('$work/source.png').convert('RGBA'))
rows, columns = rgba.shape[:2]
ramp = ((numpy.arange(columns)[None, :] * 10 + numpy.arange(rows)[:, None] * 7) % 256).astype(numpy.uint8)
tifffile.imwrite('tifffile_rgb_alpha_unspecified.tif', numpy.dstack([rgba, ramp]), photometric='rgb',
                 extrasamples=['unassalpha', 'unspecified'])"

# Grey with more than one extra sample, and the picture each program was given beside it. tifffile's grey of the
# shared source (Pillow's "L") with its alpha and then a ramp of no meaning (ExtraSamples 2, 0); GDAL's four
# bands of the source's RGBA under min-is-black without alpha (ExtraSamples 0, 0, 0), whose grey is the red band
# and which is opaque. libtiff's tiff2rgba (Debian's libtiff-tools) shows the same grey; ImageMagick 6.9.11 does not.
/usr/bin/python3 -c "
import numpy, tifffile
from PIL import Image
source = Image.open('$work/source.png').convert('RGBA')
grey, alpha = source.convert('L'), source.getchannel('A')
rows, columns = source.height, source.width
ramp = ((numpy.arange(columns)[None, :] * 10 + numpy.arange(rows)[:, None] * 7) % 256).astype(numpy.uint8)
tifffile.imwrite('tifffile_grey_alpha_unspecified.tif', numpy.dstack([numpy.asarray(grey), numpy.asarray(alpha), ramp]),
                 photometric='minisblack', extrasamples=['unassalpha', 'unspecified'])
Image.merge('LA', (grey, alpha)).save('$work/grey_alpha.png')
source.getchannel('R').save('$work/red.png')"
gdal_translate -q -of GTiff -co ALPHA=NO -co PHOTOMETRIC=MINISBLACK "$work/source.png" gdal_grey_three_unspecified.tif
rm -f ./*.aux.xml
$IM "$work/grey_alpha.png" -define png:color-type=4 tifffile_grey_alpha_unspecified.given.png
$IM "$work/red.png" -define png:color-type=0 gdal_grey_three_unspecified.given.png
