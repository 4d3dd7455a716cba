#!/bin/bash
# Writes drawings stroked with pens wider than a pixel as SVG into the folder
# given and has Inkscape 1.2 write each as a WMF beside it, where every
# stroke comes out as a POLYLINE16 or POLYGON16 drawn with a wide pen:
#   long-strokes            a closed path of long curves through a 1000 x 800
#                           page, stroked 250 units wide
#   long-strokes-outlined   a closed path of 6,000 long straight strokes
#                           through such a page, stroked 25 px, not filled
#   australia               openclipart's outline of Australia (package
#                           openclipart-svg) on a coloured page, when it is
#                           installed
#   walk-<pen>-<join>       one path of 3,000 random-walk nodes on an 800 x 600
#                           page, stroked 5, 10, 15, 20 (dashed) or 30 px with
#                           round, bevel or miter joins
#   walk500-<pen>           500 such nodes stroked 30, 45 or 60 px
#   spiral-<pen>            a spiral of 3,000 nodes stroked 5 to 60 px
# Usage: wide_pen_drawings.sh FOLDER
set -euo pipefail
folder=$1
mkdir -p "$folder"
cd "$folder"

python3 - <<'PY'
import math, random

def write(name, width, height, body):
    with open(name + ".svg", "w") as out:
        out.write(f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
                  f'viewBox="0 0 {width} {height}">\n'
                  f'  <rect x="0" y="0" width="{width}" height="{height}" fill="#f4f0e4"/>\n{body}</svg>\n')

def path(points, close=False):
    return "M " + " L ".join(f"{x:.2f} {y:.2f}" for x, y in points) + (" Z" if close else "")

def walk(count, width, height, step, seed):
    rng = random.Random(seed)
    x, y = width / 2, height / 2
    points = []
    for _ in range(count):
        points.append((x, y))
        x = min(max(x + rng.uniform(-step, step), 10), width - 10)
        y = min(max(y + rng.uniform(-step, step), 10), height - 10)
    return points

rng = random.Random(3)
curves = "M 60 400" + "".join(
    " C " + " ".join(f"{rng.uniform(-200, 1200):.0f} {rng.uniform(-200, 1000):.0f}" for _ in range(3))
    for _ in range(42)) + " Z"
write("long-strokes", 1000, 800,
      f'  <path d="{curves}" fill="none" stroke="#2050c0" stroke-width="250" stroke-linejoin="round"/>\n')

# 6,000 straight strokes between points scattered over and past the page,
# closed and not filled: Inkscape selects a null brush for the POLYGON16.
rng = random.Random(6000)
scattered = [(rng.uniform(-50, 1050), rng.uniform(-50, 850)) for _ in range(6000)]
write("long-strokes-outlined", 1000, 800,
      f'  <path d="{path(scattered, close=True)}" fill="none" stroke="#512e5f" stroke-width="25" '
      f'stroke-linejoin="miter"/>\n')

for pen, dash in (("5", ""), ("10", ""), ("15", ""), ("20", ' stroke-dasharray="40,20"'), ("30", "")):
    points = walk(3000, 800, 600, 40, 7)
    for join in ("round", "bevel", "miter"):
        write(f"walk-{pen}-{join}", 800, 600,
              f'  <path d="{path(points)}" fill="none" stroke="#2050c0" stroke-width="{pen}" '
              f'stroke-linejoin="{join}"{dash}/>\n')

for pen in (30, 45, 60):
    write(f"walk500-{pen}", 800, 600,
          f'  <path d="{path(walk(500, 800, 600, 60, 11))}" fill="none" stroke="#c03020" '
          f'stroke-width="{pen}" stroke-linejoin="round"/>\n')

spiral = [(400 + 280 * i / 3000 * math.cos(i * 0.05), 300 + 280 * i / 3000 * math.sin(i * 0.05))
          for i in range(3000)]
for pen in (5, 15, 30, 60):
    write(f"spiral-{pen}", 800, 600,
          f'  <path d="{path(spiral)}" fill="none" stroke="#208040" stroke-width="{pen}" '
          f'stroke-linejoin="round"/>\n')
PY

australia=/usr/share/openclipart/svg/geography/australia-outline-without-boundaries.svg
if [ -f "$australia" ]; then
  # On a page-coloured ground (its A4 page, 794 x 1123 px), as the others.
  python3 - "$australia" <<'PY'
import re, sys
text = open(sys.argv[1]).read()
ground = '<rect x="0" y="0" width="794" height="1123" fill="#f4f0e4"/>'
open("australia.svg", "w").write(re.sub(r"(<svg[^>]*>)", lambda tag: tag.group(1) + ground, text, count=1))
PY
fi

for svg in *.svg; do
  inkscape --export-type=wmf --export-filename="${svg%.svg}.wmf" "$svg" 2>/dev/null
done
