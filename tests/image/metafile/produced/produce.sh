#!/bin/bash
# Made once, by the real producers, and checked in; not run by the build or CI
# (which have none of these programs). Each picture is written here from a
# source this script writes first.
#   inkscape-shapes.wmf         Inkscape 1.2.2: a placeable WMF whose standard
#                               header counts the placeable header in its size
#   libreoffice-wide-text.wmf   LibreOffice 7.4 Draw: a wide text figure
#   libreoffice-tall-text.wmf   LibreOffice 7.4 Draw: a tall text figure
#   fig2dev-shapes.emf          fig2dev 3.2.8b: an EMF whose header has its
#                               description right after the 88-byte base header
#   inkscape-offpage.emf, .wmf  Inkscape 1.2.2: a small drawing on its page with
#                               two filled rectangles a million pixels off it,
#                               which Inkscape writes as they are (some 12.5
#                               million units away)
#   inkscape-farline-14000.emf  Inkscape 1.2.2: an 800 x 600 page with a 6 px
#   inkscape-farline-100000.emf line from its centre to 14,000 px beyond it
#                               (70,000 pixels of the picture) or to 100,000
#                               pixels, a circle and a square 20,000 px off
#                               it; the line is a path stroked with a
#                               geometric pen 75 units (30 pixels) wide (its
#                               WMF, 16-bit, decoded before and is not kept)
#   inkscape-farline-1000000.emf
#                               Inkscape 1.2.2: an 800 x 600 page with a 6 px
#                               line from its centre to a million pixels
#                               beyond it, left with the default fill: the
#                               2-point line written as a filled path (a
#                               figure without an inside), then stroked
#   libreoffice-clipped.emf     LibreOffice 7.4 Draw: shapes clipped to a circle,
#                               which it writes as saves, restores and clip
#                               rectangles around each piece
#   gnuplot-pattern-boxes.emf   gnuplot 5.4: two series of boxes filled with
#                               its fill patterns 2 and 4, each box's brush a
#                               monochrome pattern brush whose 1-bit bitmap
#                               carries no colour table
#   gnuplot-points-lw2.emf      gnuplot 5.4: two series of 100 points drawn
#                               as filled circles (point type 7), each an
#                               ellipse, some 13 pixels across with a pen two
#                               pixels wide, and some 50 with a pen of three
#   libreoffice-rotated-gradient.emf
#                               LibreOffice 7.4 Draw: a rectangle filled with a
#                               linear gradient turned 30 degrees, which it
#                               writes as 157 thin turned polygons, one a step
#   gnuplot-filledcurves.emf    gnuplot 5.4: a curve of 2,000 samples swinging
#                               111 times, filled down to its axis, which it
#                               writes as one polygon of some 2,000 points
#   gnuplot-lines-lw2.emf       gnuplot 5.4: a curve of 200 samples drawn with
#                               lines two pixels wide, each a line record of
#                               its own
#   fig2dev-markers.emf         fig2dev 3.2.8b: polylines with arrowheads of
#                               several kinds drawn with pens 30 and 45 units
#                               (pixels) wide, and dots, on a filled box
#   inkscape-wide-*.wmf         Inkscape 1.2.2: drawings stroked with pens
#                               wider than a pixel, each stroke one POLYLINE16
#                               or POLYGON16 (wide_pen_drawings.sh writes them
#                               all): long curves closed through a 1000 x 800
#                               page with a 250-unit pen, 500 random-walk nodes
#                               with a 60 px pen, a spiral of 3,000 nodes with
#                               a 60 px pen, 3,000 random-walk nodes with a
#                               5 px pen and round joins, and openclipart's
#                               outline of Australia
set -euo pipefail
out=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# The header of a hand-made fig2dev drawing: inches, 1200 units to the inch.
fig_header() {
  printf '%s\n' '#FIG 3.2  Produced by hand' Landscape Center Inches Letter 100.00 Single -2 '1200 2'
}

cat > inkscape-shapes.svg <<'EOF'
<svg xmlns="http://www.w3.org/2000/svg" width="160" height="100" viewBox="0 0 160 100">
  <rect x="8" y="8" width="70" height="50" fill="#d01e28" stroke="#004080" stroke-width="3"/>
  <circle cx="110" cy="55" r="35" fill="#1e3cc8"/>
  <path d="M 5 95 L 80 70 L 155 95 Z" fill="#20a040"/>
  <text x="12" y="85" font-family="DejaVu Sans" font-size="14" fill="#101010">Vantor</text>
