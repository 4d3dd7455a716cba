#!/bin/bash
# Made once and checked in; not run by the build or CI.
#
# GIMP 2.10 (Debian's gimp 2.10.34): each document is drawn in GIMP and
# exported with its own Photoshop exporter (file-psd-save), as a user's
# "Export As ... .psd" writes it: a transparent picture, a grey one with
# alpha, two layers, a layer group, a layer at 50 % opacity and a multiply
# layer, 32 x 24 pixels each. About half of GIMP's exports state an odd
# layer-information length without the pad byte; the set holds odd and even
# ones (layer_info_lengths.txt says which). The grey picture is also exported
# as PNG: ImageMagick misreads the alpha of the grey document's merged
# picture, so its test compares with GIMP's PNG.
#
# Krita 5.1 (Debian's krita 5.1.5) stores the merged picture of a transparent
# document with its colours as they are, not composited over white. The
# shared source picture (../../fixtures/produced_source.sh) goes to Krita as
# an 8-bit PNG, as a 16-bit one (its colours moved by a gamma step, so that
# the samples use all 16 bits), and as a two-layer OpenRaster document (a
# translucent blue patch over the picture); Krita exports each as PSD, then
# reads each PSD back into a PNG: that reading is what the tests compare
# with, since ImageMagick takes a white matte out of Krita's colours too.
#   bash produce.sh [gimp|krita]   (in this folder; a display is not needed)
set -euo pipefail
cd "$(dirname "$0")"
what=${1:-all}

if [ "$what" != krita ]; then
HOME=$(mktemp -d)
export HOME
trap 'rm -rf "$HOME"' EXIT

read -r -d '' script <<'EOF' || true
(define (add-layer image w h type name opacity mode x y parent position)
  (let ((layer (car (gimp-layer-new image w h type name opacity mode))))
    (gimp-image-insert-layer image layer parent position)
    (gimp-layer-set-offsets layer x y)
    layer))
(define (gradient layer from to x1 y1 x2 y2)
  (gimp-context-set-foreground from)
  (gimp-context-set-background to)
  (gimp-context-set-gradient-fg-bg-rgb)
  (gimp-drawable-edit-gradient-fill layer GRADIENT-LINEAR 0 FALSE 1 0 FALSE x1 y1 x2 y2))
(define (gradient-to-clear layer from x1 y1 x2 y2)
  (gimp-context-set-foreground from)
  (gimp-context-set-gradient-fg-transparent)
  (gimp-drawable-edit-gradient-fill layer GRADIENT-LINEAR 0 FALSE 1 0 FALSE x1 y1 x2 y2))
(define (box image layer colour x y w h)
  (gimp-image-select-rectangle image CHANNEL-OP-REPLACE x y w h)
  (gimp-context-set-foreground colour)
  (gimp-drawable-edit-fill layer FILL-FOREGROUND)
  (gimp-selection-none image))
(define (save image name)
  (file-psd-save RUN-NONINTERACTIVE image (car (gimp-image-get-active-drawable image)) name name 1 0)
  (gimp-image-delete image))
(define (background image x)
  (let ((layer (add-layer image 32 24 RGB-IMAGE "Background" 100 LAYER-MODE-NORMAL 0 0 0 -1)))
    (gradient layer '(250 230 40) '(30 120 60) 0 0 x 0)
    layer))
(define (transparent name box-width)
  (let* ((image (car (gimp-image-new 32 24 RGB)))
         (layer (add-layer image 32 24 RGBA-IMAGE "Paint" 100 LAYER-MODE-NORMAL 0 0 0 -1)))
    (gradient-to-clear layer '(200 40 10) 0 0 31 23)
    (box image layer '(20 90 230) 4 4 box-width 7)
    (save image name)))
(define (two-layers name x)
  (let* ((image (car (gimp-image-new 32 24 RGB))) (bg (background image (- 41 x)))
         (top (add-layer image 14 10 RGBA-IMAGE "Top" 100 LAYER-MODE-NORMAL 9 7 0 0)))
    (gradient-to-clear top '(20 60 220) 0 0 x 9)
    (save image name)))

(transparent "gimp-alpha-odd.psd" 10)
(transparent "gimp-alpha-even.psd" 9)
(let* ((image (car (gimp-image-new 32 24 RGB))) (bg (background image 31)))
  (save image "gimp-opaque.psd"))
(let* ((image (car (gimp-image-new 32 24 GRAY)))
       (layer (add-layer image 32 24 GRAYA-IMAGE "Grey" 100 LAYER-MODE-NORMAL 0 0 0 -1)))
  (gradient-to-clear layer '(40 40 40) 0 23 28 0)
  (box image layer '(220 220 220) 20 3 8 6)
  (file-png-save-defaults RUN-NONINTERACTIVE image layer "gimp-grey-alpha.png" "gimp-grey-alpha.png")
  (save image "gimp-grey-alpha.psd"))
(two-layers "gimp-two-layers-odd.psd" 10)
(two-layers "gimp-two-layers-even.psd" 12)
(let* ((image (car (gimp-image-new 32 24 RGB))) (bg (background image 31))
       (group (car (gimp-layer-group-new image))))
  (gimp-image-insert-layer image group 0 0)
  (let ((inner (add-layer image 12 12 RGBA-IMAGE "Inner" 100 LAYER-MODE-NORMAL 4 6 group 0)))
    (gradient-to-clear inner '(200 20 120) 0 0 8 11))
  (gimp-layer-set-opacity group 80)
  (save image "gimp-group.psd"))
(let* ((image (car (gimp-image-new 32 24 RGB))) (bg (background image 31))
       (top (add-layer image 20 15 RGBA-IMAGE "Half" 50 LAYER-MODE-NORMAL 6 4 0 0)))
  (gradient top '(10 20 200) '(200 120 40) 0 0 16 14)
  (save image "gimp-half-opacity.psd"))
(let* ((image (car (gimp-image-new 32 24 RGB))) (bg (background image 31))
       (top (add-layer image 20 15 RGBA-IMAGE "Multiply" 100 LAYER-MODE-MULTIPLY 6 4 0 0)))
  (gradient top '(255 80 80) '(90 160 255) 0 0 18 12)
  (save image "gimp-multiply.psd"))
EOF

gimp -i -b "$script" -b '(gimp-quit 0)'

# The layer-information length each document states (big-endian, right after
# the layer-and-mask section's own length).
python3 - gimp-*.psd >layer_info_lengths.txt <<'EOF'
import struct, sys
for path in sorted(sys.argv[1:]):
    data = open(path, 'rb').read()
    at = 26
    for _ in range(2):  # colour-mode data, image resources
        at += 4 + struct.unpack('>I', data[at:at + 4])[0]
    section, info = struct.unpack('>II', data[at:at + 8])
    print(f"{path}: layer-and-mask section {section}, layer information {info} "
          f"({'odd' if info % 2 else 'even'})")
EOF
cat layer_info_lengths.txt
fi

if [ "$what" != gimp ]; then
(
    source ../../fixtures/produced_source.sh
    cd "$work"
    export HOME=$work
    /usr/bin/convert source.png -channel RGB -gamma 0.8 +channel -depth 16 -define png:bit-depth=16 \
        -define png:color-type=6 source16.png
    /usr/bin/convert -size 24x16 xc:none -fill '#2040c080' -draw 'rectangle 2,6 15,15' -depth 8 \
        -define png:color-type=6 patch.png
    python3 - <<'EOF'
import zipfile
with zipfile.ZipFile('layers.ora', 'w') as ora:
    ora.writestr(zipfile.ZipInfo('mimetype'), 'image/openraster')
    ora.writestr('stack.xml', '<?xml version="1.0" encoding="UTF-8"?>\n'
                 '<image version="0.0.3" w="24" h="16"><stack>'
                 '<layer name="Patch" src="data/patch.png" x="0" y="0" opacity="1.0"/>'
                 '<layer name="Picture" src="data/source.png" x="0" y="0" opacity="1.0"/>'
                 '</stack></image>\n', zipfile.ZIP_DEFLATED)
    ora.write('patch.png', 'data/patch.png')
    ora.write('source.png', 'data/source.png')
EOF
    krita_export() { xvfb-run -a krita --export --export-filename "$2" "$1" >/dev/null 2>&1; }
    krita_export source.png krita-alpha.psd
    krita_export source16.png krita-alpha16.psd
    krita_export layers.ora krita-layers.psd
    for name in krita-alpha krita-alpha16 krita-layers; do
        krita_export "$name.psd" "$name.png"
    done
    cp krita-*.psd krita-*.png "$here/"
)
fi