</svg>
EOF
inkscape --export-type=wmf --export-filename="$out/inkscape-shapes.wmf" inkscape-shapes.svg

cat > libreoffice-wide-text.svg <<'EOF'
<svg xmlns="http://www.w3.org/2000/svg" width="495" height="132" viewBox="0 0 495 132">
  <rect x="1" y="1" width="493" height="130" fill="#f0e8a0" stroke="#202060" stroke-width="2"/>
  <text x="12" y="48" font-family="DejaVu Sans" font-size="30" fill="#a01010">Vantor installer</text>
  <text x="12" y="104" font-family="DejaVu Sans" font-size="30" fill="#103080">wide text figure</text>
</svg>
EOF
cat > libreoffice-tall-text.svg <<'EOF'
<svg xmlns="http://www.w3.org/2000/svg" width="132" height="495" viewBox="0 0 132 495">
  <rect x="1" y="1" width="130" height="493" fill="#a0e8f0" stroke="#602020" stroke-width="2"/>
  <text x="10" y="60" font-family="DejaVu Sans" font-size="26" fill="#a01010">Tall</text>
  <text x="10" y="180" font-family="DejaVu Sans" font-size="26" fill="#103080">text</text>
  <text x="10" y="300" font-family="DejaVu Sans" font-size="26" fill="#106010">figure</text>
  <text x="10" y="420" font-family="DejaVu Sans" font-size="26" fill="#202020">Vantor</text>
</svg>
EOF
HOME="$work/home" soffice --headless --convert-to wmf --outdir "$out" libreoffice-wide-text.svg libreoffice-tall-text.svg

{ fig_header; cat <<'EOF'
2 2 0 2 1 4 50 -1 20 0.000 0 0 -1 0 0 5
	 30 30 230 30 230 150 30 150 30 30
1 2 0 1 0 2 40 -1 20 0.000 1 0.0000 300 160 80 60 220 100 380 220
2 1 0 2 12 7 30 -1 -1 0.000 0 0 -1 0 0 2
	 30 230 380 60
4 0 0 20 -1 0 5 0.0000 4 60 200 50 210 Vantor\001
EOF
} > fig2dev-shapes.fig
fig2dev -L emf fig2dev-shapes.fig "$out/fig2dev-shapes.emf"

cat > inkscape-offpage.svg <<'EOF'
<svg xmlns="http://www.w3.org/2000/svg" width="100" height="75" viewBox="0 0 100 75">
  <rect x="0" y="0" width="100" height="75" fill="#f0e8d0"/>
  <rect x="10" y="10" width="60" height="40" fill="#2050c0"/>
  <circle cx="70" cy="45" r="20" fill="#e03020"/>
  <rect x="-1000000" y="-1000000" width="200" height="100" fill="#20a040"/>
  <rect x="1000000" y="30" width="50" height="50" fill="#806010"/>
</svg>
EOF
inkscape --export-type=emf --export-filename="$out/inkscape-offpage.emf" inkscape-offpage.svg
inkscape --export-type=wmf --export-filename="$out/inkscape-offpage.wmf" inkscape-offpage.svg

# The line ends 14,000 px beyond the page (x2, y2), or 20,000 px from its
# centre: 100,000 pixels of the 4000-pixel picture.
for far in "14000 14800 14600" "100000 20400 20300"; do
  read -r name x2 y2 <<< "$far"
  cat > "inkscape-farline-$name.svg" <<EOF
<svg xmlns="http://www.w3.org/2000/svg" width="800" height="600" viewBox="0 0 800 600">
  <rect x="0" y="0" width="800" height="600" fill="#f0e8d0"/>
  <path d="M 400 300 L $x2 $y2" stroke="#2050c0" stroke-width="6" fill="none"/>
  <circle cx="20800" cy="300" r="100" fill="#e03020"/>
  <rect x="-20200" y="-20200" width="200" height="200" fill="#20a040"/>
</svg>
EOF
  inkscape --export-type=emf --export-filename="$out/inkscape-farline-$name.emf" "inkscape-farline-$name.svg"
done

cat > inkscape-farline-1000000.svg <<'EOF'
<svg xmlns="http://www.w3.org/2000/svg" width="800" height="600" viewBox="0 0 800 600">
  <rect x="0" y="0" width="800" height="600" fill="#f0e8d0"/>
  <path d="M 400 300 L 1000800 1000600" stroke="#2050c0" stroke-width="6"/>
</svg>
EOF
inkscape --export-type=emf --export-filename="$out/inkscape-farline-1000000.emf" inkscape-farline-1000000.svg

cat > gnuplot-pattern-boxes.gp <<EOF
set terminal emf size 240,160 font "Arial,8"
set output '$out/gnuplot-pattern-boxes.emf'
set style fill pattern 2 border
set boxwidth 0.4
set xrange [0.5:3.5]
set yrange [0:6]
set xtics 1
set ytics 2
unset key
plot '-' using (\$1-0.2):2 with boxes, '-' using (\$1+0.2):2 with boxes fill pattern 4
1 3
2 5
3 2
e
1 4
2 2
3 5
e
EOF
gnuplot gnuplot-pattern-boxes.gp

cat > libreoffice-clipped.svg <<'EOF'
<svg xmlns="http://www.w3.org/2000/svg" width="400" height="300" viewBox="0 0 400 300">
  <defs><clipPath id="c"><circle cx="200" cy="150" r="120"/></clipPath></defs>
  <g clip-path="url(#c)">
    <rect x="0" y="0" width="400" height="300" fill="#2050c0"/>
    <rect x="60" y="40" width="300" height="60" fill="#e0a020"/>
  </g>
  <text x="20" y="290" font-family="DejaVu Sans" font-size="20" fill="#101010">clip</text>
</svg>
EOF
HOME="$work/home" soffice --headless --convert-to emf --outdir "$out" libreoffice-clipped.svg

gnuplot -e "set terminal emf size 1024,768; set output '$out/gnuplot-points-lw2.emf'; set samples 100; \
plot [0:100] sin(x*7)*x with points pt 7 ps 1 lw 2, cos(x*3)*x with points pt 7 ps 4 lw 3"

cat > libreoffice-rotated-gradient.svg <<'EOF'
<svg xmlns="http://www.w3.org/2000/svg" width="200" height="120" viewBox="0 0 200 120">
  <defs>
    <linearGradient id="g" gradientTransform="rotate(30 0.5 0.5)">
      <stop offset="0" stop-color="#1040c0"/>
      <stop offset="1" stop-color="#f0d020"/>
    </linearGradient>
  </defs>
  <rect x="10" y="10" width="180" height="100" fill="url(#g)"/>
</svg>
EOF
HOME="$work/home" soffice --headless --convert-to emf --outdir "$out" libreoffice-rotated-gradient.svg

gnuplot -e "set terminal emf size 1024,768; set output '$out/gnuplot-filledcurves.emf'; set samples 2000; \
plot [0:100] sin(x*7)*x with filledcurves"
gnuplot -e "set terminal emf size 320,240; set output '$out/gnuplot-lines-lw2.emf'; set samples 200; \
plot sin(x*7)*x with lines lw 2"

{ fig_header; cat <<'EOF'
2 2 0 1 0 31 60 -1 20 0.000 0 0 -1 0 0 5
	 0 0 1200 0 1200 960 0 960 0 0
2 1 0 2 4 7 50 -1 -1 0.000 0 0 -1 1 1 3
	1 1 2.00 120.00 240.00
	2 0 2.00 120.00 240.00
	 60 60 600 300 1140 60
2 1 0 3 1 7 50 -1 -1 0.000 0 0 -1 1 0 2
	3 1 2.00 120.00 180.00
	 60 600 1140 420
2 1 0 2 12 7 50 -1 -1 0.000 0 0 -1 0 1 4
	2 1 2.00 90.00 180.00
	 120 900 420 700 720 900 1020 700
1 3 0 2 0 7 50 -1 20 0.000 1 0.0000 600 600 40 40 600 600 640 600
1 3 0 2 0 7 50 -1 20 0.000 1 0.0000 300 600 40 40 300 600 340 600
EOF
} > fig2dev-markers.fig
fig2dev -L emf fig2dev-markers.fig "$out/fig2dev-markers.emf"

bash "$out/wide_pen_drawings.sh" "$work/wide-pen"
for name in long-strokes long-strokes-outlined walk500-60 spiral-60 walk-5-round australia; do
  cp "$work/wide-pen/$name.wmf" "$out/inkscape-wide-$name.wmf"
done
